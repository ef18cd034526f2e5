// The plan engine compiled to WebAssembly, as the page and its worker call it: texts go in
// as UTF-8 by address and length and come out as UTF-8, the plan comes out as the bytes of
// table.txt. No rule lives here.

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder();

// The engine asks the system for nothing; should the C library reach for a call anyway,
// it gets "not supported" (ENOSYS) instead of a missing import.
function systemStubs(module) {
  /** @type {Record<string, () => number>} */
  const stubs = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'wasi_snapshot_preview1') stubs[name] = () => 52;
  }
  return { wasi_snapshot_preview1: stubs };
}

export class Engine {
  /** @param {WebAssembly.Module} module */
  static async start(module) {
    const instance = await WebAssembly.instantiate(module, systemStubs(module));
    /** @type {any} the calls listed in exports.txt, which build-page.mjs holds to the engine's */
    const calls = instance.exports;
    calls._initialize();
    return new Engine(calls);
  }

  /** @param {any} calls */
  constructor(calls) {
    this.calls = calls;
  }

  // The NUL-terminated UTF-8 text at `address`; null for a null pointer.
  text(address) {
    address >>>= 0; // pointers above 2 GiB come back as negative numbers
    if (address === 0) return null;
    const bytes = new Uint8Array(this.calls.memory.buffer, address);
    return fromUtf8.decode(bytes.subarray(0, bytes.indexOf(0)));
  }

  // The questions in the order asked: { key, text, name } each, the key naming the question's
  // field and its answer in the page's address ("dose"), the name its answer on paper.
  questions() {
    const questions = [];
    for (let index = 0; this.calls.taper_question(index) !== 0; ++index) {
      questions.push({
        key: this.text(this.calls.taper_question_key(index)),
        text: this.question(index),
        name: this.text(this.calls.taper_answer_name(index)),
      });
    }
    return questions;
  }

  question(index) {
    return this.text(this.calls.taper_question(index));
  }

  // The accepted answer to question `index` as paper shows it ("1.5 табл. в сутки"); null
  // where it is not accepted.
  answerText(index) {
    return this.text(this.calls.taper_answer_text(index));
  }

  startHeading() {
    return this.text(this.calls.taper_start_heading());
  }

  // `typed` as UTF-8 in the engine's memory: the address and length a call that reads a
  // text takes, good until the next text passed.
  pass(typed) {
    const bytes = utf8.encode(typed);
    const room = this.calls.taper_text_room(bytes.length) >>> 0;
    new Uint8Array(this.calls.memory.buffer, room, bytes.length).set(bytes);
    return [room, bytes.length];
  }

  // Checks `typed` as the answer to question `index`, the earlier ones accepted before it:
  // null when accepted, else why not.
  accept(index, typed) {
    return this.text(this.calls.taper_accept(index, ...this.pass(typed)));
  }

  // What to say of question `index`'s accepted answer that looks mistyped (a dose of 15 for
  // 1.5, a reduction of 25 for 0.25); null where nothing.
  answerWarning(index) {
    return this.text(this.calls.taper_answer_warning(index));
  }

  // The weekday answer (1 = Monday ... 7) of a date field's value, with its name; null where
  // the value is not a start date, with why not.
  weekdayOfDate(value) {
    const weekday = this.calls.taper_date_weekday(...this.pass(value));
    if (weekday === 0) return { weekday: null, refusal: this.text(this.calls.taper_date_refusal(...this.pass(value))) };
    return { weekday, name: this.text(this.calls.taper_weekday_name(weekday)) };
  }

  // "14 декабря 2026" for a date field's value.
  dateText(value) {
    return this.text(this.calls.taper_date_text(...this.pass(value)));
  }

  // "понедельник" ... "воскресенье" for the weekday answer 1 ... 7; null for any other.
  weekdayName(weekday) {
    return Number.isInteger(weekday) ? this.text(this.calls.taper_weekday_name(weekday)) : null;
  }

  // What to say of a start date already past (a date field's `value`) at `now` by the device's
  // clock: that the plan began then, and its dose at the next half where every answer is
  // accepted; null for a date from today on.
  startNote(value, now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    return this.text(
      this.calls.taper_start_note(...this.pass(value), now.getFullYear(), now.getMonth() + 1, now.getDate(), minute),
    );
  }

  // The day count that runs the plan of the answers accepted until its dose is used up:
  // { days } or { refusal } saying why there is none.
  daysToZero() {
    const days = this.calls.taper_days_to_zero();
    return days > 0 ? { days, refusal: null } : { days: null, refusal: this.text(this.calls.taper_days_to_zero_refusal()) };
  }

  // The daily dose ("1.25") at the next half from `now` of the plan the accepted answers would
  // make from a date field's `value`; null where there is none.
  doseNow(value, now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    return this.text(
      this.calls.taper_dose_now(...this.pass(value), now.getFullYear(), now.getMonth() + 1, now.getDate(), minute),
    );
  }

  // Where the plan made last stands at `now` by the device's clock: the part in force, the dose
  // at the next half, the pace and since when, the next half, how it ends, what its start
  // date's field says.
  /** @returns {import('./types.js').PlanNow} */
  planNow(now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    return JSON.parse(this.text(this.calls.taper_plan_now(now.getFullYear(), now.getMonth() + 1, now.getDate(), minute)));
  }

  // What is said of the plan made last as a whole: its parts, when its pace last changed, its
  // days, and what its files are named for (by `now`'s day where it has no date).
  /** @returns {import('./types.js').PlanWhole} */
  planWhole(now) {
    return JSON.parse(this.text(this.calls.taper_plan_whole(now.getFullYear(), now.getMonth() + 1, now.getDate())));
  }

