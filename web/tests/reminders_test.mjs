// Reminders from the page's engine, read by a real iCalendar parser: for each case a plan
// with a start date, its table.txt and two files of reminders, the second from where the
// first ended; reminders_check.py holds them against the halves that table.txt gives.
// Usage: node reminders_test.mjs ENGINE.wasm WORK_DIR PYTHON CHECK.py
import { readFile, mkdir, writeFile, rm } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Engine } from '../engine.js';
import { formOf } from './form_driver.mjs';
import { answersFor } from './answers.mjs';

const [enginePath, workDir, python, check] = process.argv.slice(2);
const engine = await Engine.start(await WebAssembly.compile(await readFile(enginePath)));
const form = formOf(engine);
// The usual plan's answers with `over` put over it, a field each.
const fieldsFor = (over = {}) => answersFor(form.questions(), over);
// Before every plan here begins, in any time zone: no half is past when a file is made.
const now = new Date(Date.UTC(2026, 11, 13, 5, 43, 9));

const cases = [
  // name, the six answers, the start date, the first file's first day, weeks per file, files
  // (each from the day the one before offers; Infinity: to the plan's end)
  ['new-year', fieldsFor({ weekday: '4', hour: '22', days: '60' }), '2026-12-31', '2026-12-31', 2, 2],
  ['past-midnight-month-end', fieldsFor({ dose: '1', weekday: '7', hour: '25', cut: '0.5', days: '20' }), '2027-02-28', '2027-02-28', 1, 2],
  ['gaps-over-a-day', fieldsFor({ dose: '0.3', weekday: '3', hour: '6', cut: '0', days: '30' }), '2026-12-16', '2027-01-05', 3, 2],
  ['to-the-end', fieldsFor({ dose: '1.5', min: '30', cut: '0.7', days: '100' }), '2026-12-14', '2026-12-21', 8, 2],
  // A half every 50 days: an 8-week file holds one, and the next begins at the next half.
  ['sparse-to-the-end', fieldsFor({ dose: '0.01', cut: '0', days: '10' }), '2026-12-14', '2026-12-14', 8, Infinity],
  ['weeks-apart-one-week-files', fieldsFor({ dose: '0.05', cut: '0', days: '12' }), '2026-12-14', '2026-12-14', 1, Infinity],
];

