// Reminders from the page's engine, read by a real iCalendar parser: for each case a plan
// with a start date, its table.txt and two files of reminders, the second from where the
// first ended; reminders_check.py holds them against the halves that table.txt gives.
// Usage: node reminders_test.mjs ENGINE.wasm WORK_DIR PYTHON CHECK.py
import { readFile, mkdir, writeFile, rm } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Engine } from '../web/engine.js';

const [enginePath, workDir, python, check] = process.argv.slice(2);
const engine = await Engine.start(await WebAssembly.compile(await readFile(enginePath)));
const now = new Date(Date.UTC(2026, 11, 14, 5, 43, 9));

const cases = [
  // name, the six answers, the start date, the first file's first day, weeks per file
  ['new-year', ['2', '4', '22', '0', '0.25', '60'], '2026-12-31', '2026-12-31', 2],
  ['past-midnight-month-end', ['1', '7', '25', '0', '0.5', '20'], '2027-02-28', '2027-02-28', 1],
  ['gaps-over-a-day', ['0.3', '3', '6', '0', '0', '30'], '2026-12-16', '2027-01-05', 3],
  ['to-the-end', ['1.5', '1', '8', '30', '0.7', '100'], '2026-12-14', '2026-12-21', 8],
];

await rm(workDir, { recursive: true, force: true });
let failures = 0;
for (const [name, answers, startDate, from, weeks] of cases) {
  const dir = join(workDir, name);
  await mkdir(dir, { recursive: true });
  answers.forEach((typed, index) => {
    const refusal = engine.accept(index, typed);
    if (refusal !== null) throw new Error(`${name}: answer ${typed} refused: ${refusal}`);
  });
  const dated = engine.setStartDate(startDate);
  if (dated !== null) throw new Error(`${name}: ${dated}`);
  const plan = engine.makePlan();
  await writeFile(join(dir, 'table.txt'), Buffer.concat(plan.parts));
  const first = engine.reminders(from, weeks, now);
  if (first.refusal) throw new Error(`${name}: ${first.refusal}`);
  await writeFile(join(dir, 'part1.ics'), first.file);
  const files = ['part1.ics'];
  if (first.next !== '') {
    const second = engine.reminders(first.next, weeks, now);
    if (second.refusal) throw new Error(`${name}: ${second.refusal}`);
    await writeFile(join(dir, 'part2.ics'), second.file);
    files.push('part2.ics');
  }
  try {
    execFileSync(python, [check, dir, startDate, from, String(weeks), ...files], { stdio: 'inherit' });
  } catch {
    ++failures;
  }
}
// A day outside the plan, too many weeks, and a plan without a date are refused, with the reason.
{
  ['2', '1', '8', '0', '0.25', '10'].forEach((typed, index) => engine.accept(index, typed));
  engine.setStartDate('2026-12-14');
  engine.makePlan();
  const refusals = [
    engine.reminders('2026-12-24', 2, now).refusal,
    engine.reminders('2026-12-14', 9, now).refusal,
    engine.setStartDate('2026-12-15'), // a Tuesday, for a plan that starts on a Monday
  ];
  engine.setStartDate('');
  engine.makePlan();
  refusals.push(engine.reminders('2026-12-14', 2, now).refusal);
  // A weekday answered anew after the date was set: the next plan has no date.
  engine.setStartDate('2026-12-14');
  ['2', '2', '8', '0', '0.25', '10'].forEach((typed, index) => engine.accept(index, typed));
  if (!engine.makePlan().made) refusals.push('no plan made');
  refusals.push(engine.reminders('2026-12-14', 2, now).refusal);
  const want = [
    'Нужен день из плана: с 14 по 23 декабря 2026.',
    'Нужно число недель от 1 до 8.',
    'День недели не совпадает с датой.',
    'Нужна дата начала плана.',
    'Нужна дата начала плана.',
  ];
  if (refusals.join('\n') !== want.join('\n')) {
    console.log(`FAIL refusals\n  got:  ${refusals.join(' | ')}\n  want: ${want.join(' | ')}`);
    ++failures;
  }
}
console.log(failures === 0 ? 'the reminders agree with every plan' : `${failures} failed`);
process.exitCode = failures === 0 ? 0 : 1;
