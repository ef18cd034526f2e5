// Makes the plan away from the page, so that a plan of years leaves the page responsive.
// The engine stays loaded between plans: its memory, once grown, serves the next plan at
// once.
import { Engine } from './engine.js';

/** @typedef {import('./types.js').Reply} Reply */
/** @typedef {import('./types.js').PlanRequest} PlanRequest */
/** @typedef {import('./types.js').Question & import('./types.js').Asked} AskedQuestion */

/** @type {import('./engine.js').Engine | null} */
let engine = null;

// Every message to the page, of a kind types.js declares.
/** @param {Reply} message */
function send(message) {
  postMessage(message);
}

// The bytes of the first `count` lines of the plan, and how many lines it has in all.
function head(parts, count) {
  let lines = 0;
  let head = null;
  let before = 0; // bytes in the parts before this one
  for (const part of parts) {
    for (let at = part.indexOf(10); at >= 0; at = part.indexOf(10, at + 1)) {
      if (++lines === count) head = joined(parts, before + at + 1);
    }
    before += part.length;
  }
  return { head: head ?? joined(parts, before), lines };
}

// The first `size` bytes of the parts, in one array of their own.
function joined(parts, size) {
  const bytes = new Uint8Array(size);
  let filled = 0;
  for (const part of parts) {
    if (filled === size) break;
    const piece = part.subarray(0, size - filled);
    bytes.set(piece, filled);
    filled += piece.length;
  }
  return bytes;
}

// The calendar of the plan just made: its rows, its weeks, the row of today's date, and the
// day its reminders begin, that of its next half from `now`.
function calendarOf(startDate, today, now) {
  const rows = engine.calendarRows();
  if (rows <= 0) {
    return { rows: 0, weeks: 0, todayRow: -1, first: '', end: '', nights: '', remindersRefused: null, remindFrom: null };
  }
  const last = engine.calendarRow(rows - 1);
  return {
    ...engine.calendarNotes(now),
    rows,
    weeks: last.week + (last.empty ? last.weeks - 1 : 0),
    todayRow: startDate === '' ? -1 : engine.calendarRowOfDate(today),
    remindersRefused: startDate === '' ? null : engine.remindersRefused(),
    remindFrom: startDate === '' ? null : engine.nextHalfDate(now),
  };
}

/** @param {PlanRequest} asked */
function makePlan({ request, answers, changes, startDate, today, now, shownLines }) {
  // The engine checks the answers again itself: the plan comes only from answers it accepts,
  // and the calendar's dates only from a date on the weekday answered.
  for (const [index, typed] of answers.entries()) {
    if (engine.accept(index, typed) !== null) {
      send({ request, made: false, refusal: null });
      return;
    }
  }
  if (engine.setStartDate(startDate) !== null) {
    send({ request, made: false, refusal: null });
    return;
  }
  const plan = engine.makePlan();
  if (!plan.made) {
    send({ request, made: false, refusal: plan.refusal });
    return;
  }
  // The whole file as the browser keeps files; the page itself gets only its first lines.
  const files = [new Blob(plan.parts, { type: 'text/plain' })];
  const heads = [head(plan.parts, shownLines)];
  let facts = plan.facts;
  // Each change of pace: a part of its own, whose file is the console's for its answers; the
  // calendar then the whole plan's. A change refused makes no plan.
  for (const { change, cut, days } of changes) {
    const refusal = engine.addChange(change, cut, days);
    if (refusal !== null) {
      send({ request, made: false, refusal: `План не составлен. ${refusal}`, changeRefused: true });
      return;
    }
  }
  for (let part = 1; part <= changes.length; ++part) {
    const blocks = engine.partBlocks(part);
    if (blocks === null) {
      send({ request, made: false, refusal: engine.text(engine.calls.taper_plan_refusal()) });
      return;
    }
    files.push(new Blob(blocks, { type: 'text/plain' }));
    heads.push(head(blocks, shownLines));
  }
  if (changes.length > 0) facts = [engine.makeChain(now)[0], ...facts.slice(1)];
  const standing = startDate === '' ? null : engine.planNow(now);
  // The lines shown are those of the part in force: the one she follows now.
  const shownPart = Math.max(0, (standing?.part ?? 1) - 1);
  send({
    request,
    made: true,
    facts,
    files,
    whole: engine.planWhole(now),
    now: standing,
    shownPart,
    ...heads[shownPart],
    startDate,
    startDateText: startDate === '' ? '' : engine.dateText(startDate),
    calendar: calendarOf(startDate, today, now),
  });
}

// Questions about the plan made last, as the page pages through it or asks for reminders.
/** @param {AskedQuestion} question */
function answer(question) {
  const { request, reply } = question;
  if (question.kind === 'rows') {
    const end = Math.min(question.first + question.count, engine.calendarRows());
    const rows = [];
    for (let row = Math.max(question.first, 0); row < end; ++row) rows.push(engine.calendarRow(row));
    send({ request, reply, rows });
  } else if (question.kind === 'now') {
    send({
      request,
      reply,
      text: engine.calendarNow(question.now) ?? '',
      todayRow: engine.calendarRowOfDate(question.today),
      plan: engine.planNow(question.now),
    });
  } else if (question.kind === 'reminders') {
    const made = engine.reminders(question.from, question.weeks, question.now);
    if (made.refusal) {
      send({ request, reply, refusal: made.refusal, aboutWeeks: made.aboutWeeks });
      return;
    }
    const file = new Blob([made.file], { type: 'text/calendar' });
    send({ request, reply, file, summary: made.summary, next: made.next });
  }
}

// A plan is asked for without a reply's name; a question about it with one.
/**
 * @param {PlanRequest | AskedQuestion} data
 * @returns {data is PlanRequest}
 */
const asksForAPlan = (data) => data.reply === undefined;

/** @param {MessageEvent<PlanRequest | AskedQuestion>} event */
onmessage = async ({ data }) => {
  try {
    if (asksForAPlan(data)) {
      engine ??= await Engine.start(data.module);
      makePlan(data);
    } else if (engine === null) {
      send({ request: data.request, reply: data.reply, failed: 'no plan' });
    } else {
      answer(data);
    }
  } catch (error) {
    engine = null; // a trapped instance is not used again
    send({ request: data.request, reply: data.reply, made: false, failed: String(error) });
  }
};
