// The answers a test gives, by question key, over the usual plan (tests/default_answers.txt,
// the one the C++ tests use), put in the order of the page's own questions: a field each, or
// the console's lines. A question added takes its place in each.
import { existsSync, readFileSync } from 'node:fs';

// key=value lines ('#' starts a comment) as an object; throws on a line of no key.
export function parseAnswers(text) {
  const given = {};
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (line === '' || line.startsWith('#')) continue;
    const equals = line.indexOf('=');
    if (equals < 0) throw new Error(`not a key=value line: ${line}`);
    given[line.slice(0, equals)] = line.slice(equals + 1);
  }
  return given;
}

const usual = parseAnswers(readFileSync(new URL('../../tests/default_answers.txt', import.meta.url), 'utf8'));

// The answers in the order of `questions` (the engine's, each { key, linkDefault }): `over`
// over the usual plan, over a question's link default. A key no question has is a fault of
// the test.
export function answersFor(questions, over = {}) {
  const keys = questions.map(({ key }) => key);
  for (const key of Object.keys(over)) {
    if (!keys.includes(key)) throw new Error(`no question has the key ${key}`);
  }
  return questions.map(({ key, linkDefault }) => {
    const answer = over[key] ?? usual[key] ?? (linkDefault === '' ? undefined : linkDefault);
    if (answer === undefined) throw new Error(`no answer for ${key}`);
    // Typed a line each, a line break would move the answers after it to other questions.
    if (/[\r\n]/.test(answer)) throw new Error(`a line break in the answer for ${key}`);
    return answer;
  });
}

// A golden case's answers: by key (its `answers`), or the bytes typed (its `answers.txt`)
// where the case is about the typing itself. `typed` is the console's input, `fields` an
// answer a field in the order asked (the typed words, for a typed case).
export function caseAnswers(dir, questions) {
  const byKey = new URL(`file://${dir}/answers`);
  if (existsSync(byKey)) {
    const fields = answersFor(questions, parseAnswers(readFileSync(byKey, 'utf8')));
    return { typed: `${fields.join('\n')}\n`, fields };
  }
  const typed = readFileSync(new URL(`file://${dir}/answers.txt`), 'utf8');
  return { typed, fields: typed.split(/\s+/).filter(Boolean) };
}
