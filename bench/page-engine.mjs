// Times the page's engine as the page's worker uses it, loaded once: prints the nanoseconds
// of the first plan (whose memory is new to the process) and of the same plan made again.
// Each is the schedule into memory alone; PLAN_OUT, if set, names a file for the plan's bytes.
// Usage: node page-engine.mjs ENGINE.wasm KEY=VALUE...   (over the tests' usual plan)
import { readFile, writeFile } from 'node:fs/promises';
import { Engine } from '../web/engine.js';
import { answersFor, parseAnswers } from '../web/tests/answers.mjs';

const [enginePath, ...given] = process.argv.slice(2);
const engine = await Engine.start(await WebAssembly.compile(await readFile(enginePath)));
const questions = engine.texts().questions;
const answers = answersFor(questions, parseAnswers(given.join('\n')));
const keys = questions.map(({ key }) => key);
const checked = engine.checkForm({ ...Object.fromEntries(keys.map((key, i) => [key, answers[i]])), date: '' }, new Date());
if (checked.firstRefused !== '') throw new Error(`${checked.firstRefused}: ${checked.fields[checked.firstRefused].refusal}`);
const times = [];
for (let run = 0; run < 2; ++run) {
  const start = process.hrtime.bigint();
  const plan = engine.makePlan();
  times.push(process.hrtime.bigint() - start);
  if (!plan.made) throw new Error('no plan');
  if (process.env.PLAN_OUT && run === 0) await writeFile(process.env.PLAN_OUT, plan.parts);
}
console.log(times.join(' '));
