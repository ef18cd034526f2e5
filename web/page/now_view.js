// "Сейчас": where the plan she follows stands — the dose, the pace in force and since when, the
// next half, how the plan ends — first on the page, above the form. Every sentence is the
// engine's, asked of the whole plan, never of its first part alone.
import { $, said } from './dom.js';
import { state } from './state.js';

/** @param {import('../types.js').PlanNow | null} now  where the plan shown stands; null: none */
export function showStanding(now) {
  const box = $('now-box');
  const shown = now !== null && now.part > 0;
  box.hidden = !shown;
  // The title gives way to where she stands, which is to be in the first screen.
  document.body.classList.toggle('standing', shown);
  if (!shown) return;
  const texts = {
    'now-next': now.next ?? '',
    'now-dose': now.dose ?? '',
    'now-pace': now.pace ?? '',
    'now-later': now.later ?? '',
    'now-end': now.end ?? '',
    'now-changed': now.changed ?? '',
    'now-copy': state.copyChanged ? said('copyChanged') : '',
  };
  // Beside the sentence that tells what it does: how the plan ends, or, once over, that it has.
  const goOn = $('now-go-on');
  goOn.hidden = !now.goesOn;
  const after = now.over ? $('now-next') : $('now-end');
  if (goOn.previousElementSibling !== after) after.after(goOn);
  for (const [id, text] of Object.entries(texts)) {
    // Set only when it changes: a screen reader would say it again each time.
    if ($(id).textContent !== text) $(id).textContent = text;
    $(id).hidden = text === '';
  }
}

export const kShownLines = 400; // enough for the first weeks; the whole plan is in the saved file

// The first lines of part `part`'s file (from 0), said which part they are of where the plan
// has more than one: only the first lines go into the page, a plan of years has millions.
export function showLines(part) {
  if (state.heads === null) return;
  const { head, lines } = state.heads[part];
  state.linesShown = part;
  $('preview').textContent = new TextDecoder('windows-1251').decode(head);
  const shown = Math.min(kShownLines, lines);
  const values = { shown, lines, part: part + 1 };
  $('shown').textContent = state.heads.length > 1
    ? said(shown < lines ? 'partLinesSome' : 'partLinesAll', values)
    : said(shown < lines ? 'linesSome' : 'linesAll', values);
}

// The plan shown is still the one in force, though the form's answers now say another.
export function markStale(stale) {
  $('now-stale').hidden = !stale;
  $('result').classList.toggle('stale', stale);
}

// The name part `index`'s table.txt is saved under.
export const partFileName = (index) => (index === 0 ? 'table.txt' : `table-${index + 1}.txt`);

// The part the main "Сохранить table.txt" gives: the one in force, for a changed plan.
export function partInForce() {
  const now = state.calendar?.now;
  return now && now.part > 0 && state.planFiles !== null ? Math.min(now.part, state.planFiles.length) - 1 : 0;
}

// The main button names the part it saves, where the plan has more than one.
export function showSavePart() {
  // The lines shown follow the part in force as the days go on.
  if (state.heads !== null && partInForce() !== state.linesShown) showLines(partInForce());
  const parts = state.calendar?.parts ?? [];
  const index = partInForce();
  $('save').textContent = parts.length > 1 ? said('savePartInForce', { part: index + 1, span: parts[index].span }) : said('save');
}

