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
import { setUpChangeForms } from './change_forms.js';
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
  for (const { key, label, enterKey } of state.questions) {
    document.querySelector(`label[data-question=${key}]`).textContent = label;
    $(key).enterKeyHint = enterKey;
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
  setUpChangeForms(() => makePlan(new Event('submit')));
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
