// The page's engine on every golden case: the answers typed one to a field, in the order the
// console reads them; the questions and refusals must be the console's lines, the plan the
// case's table.txt byte for byte, the warnings its standard error, and every time and count
// of its calendar the line of table.txt it stands for. Then a plan too large.
// Then plans whose pace changes: each part's file against the console's for the part's answers
// as the page shows them.
// Usage: node page_engine_test.mjs ENGINE.wasm GOLDEN_DIR TAPER WORK_DIR
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdir, readFile, readdir, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { Engine } from '../engine.js';
import { formOf } from './form_driver.mjs';
import { answersFor, caseAnswers } from './answers.mjs';

const [enginePath, goldenDir, taper, workDir] = process.argv.slice(2);
const engine = await Engine.start(await WebAssembly.compile(await readFile(enginePath)));
const form = formOf(engine);
const questions = form.questions();
// The usual plan's answers with `over` put over it, a field each.
const fieldsFor = (over = {}) => answersFor(questions, over);
// Where question `key` stands in the form and in a part's answers.
const fieldIndex = (key) => form.keys.indexOf(key);
const answerIn = (answers, key) => answers[fieldIndex(key)];

// Replays a console session: each line's answers in turn; a refused one drops the rest of
// its line, as the console does.
function replay(answers) {
  form.fill([]);
  const count = form.questions().length;
  const transcript = [];
  let question = 0;
  const ask = () => {
    if (question === 1) transcript.push(form.startHeading());
    transcript.push(form.question(question));
  };
  ask();
  for (const line of answers.split('\n')) {
    for (const typed of line.split(/[ \t\r\v\f]+/).filter((word) => word !== '')) {
      if (question === count) break;
      const refusal = form.accept(question, typed);
      if (refusal !== null) {
        transcript.push(refusal);
        ask();
        break;
      }
      ++question;
      if (question < count) ask();
    }
  }
  return { transcript, answered: question === count };
}

const kWeekdays = ['понедельник', 'вторник', 'среду', 'четверг', 'пятницу', 'субботу', 'воскресенье'];
const kShortWeekdays = ['пн', 'вт', 'ср', 'чт', 'пт', 'сб', 'вс'];

// What table.txt says, line by line: each half's time and dose, each day's weekday and count,
// each week's count.
function fileEvents(bytes) {
  const events = { times: [], doses: [], days: [], weeks: [], firstDoses: [], nights: [] };
  let weekStarted = false;
  for (const line of new TextDecoder('windows-1251').decode(bytes).split('\r\n')) {
    let match;
    if ((match = /^(\d\d) : (\d\d) {2}\(V доза = ([\d.]+)\)$/.exec(line))) {
      events.times.push(`${match[1]}:${match[2]}`);
      events.nights.push(match[1] === '23' || Number(match[1]) < 7);
      if (!weekStarted) events.firstDoses.push(Number(match[3]));
      weekStarted = true;
    } else if ((match = /^\^ На эту \^ неделю надо (\d+) половинок/.exec(line))) {
      events.weeks.push(Number(match[1]));
    } else if ((match = /^\^ На (\S+) \^ надо (\d+) половинок$/.exec(line))) {
      events.days.push(`${kWeekdays.indexOf(match[1])} ${match[2]}`);
    } else if (line.startsWith('Темп снижения')) {
      weekStarted = false;
    }
  }
  return events;
}

// The same read from the calendar's rows. Days that were closed with no half (the start day,
// moved past midnight) show as days of the plan without a half, and have no count here.
function calendarEvents(rows) {
  const events = { times: [], days: [], weeks: [], firstDoses: [], nights: [] };
  for (const row of rows) {
    if (row.empty) {
      for (let i = 0; i < row.weeks; ++i) events.weeks.push(0);
      continue;
    }
    for (const day of row.days) {
      events.times.push(...day.times);
      events.nights.push(...day.night);
      if (day.night.length !== day.times.length) events.days.push(`night marks ${day.night} of ${day.times}`);
      if (day.halves > 0) events.days.push(`${kShortWeekdays.indexOf(day.name)} ${day.halves}`);
      if (day.halves !== day.times.length) events.days.push(`count ${day.halves} of ${day.times}`);
    }
    events.weeks.push(row.halves);
    // "суточная доза на первом приёме недели: 1.50 табл.": the number, named, with its unit.
    const dose = /^суточная доза на первом приёме недели: (\d+\.\d\d\d?) табл\.$/.exec(row.dose);
    events.firstDoses.push(dose === null ? `unnamed ${row.dose}` : Number(dose[1]));
  }
  return events;
}

function compareCalendar(name, bytes, rows) {
  const file = fileEvents(bytes);
  const calendar = calendarEvents(rows);
  const same = (what, got, want) => {
    if (got.join() !== want.join()) fail(name, `calendar ${what}\n  got:  ${got}\n  want: ${want}`);
  };
  same('times', calendar.times, file.times);
  same('night marks', calendar.nights, file.nights);
  // A plan cut short leaves its last day without a close, and one stopped by its days its
  // last week: the calendar counts them all the same.
  const closedDays = file.days.filter((day) => !day.endsWith(' 0'));
  same('days', calendar.days.slice(0, closedDays.length), closedDays);
  same('weeks', calendar.weeks.slice(0, file.weeks.length), file.weeks);
  if (calendar.days.length > closedDays.length + 1) fail(name, 'calendar days beyond the plan');
  if (calendar.weeks.length > file.weeks.length + 1) fail(name, 'calendar weeks beyond the plan');
  // The calendar shows two decimals of the dose that the file shows with six.
  same('doses', calendar.firstDoses.map((dose, i) => Math.abs(dose - file.firstDoses[i]) <= 0.005000001), calendar.firstDoses.map(() => true));
  same('weeks with a first dose', [calendar.firstDoses.length], [file.firstDoses.length]);
}

