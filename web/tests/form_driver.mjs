// The page's form as the tests fill it: answers put in their fields one at a time, the whole
// form then checked by the engine as the page's worker checks it, and what the engine says of
// the field just filled read back. The plan is then made from the answers checked last.
export function formOf(engine) {
  const texts = engine.texts();
  const keys = texts.questions.map(({ key }) => key);
  const values = keys.map(() => '');
  let date = '';
  const check = (now = new Date()) => engine.checkForm({ ...Object.fromEntries(keys.map((key, i) => [key, values[i]])), date }, now);
  const orNull = (text) => (text === '' ? null : text);
  return {
    keys,
    questions: () => texts.questions,
    question: (index) => texts.questions[index].text,
    startHeading: () => texts.startHeading,
    reminderWeeksQuestion: () => texts.reminderWeeks,
    // `typed` in the field of question `index`: null when accepted, else why not.
    accept(index, typed) {
      values[index] = typed;
      return orNull(check().fields[keys[index]].refusal);
    },
    // What the field of question `index` warns of, its answer accepted; null for nothing.
    answerWarning: (index) => orNull(check().fields[keys[index]].warning),
    // The start date ('' for none): null when the form takes it, else why not.
    setStartDate(value) {
      date = value;
      return orNull(check().dateRefusal);
    },
    // What the start date's field says at `now` of the plan these answers make; null for nothing.
    startNote(value, now) {
      date = value;
      return orNull(check(now).startNote);
    },
    // "До нуля" for the answers in the form: { days } or { refusal }.
    daysToZero() {
      check();
      const { days, refusal } = engine.toZero();
      return days > 0 ? { days, refusal: null } : { days: null, refusal };
    },
    // Every answer at once (the rest empty), and the date: the form ready for its plan.
    fill(answers, value = '') {
      values.forEach((_, index) => { values[index] = answers[index] ?? ''; });
      date = value;
      return check();
    },
  };
}
