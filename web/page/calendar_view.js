// The plan's calendar on screen: a row a week, eight at a time, today framed and its past
// halves crossed out, kept current as the minutes pass.
import { $, clockNow, element, localMinute, said, todayText } from './dom.js';
import { checkFields, showStartNote } from './form.js';
import { showTakenChoices } from './taken_view.js';
import { state } from './state.js';
import { showSavePart, showStanding } from './now_view.js';
import { askNow, askRows } from './worker_calls.js';

export const kRowsPerPage = 8; // calendar rows on screen at once: two months of weeks

// A day's times, those at night marked for the eye and said for a screen reader.
function timesElement(day) {
  const times = element('p', 'times');
  day.times.forEach((time, i) => {
    if (i > 0) times.append(' ');
    if (!day.night[i]) {
      const plain = element('span', 'time', time);
      plain.dataset.time = time;
      times.append(plain);
      return;
    }
    const mark = element('span', 'time night');
    mark.dataset.time = time;
    const moon = element('span', '', '☾\u00a0');
    moon.setAttribute('aria-hidden', 'true');
    mark.append(moon, time, element('span', 'visually-hidden', said('atNight')));
    times.append(mark);
  });
  return times;
}

// One row of the calendar: a week of seven days, or weeks without a half. Its heading is an
// h4 in the calendar on screen, an h2 on paper, under the plan's title.
/** @param {import('../types.js').Row} row */
export function rowElement(row, today, headingTag = 'h4') {
  const week = element('section', row.empty ? 'week empty' : 'week');
  const heading = element(headingTag, 'week-heading', row.heading);
  week.append(heading);
  if (row.empty) {
    week.append(element('p', 'none', row.text));
    return week;
  }
  const days = element('ol', 'days');
  for (const day of row.days) {
    const cell = element('li', day.in ? 'day' : 'day out');
    const head = element('p', 'day-head');
    head.append(element('span', 'day-name', day.name));
    if (day.label !== undefined) head.append(element('span', 'day-date', day.label));
    cell.append(head);
    if (day.in) {
      if (day.times.length > 0) cell.append(timesElement(day));
      cell.append(element('p', 'count', day.count));
      // On paper a day's cell is too narrow for a change's words: they go under the week.
      if (headingTag === 'h4') for (const change of day.changes ?? []) cell.append(element('p', 'change', change));
    }
    if (day.date !== undefined && day.date === today) {
      cell.classList.add('today');
      cell.setAttribute('aria-current', 'date');
      head.append(element('span', 'today-mark', said('today')));
    }
    days.append(cell);
  }
  week.append(days, element('p', 'week-total', `${row.total} · ${row.dose}`));
  if (headingTag !== 'h4') {
    for (const change of row.days.flatMap((day) => (day.in ? day.changes ?? [] : []))) week.append(element('p', 'change', change));
  }
  return week;
}

// Where the plan shown stands by the device's clock: the next half, and today's halves already
// past shown as past. Kept current as minutes pass; a plan without a date has no today.
export async function showNow() {
  const shown = state.calendar;
  if (shown === null || shown.startDate === '') return;
  const now = new Date();
  const today = todayText();
  const { text, todayRow, plan, remindFrom, taken } = await askNow(shown.token, now, today);
  showTakenChoices(taken);
  if (plan !== undefined) {
    shown.now = plan;
    showStanding(plan);
    showSavePart();
    // A tab left open for days: the change's moment and the reminders' first day offered
    // are today's, not the day the plan was made, until she sets them.
    if (!state.paceEdited && !$('pace').contains(document.activeElement)) {
      const [day, time] = localMinute(now).split('T');
      if ($('pace-from').value !== day) $('pace-from').value = day;
      if ($('pace-at').value !== time) $('pace-at').value = time;
    }
    if (!state.remindFromEdited && remindFrom && $('remind-from').value !== remindFrom) $('remind-from').value = remindFrom;
    showStartNote();
  }
  // Past midnight another day is today: its row, its frame, and "Сегодня" going to it.
  if (todayRow !== undefined && todayRow !== shown.todayRow) {
    shown.todayRow = todayRow;
    $('to-today').hidden = todayRow < 0;
  }
  if (shown.today !== today) {
    shown.today = today;
    // The start may have become a day past overnight.
    checkFields();
    showRows(shown.firstRow); // shows the day framed anew, then comes back here
    return;
  }
  // Set only when it changes: a screen reader would say it again each time.
  if ($('calendar-now').textContent !== (text ?? '')) $('calendar-now').textContent = text ?? '';
  const clock = clockNow(now);
  for (const cell of document.querySelectorAll('#calendar .day')) {
    const today = cell.getAttribute('aria-current') === 'date';
    for (const time of cell.querySelectorAll('.time')) {
      if (!(time instanceof HTMLElement)) continue;
      const past = today && time.dataset.time < clock;
      time.classList.toggle('past', past);
      time.querySelector('.past-mark')?.remove();
      if (past) time.append(element('span', 'visually-hidden past-mark', said('past')));
    }
  }
}

// The rows from `first` on, `count` of them at most, of the plan whose token is `plan`;
// never, once that plan is gone.
/** @returns {Promise<import('../types.js').Row[]>} */
export async function rowsFrom(plan, first, count) {
  const { rows } = await askRows(plan, first, count);
  return rows ?? []; // none where the worker failed
}

// Shows the rows from `first` on, as many as a page holds.
export async function showRows(first) {
  if (state.calendar === null) return;
  const shown = state.calendar;
  first = Math.max(0, Math.min(first, state.calendar.rows - 1));
  const rows = await rowsFrom(shown.token, first, kRowsPerPage);
  if (rows.length === 0) return;
  state.calendar.firstRow = first;
  const today = todayText();
  state.calendar.today = today;
  $('calendar').replaceChildren(...rows.map((row) => rowElement(row, today)));
  showNow();
  const last = rows[rows.length - 1];
  const lastWeek = last.week + (last.empty ? last.weeks - 1 : 0);
  $('page-label').textContent = said('weeks', { first: rows[0].week, last: lastWeek, all: state.calendar.weeks });
  // A button that has just shown the first or the last rows cannot keep the focus.
  const focused = document.activeElement;
  $('earlier').disabled = first === 0;
  $('later').disabled = first + kRowsPerPage >= state.calendar.rows;
  if (focused instanceof HTMLButtonElement && focused.disabled) (focused === $('earlier') ? $('later') : $('earlier')).focus();
}