// What the engine writes as JSON, as web/types.js declares it, read from its JSDoc: every field
// the engine writes is declared there, of its kind, and every one not marked optional is there.
const declared = {};
{
  const types = await readFile(new URL('../types.js', import.meta.url), 'utf8');
  for (const name of ['Row', 'Day', 'PlanNow', 'PlanPart', 'PlanWhole', 'PageTexts', 'QuestionTexts', 'FormCheck', 'LinkRead']) {
    const block = new RegExp(`@typedef \\{object\\} ${name}\\n((?: \\* @property .*\\n)+)`).exec(types);
    if (block === null) throw new Error(`types.js declares no ${name}`);
    declared[name] = [...block[1].matchAll(/@property \{([^}]+)\} (\[?)(\w+)/g)]
      .map(([, type, optional, field]) => ({ type, field, optional: optional === '[' }));
  }
}
const kinds = { string: 'string', number: 'number', boolean: 'boolean', true: 'boolean', false: 'boolean' };
function shapeFaults(value, typeName, at) {
  const faults = [];
  const fields = declared[typeName];
  for (const key of Object.keys(value)) {
    if (!fields.some(({ field }) => field === key)) faults.push(`${at}.${key}: not declared in types.js`);
  }
  for (const { type, field, optional } of fields) {
    const got = value[field];
    if (got === undefined) {
      if (!optional) faults.push(`${at}.${field}: missing`);
      continue;
    }
    const element = type.endsWith('[]') ? type.slice(0, -2) : null;
    if (element !== null) {
      if (!Array.isArray(got)) faults.push(`${at}.${field}: not a list`);
      else if (declared[element]) got.forEach((item, i) => faults.push(...shapeFaults(item, element, `${at}.${field}[${i}]`)));
      else if (kinds[element] !== undefined && got.some((item) => typeof item !== kinds[element])) faults.push(`${at}.${field}: not ${type}`);
    } else if (kinds[type] !== undefined && typeof got !== kinds[type]) {
      faults.push(`${at}.${field}: ${typeof got}, declared ${type}`);
    }
  }
  return faults;
}
// A reply of the engine's held to its declaration.
const checkShape = (name, value, typeName) => {
  const faults = shapeFaults(value, typeName, typeName);
  if (faults.length > 0) fail(name, `not as types.js declares ${typeName}:\n  ${faults.slice(0, 5).join('\n  ')}`);
};
const checkRows = (name, rows) => {
  const faults = rows.flatMap((row, i) => shapeFaults(row, 'Row', `row ${i}`));
  if (faults.length > 0) fail(name, `calendar rows not as types.js declares them:\n  ${faults.slice(0, 5).join('\n  ')}`);
};

const linesOf = (text) => text.split(/\r?\n/).filter((line, i, all) => i < all.length - 1 || line);
let failures = 0;
const fail = (name, what) => {
  console.log(`FAIL ${name}: ${what}`);
  ++failures;
};

for (const name of (await readdir(goldenDir)).sort()) {
  const dir = join(goldenDir, name);
  const { transcript, answered } = replay(caseAnswers(dir, questions).typed);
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
  const rows = Array.from({ length: engine.calendarRows() }, (_, i) => engine.calendarRow(i));
  compareCalendar(name, want, rows);
  checkRows(name, rows);
  const nightNote = engine.calendarNotes(new Date()).nights;
  const nights = file => file.nights.filter(Boolean).length;
  const wantNote = fileEvents(want).times.length === 0 ? '' : nights(fileEvents(want)) === 0
    ? 'Ночью, с 23:00 до 07:00, половинок нет.'
    : `Ночью, с 23:00 до 07:00, — ${nights(fileEvents(want))} `;
  if (!nightNote.startsWith(wantNote) || (wantNote === '') !== (nightNote === '')) {
    fail(name, `night note ${nightNote}, want it to begin ${wantNote}`);
  }
  const stderrPath = join(dir, 'stderr.txt');
  const warnings = existsSync(stderrPath) ? linesOf(await readFile(stderrPath, 'utf8')) : [];
  const got = plan.facts.slice(1).map((line) => `taper: ${line}`);
  if (got.join('\n') !== warnings.join('\n')) fail(name, `warnings ${got} want ${warnings}`);
  if (!plan.facts[0].startsWith('План составлен (половинок: ')) fail(name, plan.facts[0]);
}
// Answers that look mistyped, warned of at their field once accepted: a dose above 12 tablets
// (halves less than an hour apart), a reduction at or above the dose; not at the edges.
{
  const kOften = 'внимание: при начальной дозе 15 табл. в сутки половинки идут чаще раза в час — каждые 48 минут';
  const allInAWeek = (reduction, dose) =>
    `внимание: снижение за неделю (${reduction} табл.) не меньше начальной суточной дозы (${dose} табл.), ` +
    'и доза дойдёт до нуля в первую же неделю; снижение — это на сколько таблеток суточная доза уменьшается за неделю, например 0.25';
  const cases = [
    { answers: fieldsFor({ dose: '15', days: '2' }), dose: kOften, reduction: null },
    { answers: fieldsFor({ cut: '25', days: '2' }), dose: null, reduction: allInAWeek('25', '2') },
    { answers: fieldsFor({ cut: '2', days: '2' }), dose: null, reduction: allInAWeek('2', '2') },
    { answers: fieldsFor({ dose: '15', cut: '25', days: '2' }), dose: kOften, reduction: allInAWeek('25', '15') },
    { answers: fieldsFor({ dose: '12', cut: '11.99', days: '2' }), dose: null, reduction: null },
    { answers: fieldsFor({ dose: '1,5', weekday: '', hour: '', min: '', cut: '0,25', days: '' }), dose: null, reduction: null }, // said before the rest
    { answers: fieldsFor({ dose: '15', weekday: '', hour: '', min: '', cut: '25', days: '' }), dose: kOften, reduction: allInAWeek('25', '15') },
    { answers: fieldsFor({ dose: 'x', weekday: '', hour: '', min: '', cut: '25', days: '' }), dose: null, reduction: null }, // no dose to hold it to
    { answers: fieldsFor({ dose: '0', cut: '25', days: '2' }), dose: null, reduction: null },
  ];
  for (const { answers, dose, reduction } of cases) {
    answers.forEach((typed, index) => form.accept(index, typed));
    const got = [form.answerWarning(0), form.answerWarning(4)];
    if (got[0] !== dose || got[1] !== reduction) {
      fail(`field warnings for ${answers}`, `got ${got.join(' | ')}`);
    }
    const others = [1, 2, 3, 5].map((index) => form.answerWarning(index));
    if (others.some((warning) => warning !== null)) fail(`field warnings for ${answers}`, `${others}`);
  }
}

