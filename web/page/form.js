// The form: its answers checked by the engine as they are typed, the start date that answers
// the weekday, and the plan's answers in the page's address.
import { $, sentence, showError, startDate } from './dom.js';
import { state } from './state.js';

// The place of the question named `key` in the order asked: how the engine knows it.
export function order(key) {
  return state.questions.findIndex((question) => question.key === key);
}

// The start date decides the weekday answer: its field is then hidden and the weekday shown
// beside the date. Returns the date's refusal, or null.
export function applyStartDate() {
  let refusal = null;
  let weekdayName = '';
  const dated = startDate.value !== '' || startDate.validity.badInput;
  state.dateApplied = `${startDate.value} ${startDate.validity.badInput}`;
  if (startDate.validity.badInput) {
    refusal = 'Дата введена не полностью.';
  } else if (dated) {
    const { weekday, name, refusal: why } = state.engine.weekdayOfDate(startDate.value);
    if (weekday === null) {
      refusal = why;
    } else {
      $('weekday').value = String(weekday);
      state.weekdayFromDate = true;
      weekdayName = name;
    }
  }
  // A date taken away leaves no weekday of its own behind, however it went: at once, or a
  // part at a time with Backspace (the weekday stays the date's until the date is all gone).
  if (!dated && state.weekdayFromDate) {
    $('weekday').value = '';
    state.weekdayFromDate = false;
  }
  $('start-date-weekday').textContent = weekdayName;
  $('weekday-field').hidden = dated;
  $('no-date').hidden = !dated;
  showError('start-date', refusal ?? '');
  return refusal;
}

// A start already past makes the plan as typed, and is said at its field: the plan is under
// way, and its dose by now. The answers must have been checked just before.
export function showStartNote() {
  const dated = startDate.value !== '' && !startDate.validity.badInput;
  // The plan shown, while it is the form's, says it of its whole chain: the dose she takes.
  const shown = state.calendar !== null && state.remade === null && !state.kept ? state.calendar.now : null;
  const note = shown?.startNote !== undefined ? shown.startNote || null : dated ? state.engine.startNote(startDate.value, new Date()) : null;
  if ($('start-date-warning').textContent !== (note ?? '')) $('start-date-warning').textContent = note ?? '';
}

// Answers of a plan under way, edited: the plan would be made again from its first day, at
// another dose than it has now. Said with both doses, and the way back to change its pace.
function showRemakeWarning() {
  $('remake-warning').hidden = state.remade === null;
  if (state.remade === null) return;
  const dated = startDate.value !== '' && !startDate.validity.badInput;
  const doseAgain = dated ? state.engine.doseNow(startDate.value, new Date()) : null;
  // Beside the field edited, where her eyes are.
  const edited = $(state.remade.field)?.closest('.field');
  if (edited && edited.nextElementSibling !== $('remake-warning')) edited.after($('remake-warning'));
  const parts = [
    `План уже идёт: после изменения ответа он будет составлен заново с первого дня${state.remade.changed ? ', а изменения темпа будут отменены' : ''}.`,
  ];
  if (state.remade.doseNow !== null) parts.push(`Сейчас по нему суточная доза — ${state.remade.doseNow} табл.`);
  if (doseAgain !== null) parts.push(`По новому плану она сейчас была бы ${doseAgain} табл.`);
  parts.push('Если нужно изменить только темп, верните прежний план и нажмите «Изменить темп».');
  $('remake-text').textContent = parts.join(' ');
}

// Checks every field in the order asked (a later rule may read an earlier answer) and shows
// each touched field's refusal at it; the first refused field, or null. An answer accepted
// that looks mistyped gets the engine's warning at its field.
export function checkFields() {
  let firstRefused = applyStartDate() === null ? null : startDate;
  state.fields.forEach((field, index) => {
    const refusal = state.engine.accept(index, field.value);
    if (refusal !== null && firstRefused === null) firstRefused = field;
    showError(field.id, state.touched.has(field.id) ? refusal ?? '' : '');
  });
  state.fields.forEach((field, index) => {
    const box = $(`${field.id}-warning`);
    if (box === null) return;
    const warning = state.touched.has(field.id) ? state.engine.answerWarning(index) : null;
    box.textContent = warning === null ? '' : sentence(warning);
  });
  showStartNote();
  showRemakeWarning();
  return firstRefused;
}

// The plan in the page's address, after '#', so that a bookmark, a reload or a link sent to
// the phone makes it again; the browser never sends this part anywhere. The answers as typed,
// in the order asked, each by its question's name, the start date in place of the weekday
// where there is one.
export function planFragment() {
  const typed = (text) => encodeURIComponent(text.trim()).replace(/%2C/gi, ',');
  const answers = state.fields.map((field) => {
    if (field.id === 'weekday' && startDate.value !== '') return `date=${startDate.value}`;
    return `${field.id}=${typed(field.value)}`;
  });
  // Then each change of pace, in order: from when, and its reduction and days.
  const paces = state.changes.map(({ change, cut, days }, index) =>
    `change${index + 1}=${change}&cut${index + 1}=${typed(cut)}&days${index + 1}=${typed(days)}`);
  return '#' + [...answers, ...paces].join('&');
}

// Puts `fragment` in the address: in place of the one there, or, with `push`, as a new step of
// the browser's history, so that Back brings the one before again.
export function setFragment(fragment, { push = false } = {}) {
  const address = location.href.split('#')[0] + fragment;
  if (address === location.href) return;
  if (push && location.hash !== '') history.pushState(null, '', address);
  else history.replaceState(null, '', address);
}
