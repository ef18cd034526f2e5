// The plan on paper: its answers, named, each change of pace, then the calendar from its start.
import { $, element, two } from './dom.js';
import { kRowsPerPage, rowElement, rowsFrom } from './calendar_view.js';
import { order } from './form.js';
import { state } from './state.js';

const kPrintedRows = 53; // a year of weeks on paper
const kPrintedHalves = 6000; // beyond this, pages of times nobody reads from paper

// What goes on paper: the answers, then the calendar from its start.
export async function preparePrint(plan) {
  const typed = (key) => $(key).value.trim();
  // "понедельник, 14 декабря 2026" for the day `later` days after the start's, or null.
  const dayText = (later) => {
    if (plan.startDate === '') return state.engine.weekdayName(((Number(typed('weekday')) - 1 + later) % 7) + 1);
    const [year, month, date] = plan.startDate.split('-').map(Number);
    const moved = new Date(Date.UTC(year, month - 1, date + later));
    const iso = `${String(moved.getUTCFullYear()).padStart(4, '0')}-${two(moved.getUTCMonth() + 1)}-${two(moved.getUTCDate())}`;
    const { name } = state.engine.weekdayOfDate(iso);
    const text = state.engine.dateText(iso);
    return name === undefined || text === null ? null : `${name}, ${text}`;
  };
  // "08:00"; a start moved past midnight as answered, and when that is: "25:00 (то есть
  // вторник, 15 декабря 2026, 01:00)".
  const [hour, minute] = [Number(typed('hour')), Number(typed('min'))];
  const later = Math.floor((hour * 60 + minute) / 1440);
  const clock = (minutes) => `${two(Math.floor(minutes / 60))}:${two(minutes % 60)}`;
  let start = `${dayText(0)}, ${minute < 60 ? `${hour < 24 ? two(hour) : hour}:${two(minute)}` : `${hour} ч ${minute} мин`}`;
  const moved = hour < 24 && minute < 60 ? null : dayText(later);
  if (moved !== null) start += ` (то есть ${moved}, ${clock((hour * 60 + minute) % 1440)})`;
  // Each answer under its name, as the engine writes it on paper (a dose with its unit, and a
  // point as in the plan); the three of the start share theirs and read as its moment.
  const ofTheStart = new Set(['weekday', 'hour', 'min']);
  const pairs = [];
  state.questions.forEach(({ key, name }, index) => {
    if (pairs.length > 0 && pairs[pairs.length - 1][0] === `${name}:`) return;
    pairs.push([`${name}:`, ofTheStart.has(key) ? start : state.engine.answerText(index) ?? typed(key)]);
  });
  // A changed plan's days are the whole chain's, not its first part's answer.
  if (plan.whole.days !== '') pairs.find(([question]) => question === `${state.questions[order('days')].name}:`)[1] = plan.whole.days;
  // Each change of pace, from the half it takes over at to its last.
  pairs.push(...plan.parts.slice(1).map((part, index) => [`Изменение темпа № ${index + 1}:`, `${part.span} — ${part.pace}`]));
  $('print-answers').replaceChildren(
    ...pairs.flatMap(([question, answer]) => [element('dt', '', question), element('dd', '', answer)]),
  );
  // From this week on, what she will tick off; the whole plan where asked for.
  const from = $('print-whole').checked || plan.todayRow < 0 ? 0 : plan.todayRow;
  const end = Math.min(plan.rows, from + kPrintedRows);
  const rows = [];
  let halves = 0;
  for (let first = from; first < end && halves <= kPrintedHalves; first += kRowsPerPage) {
    const some = await rowsFrom(plan.token, first, Math.min(kRowsPerPage, end - first));
    if (some.length === 0) return;
    for (const row of some) {
      if (halves > kPrintedHalves) break;
      rows.push(row);
      halves += row.halves ?? 0;
    }
  }
  $('print-note').textContent =
    rows.length < plan.rows
      ? `Напечатано строк календаря: ${rows.length} из ${plan.rows}${from > 0 ? ', с текущей недели' : ''}; ` +
        (plan.parts.length > 1 ? 'весь план — в файлах table.txt частей плана.' : 'весь план — в файле table.txt.')
      : '';
  $('print-calendar').replaceChildren(...rows.map((row) => rowElement(row, '', 'h2')));
  document.body.classList.add('printable-plan');
}