// The minutes' limit comes from the hours in the form now, not from hours since refused.
{
  form.accept(fieldIndex('hour'), '35791394');
  const late = form.accept(fieldIndex('min'), '100');
  form.accept(fieldIndex('hour'), 'x');
  const after = form.accept(fieldIndex('min'), '100');
  if (late === null || after !== null) fail('minutes after a refused hour', `${late} / ${after}`);
}

// A plan larger than the page holds (512 MiB) is refused whole: 38 years of a half a minute.
{
  fieldsFor({ dose: '720', hour: '0', cut: '0', days: '14000' }).forEach((typed, index) => form.accept(index, typed));
  const plan = engine.makePlan();
  const refusal = 'План не составлен: он больше 512 МБ, в браузере такой файл не сохранить. Его составит программа taper.';
  if (plan.made || plan.refusal !== refusal || plan.parts.length !== 0) {
    fail('largest plan', `not refused as it should be: ${plan.refusal}`);
  }
  fieldsFor({ dose: '720', hour: '0', cut: '0', days: '1' }).forEach((typed, index) => form.accept(index, typed));
  if (!engine.makePlan().made) fail('largest plan', 'the engine was not usable after it');
}
// "До нуля": the days that run a plan to its end, the fewest that do; or why there are none.
{
  const endsAtZero = (over, days) => {
    fieldsFor({ ...over, days: String(days) }).forEach((typed, index) => form.accept(index, typed));
    form.setStartDate('');
    engine.makePlan();
    return engine.calendarNotes(new Date(2000, 0, 1)).end.startsWith('Доза дойдёт до нуля');
  };
  const cases = [
    [{}, null],
    [{ dose: '1,5', weekday: '7', hour: '23', min: '30', cut: '0,125' }, null],
    [{ dose: '0.3', weekday: '3', hour: '25', cut: '0.05' }, null], // the start day closed with none counts
    [{ cut: '0' }, 'Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля.'],
    [{ cut: '-1' }, 'Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля.'],
    [{ dose: '0' }, 'При начальной дозе 0 или меньше в плане нет ни одной половинки.'],
    [{ min: 'x' }, 'Сначала ответьте на вопросы о дозе, начале приёма и снижении.'],
    [{ dose: '720', hour: '0', cut: '0.001' },
      'План до нуля занял бы больше 512 МБ — в браузере такой не составить. Его можно составить в программе taper.'],
  ];
  for (const [over, refusal] of cases) {
    // The days' own answer plays no part.
    fieldsFor({ ...over, days: 'x' }).forEach((typed, index) => form.accept(index, typed));
    const found = form.daysToZero();
    const answers = JSON.stringify(over);
    if (found.refusal !== refusal) fail(`days to zero for ${answers}`, `refusal ${found.refusal}`);
    if (refusal !== null) continue;
    if (!endsAtZero(over, found.days) || (found.days > 1 && endsAtZero(over, found.days - 1))) {
      fail(`days to zero for ${answers}`, `${found.days} are not the fewest that end the plan at zero`);
    }
  }
}

