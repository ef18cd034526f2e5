// The page's one engine, away from the page: it checks the form's answers as they are typed,
// reads and writes the plan's address, makes the plan (a plan of years leaves the page
// responsive) and answers every question about it. The engine stays loaded between plans: its
// memory, once grown, serves the next plan at once.
import { Engine } from './engine.js';

/** @typedef {import('./types.js').Reply} Reply */
/** @typedef {import('./types.js').ToWorker} ToWorker */
/** @typedef {import('./types.js').PlanRequest} PlanRequest */
/** @typedef {import('./types.js').EngineQuestion} EngineQuestion */
/** @typedef {import('./types.js').Question & import('./types.js').Asked} AskedQuestion */

/** @type {Promise<import('./engine.js').Engine> | null} */
let starting = null;
/** @type {WebAssembly.Module | null} the engine compiled, to start again after a trap */
let compiled = null;
/** @type {import('./engine.js').Engine | null} */
let engine = null;
// The plan the engine holds, as it was asked for, with each part's file and first lines: a
// change of pace adds its part to it, the parts before it left as they are.
/** @type {{ fields: string, changes: string[], files: Blob[], heads: any[], facts: string[] } | null} */
let held = null;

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
function calendarOf(dated, today, now) {
  const rows = engine.calendarRows();
  if (rows <= 0) {
    const { withheld } = engine.calendarNotes(now);
    return { rows: 0, weeks: 0, todayRow: -1, first: '', end: '', nights: '', withheld, remindersRefused: null, remindFrom: null };
  }
  const last = engine.calendarRow(rows - 1);
  return {
    ...engine.calendarNotes(now),
    rows,
    weeks: last.week + (last.empty ? last.weeks - 1 : 0),
    todayRow: dated ? engine.calendarRowOfDate(today) : -1,
    remindersRefused: dated ? engine.remindersRefused() : null,
    remindFrom: dated ? engine.nextHalfDate(now) : null,
  };
}

// The plan of these answers, or the one held where they are its answers: made from the
// first day only where the answers differ, else from its last part on.
function planFor(fields, changes, now, shownLines) {
  const asked = JSON.stringify(fields);
  const paces = changes.map((change) => JSON.stringify(change));
  if (held === null || held.fields !== asked || held.changes.some((pace, i) => pace !== paces[i]) ||
      held.changes.length > paces.length) {
    held = null;
    // The engine checks the answers itself: the plan comes only from answers it accepts, and
    // the calendar's dates only from a date on the weekday answered.
    if (engine.checkForm(fields, now).firstRefused !== '') return { refusal: null };
    const plan = engine.makePlan();
    if (!plan.made) return { refusal: plan.refusal };
    held = { fields: asked, changes: [], files: [new Blob(plan.parts, { type: 'text/plain' })], heads: [head(plan.parts, shownLines)], facts: plan.facts };
  }
  // Each change of pace not yet in it: a part of its own, whose file is the console's for its
  // answers. A change refused leaves the plan as it was before it.
  // A change may cut the parts of one before it (a cut by a share of the dose, a period each)
  // and add several: those from the first it kept on are made again.
  for (const [index, change] of changes.entries()) {
    if (index < held.changes.length) continue;
    const refusal = engine.addChange(change);
    if (refusal !== null) return { refusal, changeRefused: true };
    const parts = engine.partCount();
    const kept = engine.partsKept();
    held.files.length = kept;
    held.heads.length = kept;
    for (let part = kept; part < parts; ++part) {
      const blocks = engine.partBlocks(part);
      if (blocks === null) {
        held = null; // the engine holds a part whose file is not kept: the next plan anew
        return { refusal: engine.planRefusal() };
      }
      held.files.push(new Blob(blocks, { type: 'text/plain' }));
      held.heads.push(head(blocks, shownLines));
    }
    held.changes.push(paces[index]);
  }
  return { held };
}

/** @param {PlanRequest} asked */
function makePlan({ request, fields, changes, today, now, shownLines }) {
  // Every link the page makes, it takes: a change that would make it longer is refused.
  const link = engine.writeLink(fields, changes);
  if (link.refusal !== '') {
    send({ request, made: false, refusal: link.refusal, changeRefused: true });
    return;
  }
  const made = planFor(fields, changes, now, shownLines);
  if (made.held === undefined) {
    send({ request, made: false, refusal: made.refusal, changeRefused: made.changeRefused });
    return;
  }
  // The whole file as the browser keeps files; the page itself gets only its first lines.
  const { files, heads } = made.held;
  const facts = changes.length > 0 ? [engine.makeChain(now)[0], ...made.held.facts.slice(1)] : made.held.facts;
  const dated = fields.date !== '';
  const standing = dated ? engine.planNow(now) : null;
  // The lines shown are those of the part in force: the one she follows now.
  const shownPart = Math.max(0, (standing?.part ?? 1) - 1);
  send({
    request,
    made: true,
    link: link.link,
    facts,
    files: [...files],
    whole: engine.planWhole(now),
    now: standing,
    shownPart,
    heads: [...heads],
    startDate: fields.date,
    calendar: calendarOf(dated, today, now),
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
      remindFrom: engine.nextHalfDate(question.now) ?? '',
      taken: engine.takenChoices(question.now),
    });
  } else if (question.kind === 'paper') {
    send({ request, reply, answers: engine.paper() });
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

// Questions of the form, of no plan: its texts, its answers checked, "До нуля", its address.
/** @param {EngineQuestion} question */
function answerForm(question) {
  const { ask } = question;
  if (question.kind === 'texts') {
    send({ ask, texts: engine.texts() });
  } else if (question.kind === 'check') {
    send({ ask, check: engine.checkForm(question.fields, question.now) });
  } else if (question.kind === 'toZero') {
    engine.checkForm(question.fields, question.now);
    send({ ask, toZero: engine.toZero() });
  } else if (question.kind === 'change') {
    send({ ask, changeCheck: engine.checkChange(question.change, question.now, question.replacing) });
  } else if (question.kind === 'changeToZero') {
    send({ ask, toZero: engine.changeToZero(question.change, question.replacing) });
  } else if (question.kind === 'link') {
    send({ ask, link: engine.readLink(question.fragment) });
  }
}

// A plan is asked for without a reply's name; a question about it with one.
/**
 * @param {PlanRequest | AskedQuestion} data
 * @returns {data is PlanRequest}
 */
const asksForAPlan = (data) => data.reply === undefined;

/** @param {MessageEvent<ToWorker>} event */
onmessage = async ({ data }) => {
  try {
    if ('module' in data) {
      compiled = data.module;
      starting ??= Engine.start(compiled);
      engine = await starting;
      return;
    }
    // A trapped instance is not used again: a fresh one, from the same engine.
    starting ??= compiled === null ? null : Engine.start(compiled);
    engine = await starting;
    if (engine === null) throw new Error('no engine');
    if ('ask' in data) answerForm(data);
    else if (asksForAPlan(data)) makePlan(data);
    else answer(data);
  } catch (error) {
    engine = null; // a trapped instance is not used again
    starting = null;
    held = null;
    if ('ask' in data) send({ ask: data.ask, failed: String(error) });
    else if ('request' in data) send({ request: data.request, reply: data.reply, made: false, failed: String(error) });
  }
};
