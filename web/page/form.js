// The form: its answers checked by the engine, in the worker, as they are typed; the start
// date that answers the weekday; the answers as typed, by their questions' keys, which is how
// the engine takes them and the address carries them.
import { $, said, sentence, showError, startDate } from './dom.js';
import { state } from './state.js';
import { askForm } from './worker_calls.js';

// The place of the question named `key` in the order asked.
export function order(key) {
  return state.questions.findIndex((question) => question.key === key);
}

/** @returns {import('../types.js').FormFields} the form's answers as typed, with its date */
export function typedFields() {
  /** @type {Record<string, string>} */
  const fields = {};
  for (const field of state.fields) fields[field.id] = field.value;
  fields.date = startDate.value;
  // Part of a date typed: the field's value is '' all along, and the engine is told.
  if (startDate.validity.badInput) fields['date-incomplete'] = '1';
  // A date answers the weekday: its hidden field's value plays no part.
  if (fields.date !== '' || startDate.validity.badInput) fields.weekday = '';
  return fields;
}

// The start date decides the weekday answer: its field is then hidden and the weekday shown
// beside the date, once the engine has read it.
export function applyStartDate() {
  const dated = startDate.value !== '' || startDate.validity.badInput;
  state.dateApplied = `${startDate.value} ${startDate.validity.badInput}`;
  // A date taken away leaves no weekday of its own behind, however it went: at once, or a
  // part at a time with Backspace (the weekday stays the date's until the date is all gone).
  if (!dated && state.weekdayFromDate) {
    $('weekday').value = '';
    state.weekdayFromDate = false;
  }
  if (!dated) $('start-date-weekday').textContent = '';
  $('weekday-field').hidden = dated;
  $('no-date').hidden = !dated;
}

// A start already past makes the plan as typed, and is said at its field: the plan is under
// way, and its dose by now. The plan shown says it of its whole chain while it is the form's;
// else the form's answers say it of the plan they would make.
export function showStartNote() {
  const shown = state.calendar !== null && state.remade === null && !state.kept ? state.calendar.now : null;
  const note = shown?.startNote !== undefined ? shown.startNote : state.formStartNote;
  if ($('start-date-warning').textContent !== note) $('start-date-warning').textContent = note;
}

// Answers of a plan under way, edited: the plan would be made again from its first day, at
// another dose than it has now. Said with both doses, and the way back to change its pace.
function showRemakeWarning(doseAgain) {
  $('remake-warning').hidden = state.remade === null;
  if (state.remade === null) return;
  // Beside the field edited, where her eyes are.
  const edited = $(state.remade.field)?.closest('.field');
  if (edited && edited.nextElementSibling !== $('remake-warning')) edited.after($('remake-warning'));
  const parts = [said(state.remade.changed ? 'remakeChanged' : 'remake')];
  if (state.remade.doseNow !== null) parts.push(said('remakeDoseNow', { dose: state.remade.doseNow }));
  if (doseAgain !== '') parts.push(said('remakeDoseAgain', { dose: doseAgain }));
  parts.push(said('remakeHow'));
  $('remake-text').textContent = parts.join(' ');
}

let checks = 0; // the checks asked: only the last one asked is shown

// Checks every field in the order asked (a later rule may read an earlier answer) and shows
// each touched field's refusal at it, and an answer accepted that looks mistyped the engine's
// warning at its field. Resolves with the first refused field, null for none, or false where no
// engine answered (the worker ended meanwhile).
/** @returns {Promise<any>} */
export async function checkFields() {
  applyStartDate();
  const mine = ++checks;
  // Busy until the last check asked is back: what the form says then is of the answers in it.
  $('answers').setAttribute('aria-busy', 'true');
  const { check } = await askForm({ kind: 'check', fields: typedFields(), now: new Date() });
  if (mine === checks) $('answers').removeAttribute('aria-busy');
  if (check === undefined) return false; // no engine answered: no plan either
  const firstRefused = check.firstRefused === '' ? null : check.firstRefused === 'start-date' ? startDate : $(check.firstRefused);
  if (mine !== checks) return firstRefused; // the answers have changed since: a later check shows them
  if (check.weekday > 0) {
    $('weekday').value = String(check.weekday);
    state.weekdayFromDate = true;
  }
  $('start-date-weekday').textContent = check.weekdayName;
  showError('start-date', check.dateRefusal);
  for (const field of state.fields) {
    const { refusal, warning } = check.fields[field.id];
    showError(field.id, state.touched.has(field.id) ? refusal : '');
    const box = $(`${field.id}-warning`);
    if (box !== null) box.textContent = state.touched.has(field.id) && warning !== '' ? sentence(warning) : '';
  }
  state.formStartNote = check.startNote;
  showStartNote();
  showRemakeWarning(check.doseAgain);
  return firstRefused;
}

// Puts `fragment` in the address: in place of the one there, or, with `push`, as a new step of
// the browser's history, so that Back brings the one before again.
export function setFragment(fragment, { push = false } = {}) {
  const address = location.href.split('#')[0] + fragment;
  if (address === location.href) return;
  if (push && location.hash !== '') history.pushState(null, '', address);
  else history.replaceState(null, '', address);
}
