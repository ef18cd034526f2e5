// The page's face: the form, the worker that makes the plan, and the plan shown as a
// calendar, printed, saved and turned into reminders. Follows engine.js in the page's script,
// and worker.js runs in the worker. The questions, every rule of an answer, and every text
// of the plan, its calendar and its reminders are the engine's; the page lays them out.

const kShownLines = 400; // enough for the first weeks; the whole plan is in the saved file
const kRowsPerPage = 8; // calendar rows on screen at once: two months of weeks
const kPrintedRows = 53; // a year of weeks on paper
const kPrintedHalves = 6000; // beyond this, pages of times nobody reads from paper
// The longest address fragment taken: the answers (400 characters each at most) and some
// three hundred changes of pace as the page writes them. A change that would make a plan's
// link longer is refused: every link the page makes, it takes.
const kLongestLink = 16384;

/** @type {(id: string) => any} the page's own elements, of whatever kind each id names */
const $ = (id) => document.getElementById(id);
const two = (n) => String(n).padStart(2, '0'); // "08", as a clock and a date write it
const startDate = $('start-date');
// The questions in the order asked, as the engine names them ("dose"), and their fields,
// each with the id of its name.
let questions = [];
let fields = [];
const touched = new Set(); // fields whose refusal is shown: typed in, left, or submitted
let engine = null;
let module = null;
let worker = null;
let workerUrl = null;
let request = 0; // the plan asked for last; a reply to an earlier one is dropped
let busy = false;
let planFiles = null; // the table.txt of each part of the plan shown
// The changes of pace of the plan in the form: { change: '2026-12-28T08:00', cut, days } each,
// as typed; the plan is made of its answers and these, in order.
let changes = [];
let changeAsked = null; // a change just asked for with "Изменить темп", until its plan is made
let remade = null; // the address of a plan under way whose answers are being edited
let paceRefusal = ''; // why the change asked for last was refused, to say at its form
let calendar = null; // { rows, firstRow, dated, startDate } of the plan shown
let weekdayFromDate = false; // the weekday field holds what the start date answered
let dateApplied = ''; // the start date's value and completeness when last applied
const pending = new Map(); // replies awaited from the worker about the plan shown

