// What every part of the page uses of the document: its elements by id, made ones, the
// status line, a refusal at a field, a file saved, and the device's day and minute in text.

/** @type {(id: string) => any} the page's own elements, of whatever kind each id names */
export const $ = (id) => document.getElementById(id);
export const two = (n) => String(n).padStart(2, '0'); // "08", as a clock and a date write it
/** The start date's field: the form's, read by most parts of the page. */
export const startDate = $('start-date');

// "2026-12-14" for the day this device's clock is on: the day the person lives in.
export function todayText() {
  const now = new Date();
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// Shows `text` as the refusal of field `id` ('' for none), and marks the field.
export function showError(id, text, marked = [$(id)]) {
  $(`${id}-error`).textContent = text;
  for (const field of marked) field.setAttribute('aria-invalid', text === '' ? 'false' : 'true');
}

// A warning as a sentence of its own: "внимание: …" becomes "Внимание: ….".
export function sentence(text) {
  return text[0].toUpperCase() + text.slice(1) + '.';
}

/** @type {Record<string, string>} the engine's sentences, by name */
let sentences = {};
export function setSentences(all) {
  sentences = all;
}

// The engine's sentence `name`, with `values` put in at its "{name}"s: every sentence the page
// shows is the engine's.
export function said(name, values = {}) {
  const found = sentences[name] ?? name;
  return found.replace(/\{(\w+)\}/g, (whole, key) => (key in values ? String(values[key]) : whole));
}

let refusalSaid = false; // the status line says why no plan was made

// `text` on the status line; `refusal` where it says why no plan was made, which the next edit
// takes away.
export function say(text, refusal = false) {
  $('status').textContent = text;
  refusalSaid = refusal && text !== '';
}

export const sayingRefusal = () => refusalSaid;

export function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// "16:23" for the device's clock now: the minute a plan's times are compared with.
export function clockNow(now) {
  return `${two(now.getHours())}:${two(now.getMinutes())}`;
}

export function download(file, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// "2026-12-28T08:00": a moment as a date-and-time field holds it, by the device's clock.
export function localMinute(now) {
  return `${todayText()}T${two(now.getHours())}:${two(now.getMinutes())}`;
}
