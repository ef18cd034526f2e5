// The forms that change the plan shown: "Изменить темп" (a new pace, for days or weeks, or by
// a share of the dose; "Продолжить"; fixing and undoing the last change) and "Приняла в другое
// время". Each answer is checked by the engine as it is typed; a change applied is one more of
// the plan's changes, made as a new step of the history.
import { $, said, showError } from './dom.js';
import { fillTakenMoment, takenTyped } from './taken_view.js';
import { state } from './state.js';
import { askForm } from './worker_calls.js';

/** @type {() => void} the plan made again with state.changes, as a new step of the history */
let makeChanged = () => {};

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
  makeChanged();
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
  makeChanged();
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
  makeChanged();
}

// Wires the forms; `remake` makes the plan with the changes as they now stand.
/** @param {() => void} remake */
export function setUpChangeForms(remake) {
  makeChanged = remake;
  $('pace-apply').addEventListener('click', changePace);
  $('pace-to-zero').addEventListener('click', fillPaceToZero);
  $('pace-undo').addEventListener('click', undoChange);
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
}