function engineBytes() {
  const text = atob($('engine').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// "2026-12-14" for the day this device's clock is on: the day the person lives in.
function todayText() {
  const now = new Date();
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

// The place of the question named `key` in the order asked: how the engine knows it.
function order(key) {
  return questions.findIndex((question) => question.key === key);
}

// Shows `text` as the refusal of field `id` ('' for none), and marks the field.
function showError(id, text, marked = [$(id)]) {
  $(`${id}-error`).textContent = text;
  for (const field of marked) field.setAttribute('aria-invalid', text === '' ? 'false' : 'true');
}

// The reminders' refusal, at the field it is about.
function showRemindError(text, field = null) {
  showError('remind', text, [$('remind-from'), $('remind-weeks')].filter((f) => text === '' || f === field));
}

// The start date decides the weekday answer: its field is then hidden and the weekday shown
// beside the date. Returns the date's refusal, or null.
function applyStartDate() {
  let refusal = null;
  let weekdayName = '';
  const dated = startDate.value !== '' || startDate.validity.badInput;
  dateApplied = `${startDate.value} ${startDate.validity.badInput}`;
  if (startDate.validity.badInput) {
    refusal = 'Дата введена не полностью.';
  } else if (dated) {
    const { weekday, name, refusal: why } = engine.weekdayOfDate(startDate.value);
    if (weekday === null) {
      refusal = why;
    } else {
      $('weekday').value = String(weekday);
      weekdayFromDate = true;
      weekdayName = name;
    }
  }
  // A date taken away leaves no weekday of its own behind, however it went: at once, or a
  // part at a time with Backspace (the weekday stays the date's until the date is all gone).
  if (!dated && weekdayFromDate) {
    $('weekday').value = '';
    weekdayFromDate = false;
  }
  $('start-date-weekday').textContent = weekdayName;
  $('weekday-field').hidden = dated;
  $('no-date').hidden = !dated;
  showError('start-date', refusal ?? '');
  return refusal;
}

// A warning as a sentence of its own: "внимание: …" becomes "Внимание: ….".
function sentence(text) {
  return text[0].toUpperCase() + text.slice(1) + '.';
}

// A start already past makes the plan as typed, and is said at its field: the plan is under
// way, and its dose by now. The answers must have been checked just before.
function showStartNote() {
  const dated = startDate.value !== '' && !startDate.validity.badInput;
  const note = dated ? engine.startNote(startDate.value, new Date()) : null;
  if ($('start-date-warning').textContent !== (note ?? '')) $('start-date-warning').textContent = note ?? '';
}

// Answers of a plan under way, edited: the plan would be made again from its first day, at
// another dose than it has now. Said with both doses, and the way back to change its pace.
function showRemakeWarning() {
  $('remake-warning').hidden = remade === null;
  if (remade === null) return;
  const dated = startDate.value !== '' && !startDate.validity.badInput;
  const doseAgain = dated ? engine.doseNow(startDate.value, new Date()) : null;
  const parts = [
    `План уже идёт: после изменения ответа он будет составлен заново с первого дня${remade.changed ? ', а изменения темпа будут отменены' : ''}.`,
  ];
  if (remade.doseNow !== null) parts.push(`Сейчас по нему суточная доза — ${remade.doseNow} табл.`);
  if (doseAgain !== null) parts.push(`По новому плану она сейчас была бы ${doseAgain} табл.`);
  parts.push('Если нужно изменить только темп, верните прежний план и нажмите «Изменить темп».');
  $('remake-text').textContent = parts.join(' ');
}

// Checks every field in the order asked (a later rule may read an earlier answer) and shows
// each touched field's refusal at it; the first refused field, or null. An answer accepted
// that looks mistyped gets the engine's warning at its field.
function checkFields() {
  let firstRefused = applyStartDate() === null ? null : startDate;
  fields.forEach((field, index) => {
    const refusal = engine.accept(index, field.value);
    if (refusal !== null && firstRefused === null) firstRefused = field;
    showError(field.id, touched.has(field.id) ? refusal ?? '' : '');
  });
  fields.forEach((field, index) => {
    const box = $(`${field.id}-warning`);
    if (box === null) return;
    const warning = touched.has(field.id) ? engine.answerWarning(index) : null;
    box.textContent = warning === null ? '' : sentence(warning);
  });
  showStartNote();
  showRemakeWarning();
  return firstRefused;
}

function say(text) {
  $('status').textContent = text;
}

function setBusy(now) {
  // Focus on a button about to be disabled or hidden would fall to the page's start.
  const focused = document.activeElement;
  busy = now;
  $('make').disabled = busy;
  $('cancel').hidden = !busy;
  say(busy ? 'Составляю план…' : '');
  if (busy && focused === $('make')) $('cancel').focus();
  if (!busy && focused === $('cancel')) $('make').focus();
}

// A plan no longer matching the answers is not offered: saved, it would mislead.
function dropPlan() {
  ++request;
  $('calendar-now').textContent = '';
  planFiles = null;
  calendar = null;
  pending.clear();
  if (!$('result').hidden) say('Ответы изменены: составьте план заново.');
  $('result').hidden = true;
  $('preview').textContent = '';
  $('calendar').replaceChildren();
  // Until a plan's calendar is ready for paper, the page prints as it is on screen.
  document.body.classList.remove('printable-plan');
  $('print-calendar').replaceChildren();
  $('print-answers').replaceChildren();
  $('print-note').textContent = '';
  $('parts').hidden = true;
  $('parts-list').replaceChildren();
  for (const id of ['calendar-first', 'calendar-nights', 'calendar-end', 'print-first', 'print-nights', 'print-end']) {
    $(id).textContent = '';
  }
}

function stopWorker() {
  worker?.terminate();
  worker = null;
  if (workerUrl !== null) URL.revokeObjectURL(workerUrl);
  workerUrl = null;
  pending.clear();
  setBusy(false);
}

/** @typedef {import('./types.js').Reply} Reply */

// Asks the worker about the plan shown; resolves with its reply, or never, once the plan is
// gone. A reply that failed has only `failed`: what the kinds below give may be missing.
/**
 * @param {import('./types.js').Question} question
 * @returns {Promise<any>}
 */
function ask(question) {
  if (worker === null) return Promise.resolve({ failed: 'no worker' });
  return new Promise((resolve) => {
    const id = `${request}:${Math.random()}`;
    pending.set(id, resolve);
    /** @type {import('./types.js').Question & import('./types.js').Asked} */
    const asked = { ...question, request, reply: id };
    worker.postMessage(asked);
  });
}

/** @type {(first: number, count: number) => Promise<Partial<import('./types.js').RowsAnswer>>} */
const askRows = (first, count) => ask({ kind: 'rows', first, count });
/** @type {(now: Date, today: string) => Promise<Partial<import('./types.js').NowAnswer>>} */
const askNow = (now, today) => ask({ kind: 'now', now, today });
/**
 * @type {(from: string, weeks: string, now: Date) =>
 *   Promise<Partial<import('./types.js').RemindersRefused & import('./types.js').RemindersMade>>}
 */
const askReminders = (from, weeks, now) => ask({ kind: 'reminders', from, weeks, now });

// A plan's reply has no reply's name; an answer to a question has one.
/**
 * @param {Reply} reply
 * @returns {reply is import('./types.js').PlanReply}
 */
const isPlanReply = (reply) => reply.reply === undefined;

function startWorker() {
  const source = new Blob([$('worker-source').textContent], { type: 'text/javascript' });
  workerUrl = URL.createObjectURL(source);
  // Classic: a page opened from disk cannot start a module worker from a blob.
  try {
    worker = new Worker(workerUrl);
  } catch {
    stopWorker();
    return false;
  }
  /** @param {MessageEvent<Reply>} event */
  worker.onmessage = ({ data }) => {
    if (data.request !== request) return;
    if (!isPlanReply(data)) {
      pending.get(data.reply)?.(data);
      pending.delete(data.reply);
      return;
    }
    setBusy(false);
    showPlan(data);
  };
  worker.onerror = () => {
    stopWorker();
    say('План не составлен: браузер прервал расчёт.');
  };
  return true;
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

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
    mark.append(moon, time, element('span', 'visually-hidden', ' ночью'));
    times.append(mark);
  });
  return times;
}

// One row of the calendar: a week of seven days, or weeks without a half. Its heading is an
// h4 in the calendar on screen, an h2 on paper, under the plan's title.
/** @param {import('./types.js').Row} row */
function rowElement(row, today, headingTag = 'h4') {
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
      for (const change of day.changes ?? []) cell.append(element('p', 'change', change));
    }
    if (day.date !== undefined && day.date === today) {
      cell.classList.add('today');
      cell.setAttribute('aria-current', 'date');
      head.append(element('span', 'today-mark', 'сегодня'));
    }
    days.append(cell);
  }
  week.append(days, element('p', 'week-total', `${row.total} · ${row.dose}`));
  return week;
}

