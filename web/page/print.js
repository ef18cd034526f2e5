// The plan on paper: its answers, named, each change of pace, then the calendar from this week.
import { $, element, said } from './dom.js';
import { kRowsPerPage, rowElement, rowsFrom } from './calendar_view.js';
import { askPaper } from './worker_calls.js';

const kPrintedRows = 53; // a year of weeks on paper
const kPrintedHalves = 6000; // beyond this, pages of times nobody reads from paper

// What goes on paper: the answers and each change of pace, as the engine names them, then the
// calendar from this week.
export async function preparePrint(plan) {
  const { answers: pairs } = await askPaper(plan.token);
  if (pairs === undefined) return;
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
      ? said(
          from > 0
            ? plan.parts.length > 1 ? 'printedFromWeekParts' : 'printedFromWeek'
            : plan.parts.length > 1 ? 'printedSomeParts' : 'printedSome',
          { rows: rows.length, all: plan.rows },
        )
      : '';
  $('print-calendar').replaceChildren(...rows.map((row) => rowElement(row, '', 'h2')));
  document.body.classList.add('printable-plan');
}