// A start date already past, said at its field: the plan began then, and its next half's dose.
{
  const at = (answers, date, now) => {
    answers.forEach((typed, index) => form.accept(index, typed));
    return form.startNote(date, now);
  };
  const began = 'Эта дата уже прошла: по плану приём начался 9 декабря 2026';
  const cases = [
    [fieldsFor({ dose: '1.5', weekday: '3', days: '90' }), '2026-12-16T10:00', `${began}; суточная доза на момент следующей половинки — 1.24 табл.`],
    [fieldsFor({ dose: '1.5', weekday: '3', days: '2' }), '2026-12-16T10:00', `${began}, и все половинки плана уже позади.`],
    [fieldsFor({ dose: '1.5', weekday: '3', cut: 'x', days: '90' }), '2026-12-16T10:00', `${began}.`], // not every answer given
    [fieldsFor({ dose: '1.5', weekday: '3', days: '90' }), '2026-12-09T23:00', null], // the same day
    [fieldsFor({ dose: '1.5', weekday: '3', days: '90' }), '2026-12-01T10:00', null], // a start to come
  ];
  for (const [answers, now, text] of cases) {
    const got = at(answers, '2026-12-09', new Date(now));
    if (got !== text) fail(`start note at ${now} for ${answers}`, `${got}`);
  }
}