// "16:23" for the device's clock now: the minute a plan's times are compared with.
function clockNow(now) {
  return `${two(now.getHours())}:${two(now.getMinutes())}`;
}

// Where the plan shown stands by the device's clock: the next half, and today's halves already
// past shown as past. Kept current as minutes pass; a plan without a date has no today.
async function showNow() {
  const shown = calendar;
  if (shown === null || shown.startDate === '') return;
  const now = new Date();
  const today = todayText();
  const { text, todayRow, doseNow } = await askNow(now, today);
  if (calendar !== shown) return;
  shown.doseNow = doseNow;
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
      if (past) time.append(element('span', 'visually-hidden past-mark', ' (прошла)'));
    }
  }
}

async function rowsFrom(first, count) {
  const { rows } = await askRows(first, count);
  return rows ?? []; // none where the worker failed
}

// Shows the rows from `first` on, as many as a page holds.
async function showRows(first) {
  if (calendar === null) return;
  const shown = calendar;
  first = Math.max(0, Math.min(first, calendar.rows - 1));
  const rows = await rowsFrom(first, kRowsPerPage);
  if (calendar !== shown || rows.length === 0) return;
  calendar.firstRow = first;
  const today = todayText();
  calendar.today = today;
  $('calendar').replaceChildren(...rows.map((row) => rowElement(row, today)));
  showNow();
  const last = rows[rows.length - 1];
  const lastWeek = last.week + (last.empty ? last.weeks - 1 : 0);
  $('page-label').textContent = `Недели ${rows[0].week}–${lastWeek} из ${calendar.weeks}`;
  // A button that has just shown the first or the last rows cannot keep the focus.
  const focused = document.activeElement;
  $('earlier').disabled = first === 0;
  $('later').disabled = first + kRowsPerPage >= calendar.rows;
  if (focused instanceof HTMLButtonElement && focused.disabled) (focused === $('earlier') ? $('later') : $('earlier')).focus();
}