  // Dates the calendar of the next plans from a date field's value ('' for none), once the
  // answers are accepted: null when done, else why not.
  setStartDate(value) {
    return this.text(this.calls.taper_set_start_date(...this.pass(value)));
  }

  // The calendar of the plan made last: its number of rows (-1: too long to keep one), and
  // each row as the engine lays it out.
  calendarRows() {
    return this.calls.taper_calendar_rows();
  }

  /** @returns {import('./types.js').Row} */
  calendarRow(index) {
    return JSON.parse(this.text(this.calls.taper_calendar_row(index)));
  }

  // Where the calendar of the plan made last begins, how it ends (as to come, until `now`) and
  // how many of its halves fall at night: { first, end, nights }, each a sentence or ''.
  calendarNotes(now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    const notes = this.calls.taper_calendar_notes(now.getFullYear(), now.getMonth() + 1, now.getDate(), minute);
    const [first, end, nights] = this.text(notes).split('\n');
    return { first, end, nights };
  }

  // Where the plan made last stands at `now` by the device's clock ("Следующая половинка —
  // сегодня в 16:23."); null for a plan without a date.
  calendarNow(now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    return this.text(this.calls.taper_calendar_now(now.getFullYear(), now.getMonth() + 1, now.getDate(), minute));
  }

  // Why the plan made last is offered no reminders at all; null where some can be made.
  remindersRefused() {
    return this.text(this.calls.taper_reminders_refused());
  }

  // The calendar's row that holds a date field's value; -1 where the plan does not.
  calendarRowOfDate(value) {
    return this.calls.taper_calendar_row_of_date(...this.pass(value));
  }

  // "На сколько недель (от 1 до 8)": what a reminders file's number of weeks is asked with.
  reminderWeeksQuestion() {
    return this.text(this.calls.taper_reminder_weeks_question());
  }

  // The date field's value of the day of the next half of the plan made last, from `now` by
  // the device's clock; null where every half is past or the plan has no date.
  nextHalfDate(now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    return this.text(this.calls.taper_next_half_date(now.getFullYear(), now.getMonth() + 1, now.getDate(), minute));
  }

  // Reminders for the weeks typed (`weeks`, a field's text) from the date field's value
  // `from`, stamped with `now`, without the halves already past then: { refusal, aboutWeeks } or { file (iCalendar text), summary,
  // next ('' where the plan ends) }.
  reminders(from, weeks, now) {
    const count = this.calls.taper_reminder_weeks(...this.pass(weeks));
    const refusal = this.text(
      this.calls.taper_reminders(
        count,
        ...this.pass(from),
        now.getUTCFullYear(),
        now.getUTCMonth() + 1,
        now.getUTCDate(),
        now.getUTCHours(),
        now.getUTCMinutes(),
        now.getUTCSeconds(),
        now.getFullYear(),
        now.getMonth() + 1,
        now.getDate(),
        now.getHours() * 60 + now.getMinutes(),
      ),
    );
    if (refusal !== null) {
      return { refusal, aboutWeeks: this.calls.taper_reminders_weeks_refused() === 1 };
    }
    const [summary, next] = this.text(this.calls.taper_reminders_summary()).split('\n');
    return { file: this.text(this.calls.taper_reminders_file()), summary, next };
  }

  // The plan from the answers accepted: { made, refusal, facts: [lines], parts }; a plan too
  // large to keep is not made, with the refusal that says so. The parts
  // are the plan's bytes in order, as views of the engine's memory, good until its next
  // call: a plan of years is tens of megabytes, copied once, where it is to be kept.
  makePlan() {
    const status = this.calls.taper_make_plan();
    if (status !== 1) {
      const refusal = status < 0 ? this.text(this.calls.taper_plan_refusal()) : null;
      return { made: false, refusal, facts: [], parts: [] };
    }
    return {
      made: true,
      refusal: null,
      facts: this.text(this.calls.taper_plan_facts()).split('\n'),
      parts: this.planBlocks(),
    };
  }

  // The bytes of the plan written last, in order, as views of the engine's memory.
  planBlocks() {
    const blocks = [];
    for (let i = 0, count = this.calls.taper_plan_blocks(); i < count; ++i) {
      const start = this.calls.taper_plan_block(i) >>> 0;
      const size = this.calls.taper_plan_block_size(i) >>> 0;
      blocks.push(new Uint8Array(this.calls.memory.buffer, start, size));
    }
    return blocks;
  }

  // Changes the pace of the plan made last (with a date) from the first half at or after
  // `moment` ("2026-12-28T08:00", local), to the reduction and days typed: null when done,
  // else why not. makeChain then lays out the whole plan.
  addChange(moment, cut, days) {
    return this.text(this.calls.taper_add_change(...this.pass(`${moment}\n${cut}\n${days}`)));
  }

  // Lays out the calendar of the plan made of its parts; the facts of the whole then, the end
  // said as to come until `now`.
  makeChain(now) {
    const minute = now.getHours() * 60 + now.getMinutes();
    this.calls.taper_make_chain(now.getFullYear(), now.getMonth() + 1, now.getDate(), minute);
    return this.text(this.calls.taper_plan_facts()).split('\n');
  }

  // How many parts the plan made last has: 1, and one more for each change of pace.
  partCount() {
    return this.calls.taper_parts();
  }

  // The bytes of part `part`'s table.txt, as the console writes it from that part's answers;
  // null where too large to keep. Views good until the engine's next call.
  partBlocks(part) {
    return this.calls.taper_make_part(part) === 1 ? this.planBlocks() : null;
  }
}