await rm(workDir, { recursive: true, force: true });
let failures = 0;
for (const [name, answers, startDate, from, weeks, count] of cases) {
  const dir = join(workDir, name);
  await mkdir(dir, { recursive: true });
  answers.forEach((typed, index) => {
    const refusal = form.accept(index, typed);
    if (refusal !== null) throw new Error(`${name}: answer ${typed} refused: ${refusal}`);
  });
  const dated = form.setStartDate(startDate);
  if (dated !== null) throw new Error(`${name}: ${dated}`);
  const plan = engine.makePlan();
  await writeFile(join(dir, 'table.txt'), Buffer.concat(plan.parts));
  const files = []; // each "name@first day"
  for (let day = from; day !== '' && files.length < count;) {
    if (files.length > 60) throw new Error(`${name}: the files never reach the plan's end`);
    const made = engine.reminders(day, weeks, now);
    if (made.refusal) throw new Error(`${name}: from ${day}: ${made.refusal}`);
    const file = `part${files.length + 1}.ics`;
    await writeFile(join(dir, file), made.file);
    files.push(`${file}@${day}`);
    day = made.next;
  }
  try {
    execFileSync(python, [check, dir, startDate, String(weeks), ...files], { stdio: 'inherit' });
  } catch {
    ++failures;
  }
}
// A day outside the plan, too many weeks, and a plan without a date are refused, with the reason.
{
  fieldsFor({ days: '10' }).forEach((typed, index) => form.accept(index, typed));
  form.setStartDate('2026-12-14');
  engine.makePlan();
  const refusals = [
    engine.reminders('2026-12-24', 2, now).refusal,
    engine.reminders('2026-12-14', 9, now).refusal,
    // A Tuesday, for a plan answered to start on a Monday: the date's weekday is the answer.
    form.setStartDate('2026-12-15') ?? 'taken',
  ];
  form.setStartDate('');
  engine.makePlan();
  refusals.push(engine.reminders('2026-12-14', 2, now).refusal);
  // A weekday typed beside a date plays no part: the plan keeps the date's.
  form.setStartDate('2026-12-14');
  fieldsFor({ weekday: '2', days: '10' }).forEach((typed, index) => form.accept(index, typed));
  if (!engine.makePlan().made) refusals.push('no plan made');
  refusals.push(engine.reminders('2026-12-14', 2, now).refusal ?? 'made');
  // The weeks as typed in their field: one or two digits, blanks around them.
  fieldsFor({ days: '10' }).forEach((typed, index) => form.accept(index, typed));
  form.setStartDate('2026-12-14');
  engine.makePlan();
  for (const [typed, made] of [[' 2\t', true], ['02', true], ['1', true], ['8', true], ['', false],
    ['0', false], ['9', false], ['2 x', false], ['1.5', false], ['-1', false], ['002', false],
    ['２', false]]) {
    const got = engine.reminders('2026-12-14', typed, now);
    if ((got.refusal === undefined) !== made || (!made && !got.aboutWeeks)) {
      refusals.push(`weeks "${typed}": ${got.refusal ?? 'made'}`);
    }
  }
  if (form.reminderWeeksQuestion() !== 'На сколько недель (от 1 до 8)') {
    refusals.push(form.reminderWeeksQuestion());
  }
  form.setStartDate('');
  engine.makePlan();
  refusals.push(engine.reminders('2026-12-14', 2, now).refusal);
  const want = [
    'Нужен день из плана: с 14 по 23 декабря 2026.',
    'Нужно число недель от 1 до 8.',
    'taken',
    'Нужна дата начала плана.',
    'made',
    'Нужна дата начала плана.',
  ];
  if (refusals.join('\n') !== want.join('\n')) {
    console.log(`FAIL refusals\n  got:  ${refusals.join(' | ')}\n  want: ${want.join(' | ')}`);
    ++failures;
  }
}
// A plan too dense for any week's file is told so at once; a week's file too full, at its day.
{
  fieldsFor({ dose: '150', hour: '0', cut: '0', days: '30' }).forEach((typed, index) => form.accept(index, typed));
  form.setStartDate('2026-12-14');
  engine.makePlan();
  const got = [engine.remindersRefused(), engine.reminders('2026-12-14', 1, now).refusal];
  fieldsFor({ days: '10' }).forEach((typed, index) => form.accept(index, typed));
  form.setStartDate('2026-12-14');
  engine.makePlan();
  got.push(engine.remindersRefused());
  const want = [
    'Напоминания для этого плана не сделать: в любой его неделе больше 2000 половинок, а телефон может не принять больше 2000 напоминаний за раз.',
    'На неделю с этого дня приходится 2100 половинок, а телефон может не принять больше 2000 напоминаний за раз: выберите другой день.',
    null,
  ];
  if (JSON.stringify(got) !== JSON.stringify(want)) {
    console.log(`FAIL too many\n  got:  ${got.join(' | ')}\n  want: ${want.join(' | ')}`);
    ++failures;
  }
}
// The same answers for 10 and for 60 days: every event of the shorter plan's file has the name
// and the minute it has in the longer plan's, so a phone updates it instead of adding it again.
{
  const events = (days) => {
    fieldsFor({ days: String(days) }).forEach((typed, index) => form.accept(index, typed));
    form.setStartDate('2026-12-14');
    engine.makePlan();
    const { file } = engine.reminders('2026-12-14', 2, now);
    return [...file.matchAll(/^UID:(.*)\r\nDTSTAMP:.*\r\nDTSTART:(.*)\r$/gm)].map((m) => `${m[1]} ${m[2]}`);
  };
  const shorter = events(10);
  const longer = events(60);
  if (shorter.length < 30 || shorter.some((event, i) => event !== longer[i])) {
    console.log(`FAIL a longer plan renames its events: ${shorter[0]} / ${longer[0]}`);
    ++failures;
  }
}
// After a change of pace, the file for the same days holds the halves before the change as they
// were, the old plan's halves after it cancelled (same name and minute, a higher SEQUENCE), and
// the new part's under new names: read by the parser against the file before the change. Twice
// changed, the second change's file cancels the first part-and-change's events in turn.
{
  const file = (changes, name) => {
    fieldsFor({ dose: '1.5', days: '60' }).forEach((typed, index) => form.accept(index, typed));
    form.setStartDate('2026-12-14');
    engine.makePlan();
    for (const change of changes) {
      engine.addChange(Array.isArray(change) ? { change: change[0], cut: change[1], days: change[2] } : change);
    }
    if (changes.length > 0) engine.makeChain(new Date());
    const made = engine.reminders('2026-12-21', 2, now);
    const path = join(workDir, name);
    writeFileSync(path, made.file ?? '');
    return { path, summary: made.summary };
  };
  const before = file([], 'before-change.ics');
  const first = [['2026-12-24T12:00', '0,125', '60']];
  const once = file(first, 'changed-once.ics');
  const twice = file([...first, ['2026-12-29T00:00', '0', '20']], 'changed-twice.ics');
  // A half taken 40 minutes late moves the rest; a change within a cut by a share of the dose
  // takes its later periods out: their events cancelled by the names they had.
  file([], 'plain.ics');
  const { half } = engine.takenChoices(new Date(2026, 11, 22, 23, 0)).at(-1);
  const [day, clock] = half.split('T');
  const minutes = Number(clock.slice(0, 2)) * 60 + Number(clock.slice(3)) + 40;
  const taken = `${day}T${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
  const late = file([{ half, taken }], 'taken-late.ics');
  if (!/Половинка принята в/.test(JSON.stringify(engine.calendarRow(1)))) {
    console.log(`FAIL a half taken late, not in the calendar: ${half} ${taken}`);
    ++failures;
  }
  const share = [{ change: '2026-12-21T00:00', pct: '10', every: '1', floor: '0.25' }];
  const shared = file(share, 'share.ics');
  const cutShort = file([...share, ['2026-12-23T00:00', '0', '20']], 'share-changed.ics');
  for (const [older, newer] of [[before, once], [once, twice], [before, late], [shared, cutShort]]) {
    try {
      execFileSync(python, [check, '--moved', older.path, newer.path], { stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      console.log(`FAIL moved events, ${newer.path}: ${error.stdout}${error.stderr}`);
      ++failures;
    }
  }
  if (!/ В файле отменены напоминания прежнего плана \(всего: \d+\)\. Если вы уже добавляли их в телефон, а он их не убрал, удалите эти старые напоминания вручную\.$/.test(once.summary)) {
    console.log(`FAIL moved events said: ${once.summary}`);
    ++failures;
  }
}
console.log(failures === 0 ? 'the reminders agree with every plan' : `${failures} failed`);
process.exitCode = failures === 0 ? 0 : 1;
