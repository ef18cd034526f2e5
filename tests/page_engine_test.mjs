// The page's engine on every golden case: the answers typed one to a field, in the order the
// console reads them; the questions and refusals must be the console's lines, the plan the
// case's table.txt byte for byte, the warnings its standard error. Then a plan too large.
// Usage: node page_engine_test.mjs ENGINE.wasm GOLDEN_DIR
import { readFile, readdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { Engine } from '../web/engine.js';

const [enginePath, goldenDir] = process.argv.slice(2);
const engine = await Engine.start(await WebAssembly.compile(await readFile(enginePath)));

// Replays a console session: each line's answers in turn; a refused one drops the rest of
// its line, as the console does.
function replay(answers) {
  const transcript = [];
  let question = 0;
  const ask = () => {
    if (question === 1) transcript.push(engine.startHeading());
    transcript.push(engine.question(question));
  };
  ask();
  for (const line of answers.split('\n')) {
    for (const typed of line.split(/[ \t\r\v\f]+/).filter((word) => word !== '')) {
      if (question === engine.questionCount()) break;
      const refusal = engine.accept(question, typed);
      if (refusal !== null) {
        transcript.push(refusal);
        ask();
        break;
      }
      ++question;
      if (question < engine.questionCount()) ask();
    }
  }
  return { transcript, answered: question === engine.questionCount() };
}

const linesOf = (text) => text.split(/\r?\n/).filter((line, i, all) => i < all.length - 1 || line);
let failures = 0;
const fail = (name, what) => {
  console.log(`FAIL ${name}: ${what}`);
  ++failures;
};

for (const name of (await readdir(goldenDir)).sort()) {
  const dir = join(goldenDir, name);
  const { transcript, answered } = replay(await readFile(join(dir, 'answers.txt'), 'utf8'));
  const console_ = linesOf(await readFile(join(dir, 'console.txt'), 'utf8'));
  if (transcript.join('\n') !== console_.join('\n')) {
    fail(name, `dialogue\n  got:  ${transcript.join(' | ')}\n  want: ${console_.join(' | ')}`);
  }
  const plan = engine.makePlan();
  const tablePath = join(dir, 'table.txt');
  if (!existsSync(tablePath)) {
    if (answered || plan.made) fail(name, 'a plan was made from an unfinished dialogue');
    continue;
  }
  if (!plan.made) {
    fail(name, 'no plan');
    continue;
  }
  const want = await readFile(tablePath);
  if (Buffer.compare(Buffer.concat(plan.parts), want) !== 0) {
    const decode = (bytes) => new TextDecoder('windows-1251').decode(bytes).split('\r\n');
    const got = decode(Buffer.concat(plan.parts));
    const expected = decode(want);
    const at = got.findIndex((line, i) => line !== expected[i]);
    fail(name, `table.txt differs at line ${at + 1}\n  got:  ${got[at]}\n  want: ${expected[at]}`);
  }
  const stderrPath = join(dir, 'stderr.txt');
  const warnings = existsSync(stderrPath) ? linesOf(await readFile(stderrPath, 'utf8')) : [];
  const got = plan.facts.slice(1).map((line) => `taper: ${line}`);
  if (got.join('\n') !== warnings.join('\n')) fail(name, `warnings ${got} want ${warnings}`);
  if (!plan.facts[0].startsWith('План составлен (половинок: ')) fail(name, plan.facts[0]);
}
// The minutes' limit comes from the hours in the form now, not from hours since refused.
{
  engine.accept(2, '35791394');
  const late = engine.accept(3, '100');
  engine.accept(2, 'x');
  const after = engine.accept(3, '100');
  if (late === null || after !== null) fail('minutes after a refused hour', `${late} / ${after}`);
}

// A plan larger than the page holds (512 MiB) is refused whole: 38 years of a half a minute.
{
  ['720', '1', '0', '0', '0', '14000'].forEach((typed, index) => engine.accept(index, typed));
  const plan = engine.makePlan();
  if (plan.made || !plan.tooLarge || plan.parts.length !== 0) fail('largest plan', 'not refused');
  ['720', '1', '0', '0', '0', '1'].forEach((typed, index) => engine.accept(index, typed));
  if (!engine.makePlan().made) fail('largest plan', 'the engine was not usable after it');
}
console.log(failures === 0 ? 'all golden cases agree' : `${failures} failed`);
process.exitCode = failures === 0 ? 0 : 1;