// What goes on paper: the answers, then the calendar from its start.
async function preparePrint(plan) {
  const typed = (key) => $(key).value.trim();
  const named = (key) => `${questions[order(key)].name}:`;
  // "понедельник, 14 декабря 2026" for the day `later` days after the start's, or null.
  const dayText = (later) => {
    if (plan.startDate === '') return engine.weekdayName(((Number(typed('weekday')) - 1 + later) % 7) + 1);
    const [year, month, date] = plan.startDate.split('-').map(Number);
    const moved = new Date(Date.UTC(year, month - 1, date + later));
    const iso = `${String(moved.getUTCFullYear()).padStart(4, '0')}-${two(moved.getUTCMonth() + 1)}-${two(moved.getUTCDate())}`;
    const { name } = engine.weekdayOfDate(iso);
    const text = engine.dateText(iso);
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
  // A dose on paper carries its unit, and a point as in the plan.
  const dose = (key) => engine.answerText(order(key)) ?? typed(key);
  const pairs = [
    [named('dose'), dose('dose')],
    [named('hour'), start],
    [named('cut'), dose('cut')],
    [named('days'), typed('days')],
    // Each change of pace, from the half it takes over at.
    ...plan.parts.slice(1).map((part, index) => [`Изменение темпа ${index + 1}:`, paceText(part)]),
  ];
  $('print-answers').replaceChildren(
    ...pairs.flatMap(([question, answer]) => [element('dt', '', question), element('dd', '', answer)]),
  );
  const rows = [];
  let halves = 0;
  for (let first = 0; first < Math.min(plan.rows, kPrintedRows) && halves <= kPrintedHalves; first += kRowsPerPage) {
    const some = await rowsFrom(first, Math.min(kRowsPerPage, kPrintedRows - first));
    if (some.length === 0) return;
    for (const row of some) {
      if (halves > kPrintedHalves) break;
      rows.push(row);
      halves += row.halves ?? 0;
    }
    if (calendar !== plan) return;
  }
  $('print-note').textContent =
    rows.length < plan.rows
      ? `Напечатано строк календаря: ${rows.length} из ${plan.rows}; весь план — в файле table.txt.`
      : '';
  $('print-calendar').replaceChildren(...rows.map((row) => rowElement(row, '', 'h2')));
  document.body.classList.add('printable-plan');
}

/** @param {import('./types.js').PlanReply} plan */
function showPlan(plan) {
  if (!plan.made && changeAsked !== null && plan.changeRefused) {
    // The change asked for is refused: said at its form, and the plan goes on as it was.
    changes = changes.slice(0, -1);
    paceRefusal = plan.refusal.replace(/^План не составлен\. /, '');
    changeAsked = null;
    makePlan(new Event('submit'));
    return;
  }
  changeAsked = null;
  if (!plan.made) {
    say(
      plan.refusal
        ? plan.refusal
        : plan.failed
          ? 'План не составлен: расчёт в браузере прервался (возможно, не хватило памяти).'
          : 'План не составлен: проверьте ответы.',
    );
    return;
  }
  planFiles = plan.files;
  setFragment(planFragment());
  showLink();
  showParts(plan.parts);
  $('remake-warning').hidden = true;
  remade = null;
  const [facts, ...warnings] = plan.facts;
  $('facts').textContent = facts;
  // What the facts already say (a plan without a half, one cut short) is not said twice.
  $('warnings').replaceChildren(
    ...warnings.filter((text) => !facts.includes(text)).map((text) => element('p', 'warning', sentence(text))),
  );
  // Only the first lines go into the page: a plan of years has millions.
  $('preview').textContent = new TextDecoder('windows-1251').decode(plan.head);
  const shown = Math.min(kShownLines, plan.lines);
  $('shown').textContent =
    shown < plan.lines
      ? `Показаны первые ${shown} строк из ${plan.lines}; весь план — в файле, который даёт кнопка «Сохранить table.txt».`
      : 'План целиком, как в файле table.txt:';

  const hasCalendar = plan.calendar.rows > 0;
  $('calendar-box').hidden = !hasCalendar;
  for (const id of ['first', 'nights', 'end']) {
    const text = plan.calendar[id];
    $(`calendar-${id}`).textContent = text;
    $(`calendar-${id}`).hidden = text === '';
    $(`print-${id}`).textContent = text;
    $(`print-${id}`).hidden = text === '';
  }
  $('calendar-note').hidden = hasCalendar;
  $('calendar-note').textContent = hasCalendar
    ? ''
    : 'Календарь для такого длинного плана не показан; весь план — в файле table.txt.';
  $('print').hidden = !hasCalendar;
  const dated = hasCalendar && plan.startDate !== '';
  $('reminders').hidden = !hasCalendar; // the calendar's note says why
  // A plan too dense for any week's file is told so at once, not at the first file.
  const refused = dated ? plan.calendar.remindersRefused : null;
  $('reminders-need-date').hidden = dated;
  $('reminders-refused').hidden = refused === null;
  $('reminders-refused').textContent = refused ?? '';
  $('reminders-form').hidden = !dated || refused !== null;
  $('to-today').hidden = !dated || plan.calendar.todayRow < 0;
  $('remind-status').textContent = '';
  showRemindError('');
  // The first file begins on the day of the next half: one already past would ring for nothing.
  $('remind-from').value = plan.calendar.remindFrom ?? plan.startDate;
  $('remind-from').min = plan.startDate;
  // A change of pace from now on, to begin with; one just refused stays as typed, said why.
  $('pace-need-date').hidden = dated;
  $('pace-form').hidden = !dated;
  if (paceRefusal === '') {
    [$('pace-from').value, $('pace-at').value] = localMinute(new Date()).split('T');
    $('pace-cut').value = '';
    $('pace-days').value = '';
  }
  $('pace').open ||= paceRefusal !== '';
  const when = [$('pace-from'), $('pace-at')];
  showError('pace', paceRefusal, paceRefusal === '' ? [...when, $('pace-cut'), $('pace-days')] : when);
  paceRefusal = '';
  $('result').hidden = false;
  $('result-heading').focus();
  if (!hasCalendar) return;
  calendar = {
    printReady: null,
    rows: plan.calendar.rows,
    weeks: plan.calendar.weeks,
    todayRow: plan.calendar.todayRow,
    startDate: plan.startDate,
    startDateText: plan.startDateText,
    end: plan.calendar.end,
    doseNow: plan.calendar.doseNow,
    parts: plan.parts,
    firstRow: 0,
  };
  // The page of today's week, where the plan has one: what a person looks up most.
  const first = calendar.todayRow >= 0 ? calendar.todayRow - (calendar.todayRow % kRowsPerPage) : 0;
  const current = calendar;
  current.printReady = showRows(first).then(() => calendar === current && preparePrint(current));
}

function download(file, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function savePlan() {
  if (planFiles !== null) download(planFiles[0], 'table.txt');
}

// The page as it was built, again, with `fragment` (the answers, as after '#') inside: the
// template it was made from, filled in from its own elements in one pass, as the build did.
function pageWithPlan(fragment) {
  const source = $('page-source').textContent;
  const template = new TextDecoder().decode(Uint8Array.from(atob(source), (c) => c.charCodeAt(0)));
  const parts = {
    CSP: document.querySelector('meta[http-equiv=Content-Security-Policy]').getAttribute('content'),
    STYLE: $('page-style').textContent,
    ENGINE: $('engine').textContent,
    WORKER: $('worker-source').textContent,
    SCRIPT: $('page-script').textContent,
    SOURCE: source,
    PLAN: fragment,
  };
  return template.replace(/@([A-Z]+)@/g, (whole, marker) => parts[marker] ?? whole);
}

// "Сохранить страницу с планом": a copy of this page that opens this plan wherever it is put.
function savePage() {
  const fragment = location.hash.slice(1);
  // The address's fragment as the page writes it: nothing that could end the element it goes in.
  if (planFiles === null || !/^[\w%&=,.:~!*'()+-]+$/.test(fragment)) return;
  const day = startDate.value !== '' ? startDate.value : todayText();
  download(new Blob([pageWithPlan(fragment)], { type: 'text/html' }), `план-снижения-${day}.html`);
  $('link-status').textContent = `Страница с планом сохранена в файл «план-снижения-${day}.html» (обычно он в папке «Загрузки»).`;
}

// The plan's link, in its field and ready to copy or share.
function showLink() {
  $('link').value = location.href;
  $('link-status').textContent = '';
  $('link-share').hidden = typeof navigator.share !== 'function';
}

async function copyLink() {
  const address = $('link').value;
  let copied = false;
  try {
    await navigator.clipboard.writeText(address);
    copied = true;
  } catch {
    // A browser that keeps the clipboard from a page opened from disk still copies a selection.
    $('link').select();
    copied = document.execCommand('copy');
  }
  $('link-status').textContent = copied
    ? 'Ссылка скопирована.'
    : 'Не удалось скопировать: ссылка выделена в поле, скопируйте её сами.';
  if (!copied) $('link').select();
}

async function shareLink() {
  try {
    await navigator.share({ title: document.title, url: $('link').value });
  } catch (error) {
    if (error?.name !== 'AbortError') {
      $('link-status').textContent = 'Поделиться не удалось: скопируйте ссылку кнопкой «Скопировать ссылку».';
    }
  }
}

// "2026-12-28T08:00": a moment as a date-and-time field holds it, by the device's clock.
function localMinute(now) {
  return `${todayText()}T${two(now.getHours())}:${two(now.getMinutes())}`;
}

// The parts of a plan whose pace changed: each with its answers as the console takes them,
// and its table.txt.
function showParts(parts) {
  $('parts').hidden = parts.length < 2;
  if (parts.length < 2) return;
  $('parts-list').replaceChildren(...parts.map((part, index) => {
    const box = element('section', 'part');
    const [hour, minute] = [part.answers[order('hour')], part.answers[order('min')]].map((n) => n.padStart(2, '0'));
    const when = part.date === null ? '' : ` — с ${engine.dateText(part.date)}, ${hour}:${minute}`;
    box.append(element('h4', '', `Часть ${index + 1}${when}`));
    const answers = element('dl');
    part.answers.forEach((answer, question) => {
      answers.append(element('dt', '', questions[question].text), element('dd', '', answer));
    });
    const save = element('button', 'secondary', `Сохранить table.txt части ${index + 1}`);
    save.type = 'button';
    save.addEventListener('click', () => {
      if (planFiles !== null) download(planFiles[index], index === 0 ? 'table.txt' : `table-${index + 1}.txt`);
    });
    box.append(answers, save);
    return box;
  }));
}

// "с 15 декабря 2026, 02:51 — снижение на 0.125 табл. в сутки за неделю, в течение 60 дней"
// ("без снижения дозы, в течение 20 дней" for a hold): a part after a change, on paper.
function paceText(part) {
  const [hour, minute] = [part.answers[order('hour')], part.answers[order('min')]].map((n) => n.padStart(2, '0'));
  const [cut, days] = [part.answers[order('cut')], part.answers[order('days')]];
  // "в течение 1 дня", "21 дня", "2 дней", "11 дней".
  const [units, tens] = [Math.abs(Number(days)) % 10, Math.abs(Number(days)) % 100];
  const noun = units === 1 && tens !== 11 ? 'дня' : 'дней';
  const pace = Number(cut) === 0 ? 'без снижения дозы' : `снижение на ${cut} табл. в сутки за неделю`;
  return `с ${engine.dateText(part.date)}, ${hour}:${minute} — ${pace}, в течение ${days} ${noun}`;
}

// "Изменить темп": the plan shown goes on from the moment chosen at a new pace.
function changePace() {
  if (calendar === null || busy) return;
  const [day, time] = [$('pace-from').value, $('pace-at').value];
  changeAsked = { change: `${day}T${time}`, cut: $('pace-cut').value.trim(), days: $('pace-days').value.trim() };
  if (day === '' || time === '') {
    showError('pace', 'Нужны и дата, и время, когда меняется темп.', [$('pace-from'), $('pace-at')].filter((f) => f.value === ''));
    changeAsked = null;
    return;
  }
  changes = [...changes, changeAsked];
  if (planFragment().length > kLongestLink) {
    changes = changes.slice(0, -1);
    changeAsked = null;
    showError('pace', `Больше изменений темпа в этом плане сделать нельзя: ссылка на план стала бы длиннее ${grouped(kLongestLink)} знаков.`, [$('pace-from')]);
    return;
  }
  makePlan(new Event('submit'));
}

async function saveReminders() {
  if (calendar === null) return;
  const from = $('remind-from').value;
  const weeks = $('remind-weeks').value.trim();
  const shown = calendar;
  const made = await askReminders(from, weeks, new Date());
  if (calendar !== shown) return;
  if (made.file === undefined && made.refusal === undefined) {
    $('remind-status').textContent = 'Напоминания не сохранены: расчёт в браузере прервался.';
    return;
  }
  if (made.refusal !== undefined) {
    const field = made.aboutWeeks ? $('remind-weeks') : $('remind-from');
    showRemindError(made.refusal, field);
    $('remind-status').textContent = '';
    field.focus();
    return;
  }
  showRemindError('');
  download(made.file, `taper-reminders-${from}.ics`);
  // The next file starts where this one ended.
  if (made.next !== '') $('remind-from').value = made.next;
  $('remind-status').textContent =
    made.next !== ''
      ? `Сохранено: ${made.summary} Следующий файл начнётся со дня, который теперь в поле «С какого дня».`
      : `Сохранено: ${made.summary} ${calendar.end}`;
  $('remind-status').scrollIntoView({ block: 'nearest' });
}

function makePlan(event) {
  event.preventDefault();
  fields.forEach((field) => touched.add(field.id));
  dropPlan();
  const refused = checkFields();
  if (refused !== null) {
    say('План не составлен: исправьте отмеченные ответы.');
    refused.focus();
    return;
  }
  if (worker === null && !startWorker()) {
    say('План не составлен: браузер не дал запустить расчёт.');
    return;
  }
  setBusy(true);
  const answers = fields.map((field) => field.value);
  /** @type {import('./types.js').PlanRequest} */
  const asked = {
    request,
    module,
    answers,
    changes,
    startDate: startDate.value,
    today: todayText(),
    now: new Date(),
    shownLines: kShownLines,
  };
  worker.postMessage(asked);
}

// The plan in the page's address, after '#', so that a bookmark, a reload or a link sent to
// the phone makes it again; the browser never sends this part anywhere. The answers as typed,
// in the order asked, each by its question's name, the start date in place of the weekday
// where there is one.
function planFragment() {
  const typed = (text) => encodeURIComponent(text.trim()).replace(/%2C/gi, ',');
  const answers = fields.map((field) => {
    if (field.id === 'weekday' && startDate.value !== '') return `date=${startDate.value}`;
    return `${field.id}=${typed(field.value)}`;
  });
  // Then each change of pace, in order: from when, and its reduction and days.
  const paces = changes.map(({ change, cut, days }, index) =>
    `change${index + 1}=${change}&cut${index + 1}=${typed(cut)}&days${index + 1}=${typed(days)}`);
  return '#' + [...answers, ...paces].join('&');
}

function setFragment(fragment) {
  const address = location.href.split('#')[0] + fragment;
  if (address !== location.href) history.replaceState(null, '', address);
}

// "1 048 624": a number of five digits or more in groups of three.
function grouped(count) {
  return count < 10_000 ? String(count) : String(count).replace(/\B(?=(\d{3})+$)/g, '\u00a0');
}

// Fills the form from the address's fragment and makes its plan. A fragment that does not
// read, or whose answers are refused, leaves the form with its refusals and no plan, never
// another plan. False where the address has none.
function answersFromFragment() {
  const text = location.hash.slice(1);
  if (text === '') return false;
  if (busy) stopWorker(); // a plan being made is for other answers
  // Longer than the page writes for any plan: refused before it is read, which would keep the
  // page from answering for seconds.
  if (text.length > kLongestLink) {
    changes = [];
    dropPlan();
    say(`План не составлен: ссылка слишком длинная (знаков после #: ${grouped(text.length)}, а в ссылке на план их не бывает больше ${grouped(kLongestLink)}); проверьте ссылку.`);
    setFragment('');
    return true;
  }
  const given = new URLSearchParams(text);
  const keys = [...given.keys()];
  // The changes of pace: change1, cut1, days1, then change2 ..., each whole, none skipped.
  const linked = [];
  for (let n = 1; given.has(`change${n}`) || given.has(`cut${n}`) || given.has(`days${n}`); ++n) {
    linked.push({ change: given.get(`change${n}`) ?? '', cut: given.get(`cut${n}`) ?? '', days: given.get(`days${n}`) ?? '' });
  }
  const known = new Set([...fields.map((field) => field.id), 'date',
    ...linked.flatMap((_, i) => [`change${i + 1}`, `cut${i + 1}`, `days${i + 1}`])]);
  const date = given.get('date') ?? '';
  // What is wrong with the link itself: said at the field of its key where it has one
  // (`atField`), else on the status line, naming the key.
  const wrong = new Map(); // field id, or '' for the status line → what to say
  const fieldOf = (key) => (key === 'date' ? 'start-date' : fields.some((field) => field.id === key) ? key : '');
  const note = (key, atField, elsewhere) => {
    const id = fieldOf(key);
    if (!wrong.has(id)) wrong.set(id, id === '' ? elsewhere : atField);
  };
  for (const key of keys) {
    if (!known.has(key)) note(key, '', `в ссылке неизвестная часть «${key}»`);
    else if (given.getAll(key).length > 1) {
      note(key, 'В ссылке этот ответ указан дважды.', `в ссылке «${key}» указано дважды`);
    }
  }
  let whole = wrong.size === 0 &&
    fields.every((field) => given.has(field.id) || (field.id === 'weekday' && date !== ''));
  startDate.value = date;
  if (startDate.value !== date) {
    whole = false; // not a date the field takes
    note('date', `В ссылке дата начала записана неверно: «${date}».`, '');
  }
  for (const field of fields) {
    field.value = given.get(field.id) ?? '';
    // A field drops line breaks from what it is given: "1%0A5" would be a dose of 15.
    if (field.value !== (given.get(field.id) ?? '')) {
      whole = false;
      note(field.id, 'В этом ответе в ссылке есть перевод строки.', '');
    }
  }
  // A weekday beside the date must be an answer, and the date's: the engine says whether. The
  // answers before it are checked first, as a later rule may read them.
  let dateRefusal = null;
  if (date !== '' && given.has('weekday')) {
    const weekday = fields.slice(0, order('weekday') + 1).every((field, index) => engine.accept(index, field.value) === null);
    if (weekday) dateRefusal = engine.setStartDate(date);
    whole &&= weekday;
    engine.setStartDate('');
  }
  weekdayFromDate = date !== '' && !given.has('weekday');
  changes = linked;
  changeAsked = null;
  whole &&= linked.every((pace) => pace.change !== '' && pace.cut !== '' && pace.days !== '');
  if (whole && dateRefusal === null) {
    makePlan(new Event('submit'));
    return true;
  }
  changes = [];
  dropPlan();
  fields.forEach((field) => touched.add(field.id));
  checkFields();
  if (dateRefusal !== null) showError('start-date', dateRefusal);
  for (const [id, what] of wrong) {
    if (id !== '') showError(id, what);
  }
  say(wrong.has('')
    ? `План не составлен: ${wrong.get('')}; проверьте ссылку.`
    : 'План не составлен: в ссылке не хватает ответов или в них ошибка; проверьте ответы.');
  setFragment('');
  return true;
}

// "До нуля": the days the plan needs for its dose to run out, in the days' field.
function fillDaysToZero() {
  checkFields();
  const { days, refusal } = engine.daysToZero();
  if (days === null) {
    $('days-note').textContent = refusal;
    return;
  }
  // The same days leave the plan made from them as it is.
  if ($('days').value.trim() !== String(days)) {
    $('days').value = String(days);
    touched.add('days');
    answersChanged();
  }
  $('days-note').textContent = `Подставлено дней: ${days} — столько нужно, чтобы доза дошла до нуля.`;
}

// Any change of an answer: a plan being made or shown is for answers no longer there. A plan
// under way is to be made again from its first day, and the person is told so first.
function answersChanged() {
  $('days-note').textContent = '';
  const begun = calendar !== null && calendar.startDate !== '' && (calendar.doseNow?.begun ?? true);
  if (remade === null && begun) {
    remade = { address: location.hash, doseNow: calendar.doseNow?.dose ?? null, changed: changes.length > 0 };
  }
  changes = [];
  changeAsked = null; // a change asked for is for answers no longer there
  setFragment('');
  if (busy) stopWorker();
  if ($('status').textContent.startsWith('План не составлен')) say('');
  dropPlan();
  checkFields();
}

async function start() {
  try {
    module = await WebAssembly.compile(engineBytes());
    engine = await Engine.start(module);
  } catch {
    $('unsupported').hidden = false;
    $('answers').hidden = true;
    return;
  }
  questions = engine.questions();
  fields = questions.map(({ key }) => $(key));
  for (const { key, text } of questions) {
    document.querySelector(`label[data-question=${key}]`).textContent = text;
  }
  $('start-heading').textContent = engine.startHeading();
  document.querySelector('label[for=remind-weeks]').textContent = engine.reminderWeeksQuestion();
  // A page saved with a plan opens it; a plan in the address is the one asked for.
  const carried = $('carried-plan').textContent;
  if (location.hash === '' && carried !== '') history.replaceState(null, '', `#${carried}`);
  if (location.hash === '' && startDate.value === '') startDate.value = todayText();
  applyStartDate();
  // A date emptied a part at a time goes from incomplete to empty with its value '' all along,
  // and the browser says nothing: the keys and leaving the field are watched too.
  const dateEdited = () => {
    if (`${startDate.value} ${startDate.validity.badInput}` !== dateApplied) answersChanged();
  };
  for (const event of ['input', 'change', 'keyup', 'blur']) startDate.addEventListener(event, dateEdited);
  $('no-date').addEventListener('click', () => {
    startDate.value = '';
    $('weekday').value = '';
    answersChanged();
    $('weekday').focus();
  });
  fields.forEach((field, index) => {
    field.addEventListener('input', () => {
      if (field.value.trim() !== '') touched.add(field.id);
      answersChanged();
    });
    // Enter goes on to the next empty field in sight, as a phone's "next" key promises; once
    // every field holds an answer, it makes the plan.
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      const open = (other) => other.value.trim() === '' && other.offsetParent !== null;
      const empty = fields.findIndex((other, at) => at > index && open(other));
      const next = empty >= 0 ? empty : fields.findIndex(open);
      if (next < 0 || next === index) return;
      event.preventDefault();
      fields[next].focus();
    });
    field.addEventListener('blur', () => {
      if (field.value !== '') touched.add(field.id);
      checkFields();
    });
  });
  $('answers').addEventListener('submit', makePlan);
  $('to-zero').addEventListener('click', fillDaysToZero);
  $('pace-apply').addEventListener('click', changePace);
  $('remake-back').addEventListener('click', () => {
    if (remade === null) return;
    const address = remade.address;
    remade = null;
    $('remake-warning').hidden = true;
    location.hash = address; // the plan made again from its address, as a bookmark would
    $('pace').open = true;
  });
  $('cancel').addEventListener('click', () => {
    stopWorker();
    $('make').focus();
    say('Расчёт остановлен.');
  });
  $('save').addEventListener('click', savePlan);
  $('save-page').addEventListener('click', savePage);
  $('link-copy').addEventListener('click', copyLink);
  $('link-share').addEventListener('click', shareLink);
  $('print').addEventListener('click', async () => {
    const shown = calendar;
    await shown?.printReady;
    if (calendar === shown) window.print();
  });
  $('earlier').addEventListener('click', () => showRows(calendar.firstRow - kRowsPerPage));
  $('later').addEventListener('click', () => showRows(calendar.firstRow + kRowsPerPage));
  $('to-today').addEventListener('click', () =>
    showRows(calendar.todayRow - (calendar.todayRow % kRowsPerPage)),
  );
  $('remind-save').addEventListener('click', saveReminders);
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
