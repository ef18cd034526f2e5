// The plan engine compiled to WebAssembly, as the page's worker calls it: texts go in as UTF-8
// by address and length (answers as form data, as an address carries them) and come out as
// JSON the engine writes, whose shapes types.js declares; the plan comes out as the bytes of
// table.txt. No rule and no sentence lives here.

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

// The device's local day and minute of `now`, as the engine takes a moment.
const localMoment = (now) => [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours() * 60 + now.getMinutes()];

// Answers as form data: `{ dose: '1,5', date: '' }` as "dose=1%2C5&date=".
const formData = (fields) => new URLSearchParams(fields).toString();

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

  json(address) {
    return JSON.parse(this.text(address));
  }

  // `typed` as UTF-8 in the engine's memory: the address and length a call that reads a
  // text takes, good until the next text passed.
  pass(typed) {
    const bytes = utf8.encode(typed);
    const room = this.calls.taper_text_room(bytes.length) >>> 0;
    new Uint8Array(this.calls.memory.buffer, room, bytes.length).set(bytes);
    return [room, bytes.length];
  }

  /** @returns {import('./types.js').PageTexts} the questions and the form's own texts */
  texts() {
    return this.json(this.calls.taper_page_texts());
  }

  // Checks the form's answers (`fields`: each question's key, `date`, and `date-incomplete`
  // where the date field holds part of a date) at `now`, keeping those accepted for the plan.
  /** @returns {import('./types.js').FormCheck} */
  checkForm(fields, now) {
    return this.json(this.calls.taper_check_form(...this.pass(formData(fields)), ...localMoment(now)));
  }

  /** @returns {import('./types.js').ToZero} "До нуля" for the answers checked last */
  toZero() {
    return this.json(this.calls.taper_to_zero());
  }

  /** @returns {import('./types.js').LinkRead} what an address's fragment (without '#') says */
  readLink(fragment) {
    return this.json(this.calls.taper_read_link(...this.pass(fragment)));
  }

  // The fragment (with '#') of the answers and the changes typed: `fields` as checkForm's, and
  // `changes` as PaceChange each, every answer numbered after its change.
  /** @returns {import('./types.js').LinkWritten} */
  writeLink(fields, changes) {
    const typed = { ...fields };
    changes.forEach((change, index) => {
      for (const [key, value] of Object.entries(change)) typed[`${key}${index + 1}`] = value;
    });
    return this.json(this.calls.taper_write_link(...this.pass(formData(typed))));
  }

  // The plan from the answers checked last: { made, refusal, facts: [lines], parts }; a plan too
  // large to keep is not made, with the refusal that says so. The parts are the plan's bytes in
  // order, as views of the engine's memory, good until its next call: a plan of years is tens
  // of megabytes, copied once, where it is to be kept.
  makePlan() {
    const status = this.calls.taper_make_plan();
    if (status !== 1) {
      const refusal = status < 0 ? this.text(this.calls.taper_plan_refusal()) : null;
      return { made: false, refusal, facts: [], parts: [] };
    }
    return { made: true, refusal: null, facts: this.json(this.calls.taper_plan_facts()), parts: this.planBlocks() };
  }

  // What to tell the person of a plan too large to keep.
  planRefusal() {
    return this.text(this.calls.taper_plan_refusal());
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
  // `change` ("2026-12-28T08:00", local), to the reduction and days typed: null when done,
  // else why not. makeChain then lays out the whole plan.
  /** @param {import('./types.js').PaceChange} change */
  addChange(change) {
    return this.text(this.calls.taper_add_change(...this.pass(formData(change))));
  }

  // The change of pace's form checked against the plan made last, at `now`, before the change.
  /** @returns {import('./types.js').ChangeCheck} */
  /** @param {import('./types.js').PaceChange} change */
  checkChange(change, now, replacing = false) {
    return this.json(this.calls.taper_check_change(...this.pass(formData(change)), replacing ? 1 : 0, ...localMoment(now)));
  }

  /** @returns {import('./types.js').ToZero} "До нуля" for the part the change form would make */
  /** @param {import('./types.js').PaceChange} change */
  changeToZero(change, replacing = false) {
    return this.json(this.calls.taper_change_to_zero(...this.pass(formData(change)), replacing ? 1 : 0));
  }

  // Lays out the calendar of the plan made of its parts; the facts of the whole then, the end
  // said as to come until `now`.
  makeChain(now) {
    this.calls.taper_make_chain(...localMoment(now));
    return this.json(this.calls.taper_plan_facts());
  }

  // How many parts the plan made last has: 1, and one more for each change of pace.
  partCount() {
    return this.calls.taper_parts();
  }

  // The first part the last change made: the parts before it are as they were before it.
  partsKept() {
    return this.calls.taper_last_change_part();
  }

  // The bytes of part `part`'s table.txt, as the console writes it from that part's answers;
  // null where too large to keep. Views good until the engine's next call.
  partBlocks(part) {
    return this.calls.taper_make_part(part) === 1 ? this.planBlocks() : null;
  }

  /** @returns {import('./types.js').TakenChoice[]} the halves of yesterday and today by `now` */
  takenChoices(now) {
    return this.json(this.calls.taper_taken_choices(...localMoment(now)));
  }

  /** @returns {import('./types.js').PlanNow} where the plan made last stands at `now` */
  planNow(now) {
    return this.json(this.calls.taper_plan_now(...localMoment(now)));
  }

  // What is said of the plan made last as a whole; its files named by `now`'s day without a date.
  /** @returns {import('./types.js').PlanWhole} */
  planWhole(now) {
    return this.json(this.calls.taper_plan_whole(...localMoment(now)));
  }

  /** @returns {[string, string][]} the plan made last on paper: its answers, named, and its changes */
  paper() {
    return this.json(this.calls.taper_paper());
  }

  // The calendar of the plan made last: its number of rows (-1: too long to keep one), and
  // each row as the engine lays it out.
  calendarRows() {
    return this.calls.taper_calendar_rows();
  }

  /** @returns {import('./types.js').Row} */
  calendarRow(index) {
    return this.json(this.calls.taper_calendar_row(index));
  }

  /**
   * The sentences around the calendar, at `now`; `withheld`, why a plan too long for one is shown
   * without it ('' where it is shown).
   * @returns {{ first: string, end: string, nights: string, withheld: string }}
   */
  calendarNotes(now) {
    return this.json(this.calls.taper_calendar_notes(...localMoment(now)));
  }

  // Where the plan made last stands at `now` by the device's clock ("Следующая половинка —
  // сегодня в 16:23."); null for a plan without a date.
  calendarNow(now) {
    return this.text(this.calls.taper_calendar_now(...localMoment(now)));
  }

  // Why the plan made last is offered no reminders at all; null where some can be made.
  remindersRefused() {
    return this.text(this.calls.taper_reminders_refused());
  }

  // The calendar's row that holds a date field's value; -1 where the plan does not.
  calendarRowOfDate(value) {
    return this.calls.taper_calendar_row_of_date(...this.pass(value));
  }

  // The date field's value of the day of the next half of the plan made last, from `now` by
  // the device's clock; null where every half is past or the plan has no date.
  nextHalfDate(now) {
    return this.text(this.calls.taper_next_half_date(...localMoment(now)));
  }

  // Reminders for the weeks typed (`weeks`, a field's text) from the date field's value
  // `from`, stamped with `now`, without the halves already past then: { refusal, aboutWeeks }
  // or { file (iCalendar text), summary, next ('' where the plan ends) }.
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
        ...localMoment(now),
      ),
    );
    if (refusal !== null) {
      return { refusal, aboutWeeks: this.calls.taper_reminders_weeks_refused() === 1 };
    }
    const { summary, next } = this.json(this.calls.taper_reminders_summary());
    return { file: this.text(this.calls.taper_reminders_file()), summary, next };
  }
}
