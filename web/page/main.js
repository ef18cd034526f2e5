// The page's face: the form, the worker that makes the plan, and the plan shown as a
// calendar, printed, saved and turned into reminders. Here: the plan asked for, from the form,
// a change of pace or the page's address, and the page started. The questions, every rule of
// an answer, and every text of the plan, its calendar and its reminders are the engine's; the
// page lays them out. build-page.mjs puts these modules into the page as one script.
import { $, element, said, say, sayingRefusal, setSentences, showError, startDate, todayText } from './dom.js';
import { kRowsPerPage, showNow, showRows } from './calendar_view.js';
import { checkFields, setFragment, typedFields } from './form.js';
import { kShownLines, markStale } from './now_view.js';
import { copyLink, dropPlan, savePage, savePlan, setBusy, shareLink, showPlan, stopWorker } from './plan_view.js';
import { preparePrint } from './print.js';
import { saveReminders } from './reminders_view.js';
import { fillTakenMoment, takenTyped } from './taken_view.js';
import { state } from './state.js';
import { askForm, askPlan, currentPlan, letPlanGo, setUpWorker, startWorker } from './worker_calls.js';

function engineBytes() {
  const text = atob($('engine').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

async function makePlan(event) {
  event.preventDefault();
  state.fields.forEach((field) => state.touched.add(field.id));
  // A plan under way whose pace changed is made again from day 1 only once she says so, told
  // which changes it drops.
  if (state.kept) {
    askToRemake();
    return;
  }
  if (event.isTrusted) state.pushPlan = true; // her own "Составить план": a step of the history
  // A change of pace goes on from the plan shown, which stays until the changed one comes; a
  // plan of other answers no longer matches them, and is not offered.
  if (state.changeAsked !== null && state.calendar !== null) letPlanGo();
  else dropPlan();
  const asked = ++state.planAsks;
  const fields = typedFields();
  const changes = state.changes;
  setBusy(true);
  const refused = await checkFields();
  // The answers changed, or another plan was asked for, meanwhile: this one is not.
  if (asked !== state.planAsks) return;
  if (refused !== null) {
    setBusy(false);
    state.pushPlan = false;
    if (refused === false) return; // no engine answered: its failure is said where it is seen
    say(said('fixAnswers'), true);
    refused.focus();
    return;
  }
  if (!startWorker()) {
    setBusy(false);
    state.pushPlan = false;
    say(said('noWorker'), true);
    return;
  }
  state.asked = { fields, changes };
  askPlan({ fields, changes, today: todayText(), now: new Date(), shownLines: kShownLines });
}

// The plan shown made again in a worker started anew (the one that held it ended), from the
// answers it was made of: the form, whatever it holds now, is left as it is.
function remakeShown() {
  if (state.calendar === null || state.shown === null) return;
  const { fields, changes } = state.shown;
  letPlanGo();
  if (!startWorker()) return;
  setBusy(true);
  state.asked = { fields, changes };
  askPlan({ fields, changes, today: todayText(), now: new Date(), shownLines: kShownLines });
}

// The browser stopped the worker: the plan asked for is not coming. A plan shown is made again
// in a new one, which every question of it then goes to.
function workerFailed() {
  const making = state.busy;
  stopWorker();
  if (making) say(said('workerStopped'), true);
  remakeShown();
}

// The worker's plan: shown, unless it refused the change of pace just asked for, which is
// then said at its form while the plan goes on as it was.
/** @param {import('../types.js').PlanReply} plan */
function onPlan(plan) {
  setBusy(false);
  const asked = state.asked;
  if (!plan.made && state.changeAsked !== null && plan.changeRefused) {
    // The changes of the plan it was asked of: one more, or (a fix) the last one as it was.
    state.changes = state.shown !== null ? [...state.shown.changes] : state.changes.slice(0, -1);
    if (state.changeAsked.half !== undefined) state.takenRefusal = plan.refusal;
    else state.paceRefusal = plan.refusal;
    state.changeAsked = null;
    makePlan(new Event('submit'));
    return;
  }
  showPlan(plan);
  if (!plan.made || asked === null) return;
  state.shown = asked;
  state.shownFields = JSON.stringify(asked.fields);
  // Answers edited while it was made: it is marked against them as any plan edited is.
  if (JSON.stringify(typedFields()) !== state.shownFields) answersChanged(state.remade?.field ?? '');
}

// "Составить план" over a changed plan under way: what it drops, and the two ways on.
function askToRemake() {
  const dropped = (state.calendar?.parts ?? []).slice(1);
  $('remake-confirm-text').textContent = said('remakeAsk', { count: dropped.length });
  $('remake-dropped').replaceChildren(...dropped.map((part) => element('li', '', said('changeItem', part))));
  $('remake-confirm').hidden = false;
  $('remake-yes').focus();
}

// The plan kept while its answers were edited, made again from its address.
function bringBack() {
  if (state.remade === null) return;
  const address = state.remade.address;
  state.remade = null;
  state.kept = false;
  $('remake-warning').hidden = true;
  $('remake-confirm').hidden = true;
  if (location.hash === address) answersFromFragment();
  else location.hash = address; // the plan made again from its address, as a bookmark would
  $('pace').open = true;
}

// The change of pace as typed in its form: a reduction for days or for weeks, or a share of
// the dose every so many weeks down to a floor, by the keys of its address.
/** @returns {import('../types.js').PaceChange} */
function paceTyped() {
  const change = `${$('pace-from').value}T${$('pace-at').value}`;
  const typed = (id) => $(id).value.trim();
  if ($('pace-by-share').checked) return { change, pct: typed('pace-pct'), every: typed('pace-every'), floor: typed('pace-floor') };
  return { change, cut: typed('pace-cut'), [$('pace-unit').value === 'weeks' ? 'weeks' : 'days']: typed('pace-days') };
}
// Each answer of the change form: its field, and the key the engine names its refusal by.
const kPaceAnswers = [['pace-cut', 'cut'], ['pace-days', 'days'], ['pace-days', 'weeks'], ['pace-pct', 'pct'], ['pace-every', 'every'], ['pace-floor', 'floor']];
const paceFields = () => ['pace-from', 'pace-at', 'pace-cut', 'pace-days', 'pace-pct', 'pace-every', 'pace-floor'].map((id) => $(id));

// The change form shows the answers of the kind of change chosen.
function showPaceKind() {
  const share = $('pace-by-share').checked;
  $('pace-tablets').hidden = share;
  $('pace-share').hidden = !share;
  $('pace-to-zero').hidden = $('pace-unit').value === 'weeks';
}

// "Продолжить": the plan ended by its days goes on from its last half, at the pace it had there,
// for the days she gives (or "До нуля").
function goOn() {
  const now = state.calendar?.now;
  if (!now?.goesOn) return;
  $('pace').open = true;
  state.paceFixing = false;
  $('pace-fixing').hidden = true;
  $('pace-apply').textContent = said('paceApply');
  $('pace-by-tablets').checked = true;
  $('pace-unit').value = 'days';
  showPaceKind();
  [$('pace-from').value, $('pace-at').value] = now.goesOn.split('T');
  state.paceEdited = true;
  $('pace-cut').value = now.goesOnCut ?? '';
  $('pace-days').value = '';
  $('pace-days-note').textContent = '';
  $('pace-days').focus();
  checkPace();
}
let paceChecks = 0; // only the last check asked is shown

// The change form's answers checked by the first form's rules as they are typed, against the
// plan shown: each refusal at its field (the reduction's and the days' once typed in, or all of
// them where the change is asked for), a likely typo, the half the change takes over at and its
// dose, and a moment already past. Resolves with what the engine says; null where nothing.
async function checkPace(asked = false) {
  if (state.calendar === null || state.kept) return null;
  const mine = ++paceChecks;
  const { changeCheck } = await askForm({ kind: 'change', change: paceTyped(), now: new Date(), replacing: state.paceFixing });
  if (changeCheck === undefined || mine !== paceChecks) return null;
  const shown = (id) => asked || state.paceTouched.has(id);
  const refusals = [
    { text: changeCheck.moment, fields: [$('pace-from'), $('pace-at')] },
    ...kPaceAnswers.map(([id, key]) => ({ text: shown(id) ? changeCheck[key] : '', fields: [$(id)] })),
  ];
  const refused = refusals.find(({ text }) => text !== '');
  if (refused !== undefined) showError('pace', refused.text, refused.fields);
  else showError('pace', '', paceFields());
  $('pace-warning').textContent = shown('pace-cut') ? changeCheck.cutWarning : '';
  $('pace-note').textContent = [changeCheck.past, changeCheck.takeover].filter((text) => text !== '').join(' ');
  return changeCheck;
}

// "Отменить последнее изменение": the plan as it was before its last change of pace, as a new
// step of the history (Back brings the change again).
function undoChange() {
  if (state.calendar === null || state.busy || state.shown === null || state.shown.changes.length === 0) return;
  if (state.kept) {
    showError('pace', said('paceKept'), []);
    return;
  }
  state.changes = state.shown.changes.slice(0, -1);
  state.changeAsked = null;
  state.paceSaid = said('paceUndone', { number: String(state.shown.changes.length) });
  state.pushPlan = true;
  makePlan(new Event('submit'));
}

// "Приняла в другое время", checked as it is typed against the plan shown: why not, at its
// fields, or how the halves after it move. Resolves with what the engine says; null where nothing.
let takenChecks = 0;
async function checkTaken(asked = false) {
  if (state.calendar === null || state.kept) return null;
  const mine = ++takenChecks;
  const { changeCheck } = await askForm({ kind: 'change', change: takenTyped(), now: new Date(), replacing: false });
  if (changeCheck === undefined || mine !== takenChecks) return null;
  const refusals = [
    { text: changeCheck.half || changeCheck.moment, fields: [$('taken-half')] },
    { text: changeCheck.taken, fields: [$('taken-date'), $('taken-at')] },
  ];
  const refused = refusals.find(({ text }) => text !== '');
  // Opened, the form holds the half's own time: nothing to say of it until she sets hers.
  if (refused !== undefined && (asked || state.takenEdited)) showError('taken', refused.text, refused.fields);
  else showError('taken', '', [$('taken-half'), $('taken-date'), $('taken-at')]);
  $('taken-note').textContent = refused === undefined ? changeCheck.moved : '';
  return refused === undefined ? changeCheck : null;
}

// "Пересчитать план": the half taken at another time, as a change of its own, a new step of the
// history.
async function applyTaken() {
  if (state.calendar === null || state.busy) return;
  if (state.kept) {
    showError('taken', said('paceKept'), []);
    return;
  }
  const typed = takenTyped();
  const checked = await checkTaken(true);
  if (checked === null || state.calendar === null || state.busy || JSON.stringify(takenTyped()) !== JSON.stringify(typed)) return;
  state.changeAsked = typed;
  state.changes = [...state.changes, typed];
  state.pushPlan = true;
  makePlan(new Event('submit'));
}

// "Исправить последнее изменение": its answers back in the change form; applied, they take its
// place, the plan before it as it was, as a new step of the history.
function fixLastChange() {
  if (state.calendar === null || state.busy || state.shown === null || state.shown.changes.length === 0) return;
  if (state.kept) {
    showError('pace', said('paceKept'), []);
    return;
  }
  const last = state.shown.changes[state.shown.changes.length - 1];
  if (last.change === undefined) return; // a half taken at another time: undone, not fixed here
  state.paceFixing = true;
  $('pace').open = true;
  const share = last.pct !== undefined;
  $('pace-by-share').checked = share;
  $('pace-by-tablets').checked = !share;
  [$('pace-from').value, $('pace-at').value] = last.change.split('T');
  state.paceEdited = true;
  if (share) {
    [$('pace-pct').value, $('pace-every').value, $('pace-floor').value] = [last.pct, last.every ?? '', last.floor ?? ''];
  } else {
    $('pace-cut').value = last.cut ?? '';
    $('pace-unit').value = last.weeks !== undefined ? 'weeks' : 'days';
    $('pace-days').value = last.weeks ?? last.days ?? '';
  }
  showPaceKind();
  $('pace-days-note').textContent = '';
  $('pace-fixing').textContent = said('paceFixing', { number: String(state.shown.changes.length) });
  $('pace-fixing').hidden = false;
  $('pace-apply').textContent = said('paceFixApply');
  $('pace-from').focus();
  checkPace();
}

// "До нуля" beside the change's days: the days its part needs for the dose to run out,
// counted from the half it takes over at.
async function fillPaceToZero() {
  const typed = paceTyped();
  const { toZero } = await askForm({ kind: 'changeToZero', change: typed, replacing: state.paceFixing });
  // Days for a change since retyped would be another part's.
  if (toZero === undefined || JSON.stringify(paceTyped()) !== JSON.stringify(typed)) return;
  if (toZero.days === 0) {
    // The days typed before stay: said so, not left to look as if "До нуля" put them there.
    const kept = $('pace-days').value.trim() !== '' ? ` ${said('toZeroKept')}` : '';
    $('pace-days-note').textContent = toZero.refusal + kept;
    return;
  }
  $('pace-days').value = String(toZero.days);
  state.paceTouched.add('pace-days');
  await checkPace();
  $('pace-days-note').textContent = toZero.note;
}

// "Изменить темп": the plan shown goes on from the moment chosen at a new pace, once the
// engine takes the form's answers.
async function changePace() {
  if (state.calendar === null || state.busy) return;
  if (state.kept) {
    showError('pace', said('paceKept'), []);
    return;
  }
  const typed = paceTyped();
  const checked = await checkPace(true);
  if (checked === null || checked.moment !== '' || kPaceAnswers.some(([, key]) => checked[key] !== '')) return;
  // Meanwhile the plan may have gone, or its answers been edited, or the change retyped.
  if (state.calendar === null || state.busy || JSON.stringify(paceTyped()) !== JSON.stringify(typed)) return;
  if (state.kept) {
    showError('pace', said('paceKept'), []);
    return;
  }
  state.changeAsked = typed;
  state.changes = [...(state.paceFixing ? state.changes.slice(0, -1) : state.changes), state.changeAsked];
  state.pushPlan = true;
  makePlan(new Event('submit'));
}

// Fills the form from the address's fragment, as the engine reads it, and makes its plan. A
// fragment that does not read, or whose answers are refused, leaves the form with its
// refusals and no plan, never another plan. False where the address has none.
async function answersFromFragment() {
  const text = location.hash.slice(1);
  if (text === '') return false;
  ++state.planAsks;
  if (state.busy) stopWorker(); // a plan being made is for other answers
  state.pushPlan = false; // the address's plan replaces its step of the history
  // The address's plan is the one shown now, whatever was kept while the form was edited.
  state.kept = false;
  markStale(false);
  $('remake-confirm').hidden = true;
  const { link } = await askForm({ kind: 'link', fragment: text });
  if (link === undefined || location.hash.slice(1) !== text) return true; // another address since
  state.changeAsked = null;
  if (link.tooLong) {
    state.changes = [];
    dropPlan();
    say(link.status, true);
    setFragment('');
    return true;
  }
  startDate.value = link.fields['start-date'];
  for (const field of state.fields) field.value = link.fields[field.id];
  state.weekdayFromDate = link.weekdayFromDate;
  state.changes = link.changes;
  if (link.make) {
    state.fromAddress = true;
    makePlan(new Event('submit'));
    return true;
  }
  state.changes = [];
  dropPlan();
  state.fields.forEach((field) => state.touched.add(field.id));
  await checkFields();
  for (const [id, what] of Object.entries(link.said)) showError(id, what);
  say(link.status, true);
  setFragment('');
  return true;
}

// "До нуля": the days the plan needs for its dose to run out, in the days' field.
async function fillDaysToZero() {
  checkFields();
  const asked = JSON.stringify(typedFields());
  const { toZero } = await askForm({ kind: 'toZero', fields: typedFields(), now: new Date() });
  // Days for answers no longer in the form would be said of another plan.
  if (toZero === undefined || JSON.stringify(typedFields()) !== asked) return;
  const { days, note, refusal } = toZero;
  if (days === 0) {
    const kept = $('days').value.trim() !== '' ? ` ${said('toZeroKept')}` : '';
    $('days-note').textContent = refusal + kept;
    return;
  }
  // The same days leave the plan made from them as it is.
  if ($('days').value.trim() !== String(days)) {
    $('days').value = String(days);
    state.touched.add('days');
    answersChanged();
  }
  $('days-note').textContent = note;
}

// Any change of an answer: a plan being made or shown is for answers no longer there. A plan
// under way is to be made again from its first day, and the person is told so first.
function answersChanged(edited = '') {
  $('days-note').textContent = '';
  const shown = state.calendar;
  const begun = shown !== null && shown.startDate !== '' && (shown.now?.begun ?? true);
  if (state.remade === null && begun) {
    state.remade = { address: location.hash, doseNow: shown.now?.doseValue || null, changed: state.changes.length > 0, field: edited };
  }
  // A changed plan under way stays shown and in the address, marked as the one still in
  // force, until a new one is made: one stray key must not lose it. The answers typed back
  // as they were make it current again.
  if (state.remade !== null && state.remade.changed) {
    if (edited !== '') state.remade.field = edited;
    // A change of pace on its way goes on: it was asked of the plan shown, and is marked
    // against the answers edited once it comes.
    state.kept = JSON.stringify(typedFields()) !== state.shownFields;
    markStale(state.kept);
    $('remake-confirm').hidden = true;
    if (!state.kept) state.remade = null;
    checkFields();
    return;
  }
  state.kept = false;
  state.changes = [];
  state.changeAsked = null; // a change asked for is for answers no longer there
  ++state.planAsks; // and so is a plan whose answers are still being checked
  setFragment('');
  if (state.busy) stopWorker();
  if (sayingRefusal()) say('');
  dropPlan();
  checkFields();
}

async function start() {
  // The one engine is the worker's: the page compiles it once and asks it everything.
  let texts;
  try {
    setUpWorker(await WebAssembly.compile(engineBytes()), onPlan, workerFailed);
    ({ texts } = await askForm({ kind: 'texts' }));
  } catch {
    texts = undefined;
  }
  if (texts === undefined) {
    $('unsupported').hidden = false;
    $('answers').hidden = true;
    return;
  }
  setSentences(texts.sentences);
  state.questions = texts.questions;
  state.fields = state.questions.map(({ key }) => $(key));
  // A page saved with a plan opens it; a plan in the address is the one asked for.
  const carried = $('carried-plan').textContent;
  state.carried = carried;
  if (location.hash === '' && carried !== '') history.replaceState(null, '', `#${carried}`);
  if (location.hash === '' && startDate.value === '') startDate.value = todayText();
  // Today's weekday beside the date offered, before the form is shown ready.
  if (location.hash === '') await checkFields();
  // The form asks in plain words; the console's questions stay where its answers are shown.
  for (const { key, label } of state.questions) {
    document.querySelector(`label[data-question=${key}]`).textContent = label;
  }
  document.querySelector('label[for=remind-weeks]').textContent = texts.reminderWeeks;
  // A date emptied a part at a time goes from incomplete to empty with its value '' all along,
  // and the browser says nothing: the keys and leaving the field are watched too.
  const dateEdited = () => {
    if (`${startDate.value} ${startDate.validity.badInput}` !== state.dateApplied) answersChanged('start-date');
  };
  for (const event of ['input', 'change', 'keyup', 'blur']) startDate.addEventListener(event, () => dateEdited());
  $('no-date').addEventListener('click', () => {
    startDate.value = '';
    $('weekday').value = '';
    answersChanged();
    $('weekday').focus();
  });
  state.fields.forEach((field, index) => {
    field.addEventListener('input', () => {
      if (field.value.trim() !== '') state.touched.add(field.id);
      answersChanged(field.id);
    });
    // Enter goes on to the next empty field in sight, as a phone's "next" key promises; once
    // every field holds an answer, it makes the plan.
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      const open = (other) => other.value.trim() === '' && other.offsetParent !== null;
      const empty = state.fields.findIndex((other, at) => at > index && open(other));
      const next = empty >= 0 ? empty : state.fields.findIndex(open);
      if (next < 0 || next === index) return;
      event.preventDefault();
      state.fields[next].focus();
    });
    field.addEventListener('blur', () => {
      if (field.value !== '') state.touched.add(field.id);
      checkFields();
    });
  });
  $('answers').addEventListener('submit', makePlan);
  $('to-zero').addEventListener('click', fillDaysToZero);
  $('pace-apply').addEventListener('click', changePace);
  $('pace-to-zero').addEventListener('click', fillPaceToZero);
  $('pace-undo').addEventListener('click', undoChange);
  $('remake-back').addEventListener('click', bringBack);
  $('remake-no').addEventListener('click', bringBack);
  $('remake-yes').addEventListener('click', () => {
    // Made from the answers alone, as a new step of the history: Back brings the chain again.
    state.kept = false;
    state.changes = [];
    state.remade = null;
    $('remake-confirm').hidden = true;
    state.pushPlan = true;
    makePlan(new Event('submit'));
  });
  $('cancel').addEventListener('click', () => {
    stopWorker();
    $('make').focus();
    say(said('stopped'));
    // A change of pace stopped leaves the plan it was asked of, in a worker of its own again.
    state.changeAsked = null;
    if (state.calendar !== null) {
      state.changes = JSON.parse(JSON.stringify(state.shown?.changes ?? []));
      remakeShown();
    }
  });
  $('save').addEventListener('click', savePlan);
  $('save-page').addEventListener('click', savePage);
  $('link-copy').addEventListener('click', copyLink);
  $('link-share').addEventListener('click', shareLink);
  $('print').addEventListener('click', async () => {
    const shown = state.calendar;
    await shown?.printReady;
    if (shown === null || shown.token === currentPlan()) window.print();
  });
  $('earlier').addEventListener('click', () => showRows(state.calendar.firstRow - kRowsPerPage));
  $('later').addEventListener('click', () => showRows(state.calendar.firstRow + kRowsPerPage));
  $('to-today').addEventListener('click', () =>
    showRows(state.calendar.todayRow - (state.calendar.todayRow % kRowsPerPage)),
  );
  $('remind-save').addEventListener('click', saveReminders);
  // Fields she has set are hers; until then they follow the clock (see showNow).
  for (const id of ['pace-from', 'pace-at']) $(id).addEventListener('input', () => { state.paceEdited = true; });
  for (const id of ['pace-from', 'pace-at', 'pace-cut', 'pace-days', 'pace-pct', 'pace-every', 'pace-floor']) {
    $(id).addEventListener('input', () => {
      if ($(id).value.trim() !== '') state.paceTouched.add(id);
      $('pace-days-note').textContent = '';
      checkPace();
    });
  }
  for (const id of ['pace-by-tablets', 'pace-by-share', 'pace-unit']) {
    $(id).addEventListener('change', () => {
      showPaceKind();
      $('pace-days-note').textContent = '';
      checkPace();
    });
  }
  $('now-go-on').addEventListener('click', goOn);
  $('pace-fix').addEventListener('click', fixLastChange);
  $('taken-half').addEventListener('change', () => {
    fillTakenMoment();
    checkTaken();
  });
  for (const id of ['taken-date', 'taken-at']) {
    $(id).addEventListener('input', () => {
      state.takenEdited = true;
      checkTaken();
    });
  }
  $('taken').addEventListener('toggle', () => {
    if ($('taken').open) checkTaken();
  });
  $('taken-apply').addEventListener('click', applyTaken);
  $('pace').addEventListener('toggle', () => {
    if ($('pace').open) checkPace();
  });
  $('remind-from').addEventListener('input', () => { state.remindFromEdited = true; });
  $('print-whole').addEventListener('change', () => {
    const shown = state.calendar;
    if (shown !== null) shown.printReady = Promise.resolve(shown.printReady).then(() => preparePrint(shown));
  });
  setInterval(showNow, 20_000); // the next half moves on as minutes pass
  // A phone brings a tab back hours later: where the plan stands is worked out at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') showNow();
  });
  window.addEventListener('hashchange', answersFromFragment);
  $('make').disabled = false;
  answersFromFragment();
}

start();
