// "Приняла в другое время": the halves of yesterday and today offered, as the engine names them,
// and the moment she says she took one.
import { $, localMinute } from './dom.js';
import { state } from './state.js';

// The taken moment follows the half chosen until she sets it.
export function fillTakenMoment() {
  const half = $('taken-half').value;
  if (half === '' || state.takenEdited) return;
  [$('taken-date').value, $('taken-at').value] = half.split('T');
}

/** @param {import('../types.js').TakenChoice[] | undefined} choices */
export function showTakenChoices(choices) {
  if (choices === undefined) return;
  const select = $('taken-half');
  $('taken').hidden = choices.length === 0;
  const same = choices.length === select.options.length &&
    choices.every((choice, index) => select.options[index].value === choice.half);
  if (same) return;
  const kept = select.value;
  select.replaceChildren(...choices.map(({ half, label }) => new Option(label, half)));
  // The half last due, to begin with: the one most likely just taken late.
  const now = localMinute(new Date());
  const due = choices.filter(({ half }) => half <= now);
  select.value = choices.some(({ half }) => half === kept) ? kept
    : (due.length > 0 ? due[due.length - 1] : choices[0] ?? { half: '' }).half;
  fillTakenMoment();
}

/** @returns {import('../types.js').PaceChange} the half chosen and when it was taken */
export const takenTyped = () => ({ half: $('taken-half').value, taken: `${$('taken-date').value}T${$('taken-at').value}` });