// Plans whose pace changes, made as the page's worker makes them: each part's file is the
// console's for the part's answers as the page shows them; the half a part takes over at reads
// the same in the part before it, and the dose is never higher after a change.
{
  await rm(workDir, { recursive: true, force: true });
  await mkdir(workDir, { recursive: true });
  const consoleFile = async (answers, name) => {
    const dir = join(workDir, name);
    await mkdir(dir, { recursive: true });
    execFileSync(taper, { cwd: dir, input: answers.join('\n') + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
    return readFile(join(dir, 'table.txt'));
  };
  const joinedBytes = (blocks) => Buffer.concat(blocks.map((block) => Buffer.from(block)));
  const chain = (answers, date, changes) => {
    answers.forEach((typed, index) => form.accept(index, typed));
    form.setStartDate(date);
    if (!engine.makePlan().made) return { refusal: 'no plan' };
    for (const typed of changes) {
      // [moment, cut, days] as the form of tablets a week types it, or a change by its keys.
      const change = Array.isArray(typed) ? { change: typed[0], cut: typed[1], days: typed[2] } : typed;
      const refusal = engine.addChange(change);
      if (refusal !== null) return { refusal };
    }
    const files = Array.from({ length: engine.partCount() }, (_, part) => joinedBytes(engine.partBlocks(part)));
    const facts = engine.makeChain(new Date(2000, 0, 1));
    // Dated, with its changes on their days: the rows the golden cases (with no date) lack.
    checkRows(`chain from ${date}`, Array.from({ length: engine.calendarRows() }, (_, i) => engine.calendarRow(i)));
    return { refusal: null, parts: engine.planWhole(new Date()).parts, files, facts };
  };
  // The halves of a part's table.txt on the chain's clock (minutes from midnight of its start
  // date), from the half it takes over at to the next part's: each day's weekday read from its
  // close and each week from its rate line.
  const dayMs = 24 * 3600 * 1000;
  const chainHalves = (parts, files, date) => {
    const [year, month, day] = date.split('-').map(Number);
    const chainStart = Date.UTC(year, month - 1, day);
    const starts = parts.map((part) => {
      const [y, m, d] = part.date.split('-').map(Number);
      return ((Date.UTC(y, m - 1, d) - chainStart) / dayMs) * 1440 + Number(answerIn(part.answers, 'hour')) * 60 + Number(answerIn(part.answers, 'min'));
    });
    const halves = [];
    parts.forEach((part, index) => {
      const [y, m, d] = part.date.split('-').map(Number);
      const startDay = (Date.UTC(y, m - 1, d) - chainStart) / dayMs;
      const weekday = Number(answerIn(part.answers, 'weekday')) - 1;
      let week = -1;
      let pending = [];
      for (const line of new TextDecoder('windows-1251').decode(files[index]).split('\r\n')) {
        let match;
        if (line.startsWith('Темп снижения')) ++week;
        else if ((match = /^(\d\d) : (\d\d) {2}\(V доза = ([\d.]+)\)$/.exec(line))) pending.push([Number(match[1]) * 60 + Number(match[2]), Number(match[3])]);
        else if ((match = /^\^ На (\S+) \^ надо/.exec(line))) {
          const inPart = week * 7 + kWeekdays.indexOf(match[1]) - weekday;
          for (const [minute, dose] of pending) {
            const clock = (startDay + inPart) * 1440 + minute;
            if (clock >= (index === 0 ? -Infinity : starts[index]) && (index + 1 === parts.length || clock < starts[index + 1])) {
              halves.push({ clock, dose, part: index + 1 });
            }
          }
          pending = [];
        }
      }
    });
    return { halves, chainStart };
  };
  // Where a chain stands at twenty moments from before its start to after its end, and at each
  // change's minute and the one after: the dose at the next half and the part in force are the
  // chain's own, read from its parts' files, never the first part's where a later one runs.
  const standing = (name, made, date) => {
    const { halves, chainStart } = chainHalves(made.parts, made.files, date);
    const last = halves[halves.length - 1].clock;
    const moments = Array.from({ length: 20 }, (_, i) => -720 + Math.round((i * (last + 2880)) / 19));
    for (const part of made.parts.slice(1)) {
      const start = halves.find((half) => half.part === made.parts.indexOf(part) + 1).clock;
      moments.push(start, start + 1);
    }
    for (const moment of moments) {
      const utc = new Date(chainStart + moment * 60_000);
      const now = new Date(utc.getUTCFullYear(), utc.getUTCMonth(), utc.getUTCDate(), utc.getUTCHours(), utc.getUTCMinutes());
      const got = engine.planNow(now);
      const next = halves.find((half) => half.clock >= moment);
      const where = `chain ${name} now at minute ${moment}`;
      if (next === undefined) {
        if (!got.over || got.doseValue !== '' || got.part !== made.parts.length) fail(where, `not over: ${JSON.stringify(got)}`);
        continue;
      }
      // The file's dose has six decimals, the page's two or three, each rounded from the same.
      const shown = Number(got.doseValue);
      if (got.over || got.part !== next.part || !(Math.abs(shown - next.dose) <= (next.dose < 0.1 ? 0.0005 : 0.005) + 1e-6)) {
        fail(where, `${JSON.stringify(got)}, but the next half is part ${next.part}'s at ${next.clock}, ${next.dose}`);
      }
      if (got.dose !== `Суточная доза на момент следующей половинки — ${got.doseValue} табл.`) fail(where, got.dose);
      if (!got.pace.startsWith('Темп: ') || !got.next.startsWith('Следующая половинка — ')) fail(where, `${got.pace} / ${got.next}`);
      if (got.begun !== next.clock > halves[0].clock) fail(where, `begun: ${got.begun}`);
    }
  };
  // 1.5 tablets from Monday 14 December 2026, 08:00, a quarter less a week, for 60 days.
  const first = fieldsFor({ dose: '1.5', days: '60' });
  const chains = [
    ['one change, slower', first, [['2026-12-28T09:00', '0,125', '90']]],
    ['two changes', first, [['2026-12-24T12:00', '0.125', '30'], ['2027-01-13T00:00', '0.5', '40']]],
    ['a hold, then faster', first, [['2026-12-28T08:00', '0', '20'], ['2027-01-11T08:00', '0.5', '60']]],
    ['at a night half', fieldsFor({ dose: '1', hour: '23', min: '30', cut: '0.125', days: '30' }), [['2026-12-21T20:00', '0.25', '30']]],
    ['on a half\'s minute', fieldsFor(), [['2026-12-14T14:00', '0.5', '5']]],
    ['in a week without a half', fieldsFor({ dose: '0.01', hour: '0', cut: '0.001', days: '6' }), [['2026-12-30T00:00', '0', '3']]],
  ];
  for (const [name, answers, changes] of chains) {
    const made = chain(answers, '2026-12-14', changes);
    if (made.refusal !== null) {
      fail(`chain ${name}`, made.refusal);
      continue;
    }
    if (made.parts.length !== changes.length + 1) fail(`chain ${name}`, `${made.parts.length} parts`);
    standing(name, made, '2026-12-14');
    checkShape(`chain ${name}`, engine.planWhole(new Date()), 'PlanWhole');
    checkShape(`chain ${name}`, engine.planNow(new Date(2026, 11, 20, 12, 0)), 'PlanNow');
    checkShape(`chain ${name}`, engine.planNow(new Date(2030, 0, 1, 0, 0)), 'PlanNow');
    if (!made.facts[0].startsWith(`План составлен (частей: ${changes.length + 1}, `)) fail(`chain ${name}`, made.facts[0]);
    for (const [index, part] of made.parts.entries()) {
      const want = await consoleFile(part.answers, `${name}-${index + 1}`);
      if (!want.equals(made.files[index])) fail(`chain ${name}, part ${index + 1}`, `not the console's for ${part.answers}`);
      if (index === 0) continue;
      const before = made.parts[index - 1];
      if (Number(answerIn(part.answers, 'dose')) > Number(answerIn(before.answers, 'dose'))) fail(`chain ${name}, part ${index + 1}`, 'a higher dose');
      // The first half's line, as the part before it has it too, at the same minute of its day.
      const firstLine = new TextDecoder('windows-1251').decode(made.files[index]).split('\r\n')[3];
      const lines = new TextDecoder('windows-1251').decode(made.files[index - 1]).split('\r\n');
      const clock = `${answerIn(part.answers, 'hour').padStart(2, '0')} : ${answerIn(part.answers, 'min').padStart(2, '0')}`;
      if (!firstLine.startsWith(clock) || !lines.includes(firstLine)) {
        fail(`chain ${name}, part ${index + 1}`, `its first half "${firstLine}" not the part before's`);
      }
    }
  }
  // A cut by a share of the dose: each period's part the console's for its answers, falling by
  // its share of the dose at its first half over its weeks; the next period's dose the one at
  // the first half at the weeks' end, to that part's printed digits; the dose never rising; the
  // last part at the last period's pace, to zero. A change held for weeks: calendar days.
  const shares = [
    ['10 % every 4 weeks from 1.5 to a quarter', fieldsFor({ dose: '1.5', cut: '0', days: '30' }), '10', '4', '0.25'],
    ['5 % every 2 weeks', fieldsFor({ weekday: '4', hour: '21', cut: '0', days: '30' }), '5', '2', '0,5'],
    ['50 % every week', fieldsFor({ dose: '4', cut: '0', days: '30' }), '50', '1', '0.25'],
  ];
  for (const [name, answers, pct, every, floor] of shares) {
    const made = chain(answers, '2026-12-14', [{ change: '2026-12-21T07:00', pct, every, floor }]);
    if (made.refusal !== null) {
      fail(`share ${name}`, made.refusal);
      continue;
    }
    const periods = made.parts.slice(1);
    if (periods.length < 3) fail(`share ${name}`, `${made.parts.length} parts`);
    if (!made.facts[0].includes('доза дойдёт до нуля')) fail(`share ${name}`, made.facts[0]);
    standing(`share ${name}`, made, '2026-12-14');
    const doses = [];
    for (const [index, part] of made.parts.entries()) {
      const want = await consoleFile(part.answers, `share-${name}-${index + 1}`);
      if (!want.equals(made.files[index])) fail(`share ${name}, part ${index + 1}`, `not the console's for ${part.answers}`);
      doses.push(Number(answerIn(part.answers, 'dose')));
    }
    const share = Number(pct) / 100;
    const least = Number(floor.replace(',', '.'));
    for (const [index, part] of periods.entries()) {
      const [dose, , hour, minute, cut] = part.answers.map(Number);
      const where = `share ${name}, period ${index + 1}`;
      if (index > 0 && dose > doses[index]) fail(where, 'a higher dose');
      if (index + 1 === periods.length) {
        if (dose > least || cut !== Number(answerIn(periods[index - 1].answers, 'cut'))) fail(where, `the last: ${part.answers}`);
        continue;
      }
      if (!(dose > least) || Math.abs(cut - (dose * share) / Number(every)) > cut * 1e-12) fail(where, `${part.answers}`);
      // The next period's dose: this part's at its first half at the weeks' end, as printed.
      const { halves } = chainHalves([part], [made.files[index + 1]], part.date);
      const end = hour * 60 + minute + Number(every) * 7 * 1440;
      const at = halves.find((half) => half.clock >= end);
      const next = Number(answerIn(periods[index + 1].answers, 'dose'));
      if (at === undefined || at.dose !== Number(next.toFixed(6))) fail(where, `next ${next}, at the weeks' end ${JSON.stringify(at)}`);
    }
  }
  {
    // A hold of 2 weeks at 0.3 tablets (a half every 40 hours): 14 calendar days, not 14 with a half.
    const made = chain(fieldsFor({ dose: '0.3', cut: '0', days: '30' }), '2026-12-14', [{ change: '2026-12-21T00:00', cut: '0', weeks: '2' }]);
    const { halves } = chainHalves(made.parts ?? [], made.files ?? [], '2026-12-14');
    const held = halves.filter((half) => half.part === 2);
    const span = held.length > 0 ? held[held.length - 1].clock - held[0].clock : -1;
    if (made.refusal !== null || !(span < 14 * 1440 && span >= 14 * 1440 - 2400)) fail('a hold of 2 weeks', `${made.refusal} ${span}`);
  }
  // A half taken at another time: every later half moved by as many minutes (give or take one),
  // the doses the same, read from the parts' files; past the next half, refused.
  const isoOf = (chainStart, clock) => new Date(chainStart + clock * 60_000).toISOString().slice(0, 16);
  for (const [name, answers, index, minutes] of [
    ['40 minutes late', first, 30, 40],
    ['3 hours late, at night', fieldsFor({ dose: '1', hour: '22', cut: '0.125', days: '60' }), 21, 180],
    ['early', first, 30, -30],
  ]) {
    const plain = chain(answers, '2026-12-14', []);
    const { halves: old, chainStart } = chainHalves(plain.parts, plain.files, '2026-12-14');
    const half = old[index];
    const made = chain(answers, '2026-12-14', [{ half: isoOf(chainStart, half.clock), taken: isoOf(chainStart, half.clock + minutes) }]);
    if (made.refusal !== null) {
      fail(`taken ${name}`, made.refusal);
      continue;
    }
    for (const [part, file] of made.files.entries()) {
      if (!(await consoleFile(made.parts[part].answers, `taken-${name}-${part + 1}`)).equals(file)) fail(`taken ${name}, part ${part + 1}`, 'not the console\'s');
    }
    // The half's own part is cut at its own time, before the minute it was taken: its file, the
    // console's, runs on past it.
    const moved = chainHalves(made.parts, made.files, '2026-12-14').halves
      .filter((one) => !(one.part === 1 && one.clock >= half.clock));
    const wrong = old.findIndex((was, i) => moved[i] === undefined || moved[i].dose !== was.dose ||
      (i < index ? moved[i].clock !== was.clock : i === index ? moved[i].clock !== was.clock + minutes
        : Math.abs(moved[i].clock - was.clock - minutes) > 1));
    if (wrong >= 0 || moved.length !== old.length) fail(`taken ${name}`, `half ${wrong}: ${JSON.stringify(old[wrong])} / ${JSON.stringify(moved[wrong])}`);
  }
  {
    const plain = chain(first, '2026-12-14', []);
    const { halves, chainStart } = chainHalves(plain.parts, plain.files, '2026-12-14');
    const made = chain(first, '2026-12-14', [{ half: isoOf(chainStart, halves[30].clock), taken: isoOf(chainStart, halves[31].clock + 5) }]);
    if (!`${made.refusal}`.startsWith('Изменение темпа 1, время: это уже время следующей половинки (')) fail('taken past the next half', `${made.refusal}`);
  }
  for (const [change, refusal] of [
    [{ pct: '60', every: '4', floor: '0.25' }, 'Изменение темпа 1, процент: нужно число от 1 до 50, например 10.'],
    [{ pct: '0,5', every: '4', floor: '0.25' }, 'Изменение темпа 1, процент: нужно число от 1 до 50, например 10.'],
    [{ pct: '10', every: '13', floor: '0.25' }, 'Изменение темпа 1, недели: нужно целое число от 1 до 12, например 4.'],
    [{ pct: '10', every: '4', floor: '5' }, 'Изменение темпа 1, порог: суточная доза на момент изменения (1.24 табл.) уже равна этому порогу или меньше его: укажите порог меньше или выберите снижение в таблетках.'],
    [{ cut: '0', weeks: '0' }, 'Изменение темпа 1, недели: нужно целое число от 1 до 52, например 2.'],
  ]) {
    const made = chain(first, '2026-12-14', [{ change: '2026-12-21T07:00', ...change }]);
    if (made.refusal !== refusal) fail(`share refused ${JSON.stringify(change)}`, `${made.refusal}`);
  }
  // The live events of a changed plan after the change are named apart from the unchanged
  // plan's: a phone would keep an old event under the same name, at its old time. (The old ones
  // are in the file cancelled: reminders_test.mjs reads them with the parser.)
  const live = (file) => file.split('BEGIN:VEVENT').slice(1)
    .filter((event) => !event.includes('STATUS:CANCELLED') && /DTSTART:(.*)\r/.exec(event)[1] >= '20261228T0900')
    .map((event) => /UID:(.*)\r/.exec(event)[1]);
  const when = new Date(2026, 11, 1, 12, 0);
  chain(first, '2026-12-14', []);
  const plain = live(engine.reminders('2026-12-28', '2', when).file ?? '');
  chain(first, '2026-12-14', [['2026-12-28T09:00', '0,125', '90']]);
  const changed = live(engine.reminders('2026-12-28', '2', when).file ?? '');
  if (plain.length === 0 || changed.length === 0 || changed.some((uid) => plain.includes(uid))) {
    fail('chain reminders', `${plain.slice(0, 2)} / ${changed.slice(0, 2)}`);
  }
  // "До нуля" beside a change's days: the fewest days from the half it takes over at that end the
  // part, and so the plan, at zero; none for a hold.
  for (const [moment, cut] of [['2026-12-28T09:00', '0,125'], ['2027-01-05T20:00', '0.5'], ['2026-12-21T08:00', '1']]) {
    chain(first, '2026-12-14', []);
    const { days, refusal } = engine.changeToZero({ change: moment, cut });
    const endsAtZero = (count) => chain(first, '2026-12-14', [[moment, cut, String(count)]]).refusal === null &&
      engine.calendarNotes(new Date(2000, 0, 1)).end.startsWith('Доза дойдёт до нуля');
    if (days === 0 || !endsAtZero(days) || (days > 1 && endsAtZero(days - 1))) {
      fail(`change to zero ${moment} ${cut}`, `${days} ${refusal}`);
    }
  }
  chain(first, '2026-12-14', []);
  const hold = engine.changeToZero({ change: '2026-12-28T09:00', cut: '0' });
  if (hold.days !== 0 || hold.refusal !== 'Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля.') {
    fail('change to zero for a hold', JSON.stringify(hold));
  }
  // A change that cannot be: said which and why, and no plan.
  const refused = [
    [[['2026-12-14T07:00', '0.125', '30']], 'Изменение темпа 1: время изменения должно быть позже первой половинки плана.'],
    [[['2027-03-01T08:00', '0.125', '30']], 'Изменение темпа 1: начиная с этого времени в плане нет ни одной половинки.'],
    [[['2026-12-28T08:00', '0.125', '90'], ['2026-12-20T08:00', '0.5', '30']],
      'Изменение темпа 2: время изменения должно быть позже первой половинки после предыдущего изменения.'],
    [[['2026-12-28T08:00', '0.1x', '90']], 'Изменение темпа 1, снижение: только число, без слов, например 1.5.'],
    [[['2026-12-28T08:00', '0.125', '']], 'Изменение темпа 1, дни: нужно целое число, например 3.'],
    [[['2026-12-28', '0.125', '30']], 'Изменение темпа 1: нужны и дата, и время, когда меняется темп.'],
    [[['2026-02-30T08:00', '0.125', '30']], 'Изменение темпа 1: такой даты или времени не существует, проверьте их.'],
    [[['2026-12-28T24:00', '0.125', '30']], 'Изменение темпа 1: такой даты или времени не существует, проверьте их.'],
  ];
  for (const [changes, refusal] of refused) {
    const made = chain(first, '2026-12-14', changes);
    if (made.refusal !== refusal) fail(`chain refused ${JSON.stringify(changes)}`, `${made.refusal}`);
  }
  // Without a date, no change at all.
  const undated = chain(first, '', [['2026-12-28T08:00', '0.125', '30']]);
  if (undated.refusal !== 'Изменить темп можно, только если план составлен и в нём указана дата начала.') {
    fail('chain without a date', `${undated.refusal}`);
  }
}

// Links as people saved them at each stage of the address: each opens the plan it opened
// then, the same bytes in every part (saved_links.txt: the link, its parts and their digest).
// A link saved before a question was added lacks it; the question's default stands for it.
{
  const text = await readFile(new URL('./saved_links.txt', import.meta.url), 'utf8');
  for (const line of text.split('\n').filter((l) => l !== '' && !l.startsWith('#'))) {
    const [link, partsText, digest] = line.split(' ');
    const read = engine.readLink(link);
    if (!read.make) {
      fail(`saved link ${link}`, `not opened: ${read.status}`);
      continue;
    }
    form.fill(questions.map(({ key }) => read.fields[key]), read.fields['start-date']);
    const refusals = [engine.makePlan().made ? null : 'no plan', ...read.changes.map((change) => engine.addChange(change))];
    if (refusals.some((refusal) => refusal !== null)) {
      fail(`saved link ${link}`, `refused: ${refusals.join(' | ')}`);
      continue;
    }
    const hash = createHash('sha256');
    for (let part = 0; part < engine.partCount(); ++part) {
      for (const block of engine.partBlocks(part)) hash.update(Buffer.from(block));
    }
    const got = `${engine.partCount()} ${hash.digest('hex').slice(0, 16)}`;
    if (got !== `${partsText} ${digest}`) fail(`saved link ${link}`, `another plan: ${got}, saved ${partsText} ${digest}`);
  }
}

// Chains longer than the page's calendar keeps (8 Mi halves): their facts are the parts' own,
// as the console counts them for each part, and the page says why it shows no calendar.
{
  const withheld = 'Календарь не показан: в этом плане больше половинок, чем помещается на странице (предел — ' +
    '8\u00a0388\u00a0608). Поэтому нет и раздела «Сейчас», кнопок печати и напоминаний; весь план — в файлах ' +
    'table.txt, по одному на каждую часть плана.';
  const cases = [
    ['dose=720&date=2026-01-05&hour=8&min=0&cut=0&days=3&change1=2026-01-06T08:00&cut1=0&days1=6000',
      'План составлен (частей: 2, дней в плане: 6001, половинок: 8640960, дней с приёмом: 6001); в последней ' +
      'части рассчитаны все заданные дни (6000).'],
    // The console, for the second part alone: 9072005 halves on 12597 days, the last on its 12599th.
    ['dose=720&date=2026-01-05&hour=8&min=0&cut=0&days=3&change1=2026-01-06T08:00&cut1=0.4&days1=1000000',
      'План составлен (частей: 2, дней в плане: 12600, половинок: 9073445, дней с приёмом: 12598); доза ' +
      'дойдёт до нуля: последняя половинка — на 12600-й день.'],
  ];
  for (const [link, facts] of cases) {
    const read = engine.readLink(link);
    form.fill(questions.map(({ key }) => read.fields[key]), read.fields['start-date']);
    engine.makePlan();
    read.changes.forEach((change) => engine.addChange(change));
    const [said] = engine.makeChain(new Date(2026, 0, 10));
    if (said !== facts) fail(`largest chain ${link.slice(-30)}`, `facts ${said}`);
    const notes = engine.calendarNotes(new Date(2026, 0, 10));
    if (engine.calendarRows() !== -1 || notes.withheld !== withheld) {
      fail(`largest chain ${link.slice(-30)}`, `calendar ${engine.calendarRows()}: ${notes.withheld}`);
    }
  }
}

// The form's replies, as types.js declares them: its texts, a check, links read.
{
  checkShape('texts', engine.texts(), 'PageTexts');
  checkShape('a check', form.fill(fieldsFor({ dose: '1,5', weekday: '', min: 'x', days: '30' }), '2026-12-14'), 'FormCheck');
  for (const link of ['dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&days1=3',
    'dose=2&weekday=1&hour=8', 'x=1', 'dose=1%0A5&weekday=1&hour=8&min=0&cut=0.25&days=3', '1'.repeat(20000)]) {
    checkShape(`link ${link.slice(0, 40)}`, engine.readLink(link), 'LinkRead');
  }
}

// Every sentence the page's script shows is one of the engine's, by name, and every one of the
// engine's is shown somewhere: the script composes none of its own.
{
  const pageDir = new URL('../page/', import.meta.url);
  const used = new Set();
  for (const file of await readdir(pageDir)) {
    const script = await readFile(new URL(file, pageDir), 'utf8');
    // The names in each said(...)'s first argument: one, or one of a choice.
    for (let at = script.indexOf('said('); at >= 0; at = script.indexOf('said(', at + 1)) {
      if (/\w/.test(script[at - 1] ?? '')) continue;
      let depth = 0;
      let end = at + 4;
      for (; end < script.length; ++end) {
        if (script[end] === '(') ++depth;
        else if (script[end] === ')' && --depth === 0) break;
        else if (depth === 1 && (script[end] === '{' || (script[end] === ',' && !/\?|:/.test(script.slice(at, end).split('\n').pop())))) break;
      }
      for (const [, name] of script.slice(at, end).matchAll(/'(\w+)'/g)) used.add(name);
    }
    // Cyrillic outside comments is a sentence of the script's own.
    const own = script.split('\n').filter((line) => /[\u0400-\u04FF]/.test(line.replace(/\/\/.*$/, '')));
    if (own.length > 0) fail(`sentences of ${file}`, `not the engine's: ${own.map((line) => line.trim()).join(' | ')}`);
  }
  const known = Object.keys(engine.texts().sentences);
  const unknown = [...used].filter((name) => !known.includes(name));
  const unused = known.filter((name) => !used.has(name));
  if (unknown.length > 0 || unused.length > 0) fail('the page\'s sentences', `not the engine's: ${unknown}; never shown: ${unused}`);
}

// The questions' names, which the page's fields and bookmarked addresses carry.
{
  const keys = form.questions().map((question) => question.key).join(' ');
  if (keys !== 'dose weekday hour min cut days') fail('question keys', keys);
}
console.log(failures === 0 ? 'all golden cases agree' : `${failures} failed`);
process.exitCode = failures === 0 ? 0 : 1;
