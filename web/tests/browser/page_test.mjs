// taper.html in headless Chromium, opened from disk as a person opens it: answers typed with
// the keyboard, the plan saved and compared byte for byte with the console program's, a refused
// answer shown at its field, a plan of a hundred years, the page at phone and desktop widths,
// and not one request beyond the page itself.
// Usage: node page_test.mjs PAGE.html TAPER GOLDEN_DIR WORK_DIR   (TAPER_CHROMIUM: the browser)
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { checks, untilOutcome } from './checks.mjs';
import { pageFields, pageQuestions } from '../page_questions.mjs';
import { answersFor, caseAnswers } from '../answers.mjs';

const [pagePath, taper, goldenDir, workDir] = process.argv.slice(2).map((p) => resolve(p));
const pageUrl = pathToFileURL(pagePath).href;
const kPhone = { width: 360, height: 800 };
const kDesktop = { width: 1280, height: 900 };

const { tally, check, checkSameBytes } = checks();

// "1 половинка", "3 половинки", "11 половинок".
function halves(count) {
  const [units, tens] = [count % 10, count % 100];
  const noun = units === 1 && tens !== 11 ? 'половинка'
    : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? 'половинки' : 'половинок';
  return `${count} ${noun}`;
}

const words = (text) => text.split(/\s+/).filter((word) => word !== '');
const linesOf = (text) => text.split(/\r?\n/).filter((line) => line !== '');

await rm(workDir, { recursive: true, force: true });
await mkdir(workDir, { recursive: true });
const browser = await puppeteer.launch({
  executablePath: process.env.TAPER_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});

// A fresh tab on `url`; every request it makes is listed, and any beyond the page itself
// (the worker it starts from a blob, and the browser's own pictures inline as data: URLs,
// such as a date field's calendar icon) is refused.
async function open(url, viewport = kDesktop, context = browser) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    // The page itself, with or without the plan in its address's fragment.
    const own = request.url().split('#')[0] === url.split('#')[0] || /^(blob|data):/.test(request.url());
    own ? request.continue() : request.abort();
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(
    () => document.querySelector('label[for=dose]').textContent !== '' ||
      !document.getElementById('unsupported').hidden);
  return { page, requests, errors };
}

// A fresh tab on a phone whose clock reads `iso`, and moves on from there as
// `globalThis.clockOffset` says.
async function pageWithClock(iso) {
  const page = await browser.newPage();
  await page.setViewport(kPhone);
  await page.evaluateOnNewDocument((fixed) => {
    const real = Date;
    globalThis.clockOffset = new real(fixed).getTime() - real.now();
    globalThis.Date = class extends real {
      constructor(...args) { super(...(args.length === 0 ? [real.now() + globalThis.clockOffset] : args)); }
      static now() { return real.now() + globalThis.clockOffset; }
    };
  }, iso);
  return page;
}

// The answers' fields, in the order the console asks, as the page's engine names them.
const kFields = await pageFields(pagePath);
const kQuestions = await pageQuestions(pagePath);
// A golden case's answers, a field each; the answers of the usual plan with `over` put over it.
const caseFields = (name) => caseAnswers(join(goldenDir, name), kQuestions).fields;
const fieldsFor = (over = {}) => answersFor(kQuestions, over);

// Types the six answers of the console with the keyboard, in their fields, and Enter makes
// the plan. The weekday is typed, so the page's start date goes first ("Без даты").
async function typeAnswers(page, answers) {
  if (await page.$eval('#no-date', (button) => !button.hidden)) await page.click('#no-date');
  for (const [index, answer] of answers.entries()) {
    await page.focus(`#${kFields[index]}`);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type(answer);
  }
  await page.keyboard.press('Enter');
}

// The same with the start date the page offers (today), which answers the weekday.
async function typeDatedAnswers(page, answers) {
  for (const [index, answer] of answers.entries()) {
    if (kFields[index] === 'weekday') continue;
    await page.focus(`#${kFields[index]}`);
    await page.keyboard.type(answer);
  }
  await page.keyboard.press('Enter');
}

async function outcome(page) {
  await untilOutcome((fn) => page.evaluate(fn));
  await settled(page);
  return page.evaluate(() => ({
    made: !document.getElementById('result').hidden,
    status: document.getElementById('status').textContent,
    facts: document.getElementById('facts').textContent,
    warnings: [...document.querySelectorAll('#warnings p')].map((p) => p.textContent),
    preview: document.getElementById('preview').textContent,
    shown: document.getElementById('shown').textContent,
  }));
}

// What the form says once the engine, in the page's worker, has checked the answers in it.
const settled = (page) =>
  page.waitForFunction(() => !document.getElementById('answers').hasAttribute('aria-busy'), { timeout: 10_000 });

// Presses Save and returns the bytes downloaded, with the file's name.
async function save(page, name, file = 'table.txt') {
  const dir = join(workDir, 'downloads', name);
  await mkdir(dir, { recursive: true });
  const session = await page.createCDPSession();
  // A browser context of its own keeps its own downloads.
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: dir, eventsEnabled: true, browserContextId: page.browserContext().id,
  });
  const done = new Promise((resolve) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state !== 'inProgress') resolve(event.state);
    });
  });
  await page.click('#save');
  const state = await done;
  const files = await readdir(dir);
  check(`${name}: saved as ${file}`, state === 'completed' && files.join() === file,
    `${state}: ${files}`);
  return files.includes(file) ? readFile(join(dir, file)) : null;
}

const allRequests = [];

// 1. Every golden case of one answer to each question, typed as a person types them.
let typedCases = 0;
for (const name of (await readdir(goldenDir)).sort()) {
  const dir = join(goldenDir, name);
  const answers = caseFields(name);
  if (answers.length !== kFields.length || !existsSync(join(dir, 'table.txt'))) continue;
  ++typedCases;
  const { page, requests, errors } = await open(pageUrl);
  await typeAnswers(page, answers);
  const result = await outcome(page);
  check(`${name}: plan made`, result.made, result.status);
  if (result.made) {
    checkSameBytes(`${name}: saved table.txt is the console's`, await save(page, name),
      await readFile(join(dir, 'table.txt')));
    const stderr = join(dir, 'stderr.txt');
    const warnings = existsSync(stderr) ? linesOf(await readFile(stderr, 'utf8')) : [];
    // Each warning the console gives, on the page once: in the facts or in a box of its own.
    const said = warnings.map((line) => line.replace(/^taper: /, '')).map((warning) => {
      const boxed = result.warnings.includes(warning[0].toUpperCase() + warning.slice(1) + '.');
      return boxed !== result.facts.includes(warning);
    });
    check(`${name}: each of the console's warnings said once`,
      said.every(Boolean) && result.warnings.length <= warnings.length,
      `${result.facts} | ${result.warnings} / ${warnings}`);
    check(`${name}: the plan's facts`, /^План составлен \(половинок: \d+, дней с приёмом: \d+\); /
      .test(result.facts), result.facts);
  }
  check(`${name}: no script error`, errors.length === 0, errors.join('; '));
  allRequests.push(...requests);
  await page.close();
}
// A change of the questions that no golden case answers any more would pass with none typed.
check('golden cases typed', typedCases > 0, `none of ${goldenDir} has one answer a question`);

// 2. A refused answer: its text at its field, tied to it, and no plan. The console's text, and
// for a number with a word after it the console's meaning in a field's words.
for (const [name, answers, id, refusal] of [
  ['two commas', fieldsFor({ dose: '1,0,5' }), 'dose',
    linesOf(await readFile(join(goldenDir, 'typed-decimal-comma', 'console.txt'), 'utf8'))[1]],
  ['a dose and a word', fieldsFor({ dose: '1,5 таблетки' }), 'dose', 'Только число, без слов, например 1.5.'],
  ['a unit stuck to the dose', fieldsFor({ dose: '1,5табл' }), 'dose', 'Только число, без слов, например 1.5.'],
  ['days and a word', fieldsFor({ days: '28 дней' }), 'days', 'Только целое число, без слов и других знаков, например 3.'],
  ['a clock time for the hours', fieldsFor({ hour: '8:00' }), 'hour', 'Только целое число, без слов и других знаков, например 3.'],
]) {
  const { page, requests } = await open(pageUrl, kPhone);
  await typeAnswers(page, answers);
  const result = await outcome(page);
  check(`refused, ${name}: no plan`, !result.made && result.status.startsWith('План не составлен'),
    result.status);
  const field = await page.evaluate((id) => {
    const input = document.getElementById(id);
    const tied = input.getAttribute('aria-describedby').split(' ');
    const error = document.getElementById(tied.find((id) => id.endsWith('-error')));
    return {
      error: error.textContent,
      invalid: input.getAttribute('aria-invalid'),
      focused: document.activeElement === input,
      saveShown: document.getElementById('save').offsetParent !== null,
    };
  }, id);
  check(`refused, ${name}: its text at the field`, field.error === refusal,
    `${field.error} / ${refusal}`);
  check(`refused, ${name}: the field marked and focused`, field.invalid === 'true' && field.focused);
  check(`refused, ${name}: nothing to save`, !field.saveShown);
  if (name === 'two commas') await page.screenshot({ path: join(workDir, 'phone-refused.png'), fullPage: true });
  allRequests.push(...requests);
  await page.close();
}

// 2b. One tab, two plans: a changed answer takes the first plan off the page at once, and
// the second plan, made by the same worker, is the second case's.
{
  const [first, second] = ['sunday-evening-example', 'two-tablets-one-per-line'];
  const answersOf = async (name) => caseFields(name);
  const { page, requests } = await open(pageUrl);
  await typeAnswers(page, await answersOf(first));
  check('two plans: the first made', (await outcome(page)).made);
  await page.type('#days', '0');
  const stale = await page.evaluate(() => ({
    resultHidden: document.getElementById('result').hidden,
    saveShown: document.getElementById('save').offsetParent !== null,
  }));
  check('two plans: a changed answer takes the plan off the page',
    stale.resultHidden && !stale.saveShown, JSON.stringify(stale));
  await typeAnswers(page, await answersOf(second));
  const result = await outcome(page);
  check('two plans: the second made', result.made, result.status);
  if (result.made) {
    checkSameBytes('two plans: the second saved is its own', await save(page, 'second-plan'),
      await readFile(join(goldenDir, second, 'table.txt')));
  }
  allRequests.push(...requests);
  await page.close();
}

// 2d. The decimal comma, as a Russian writes it, gives the plan of the point; answers that look
// mistyped are warned of at their field as they are typed, and above the plan, each once.
{
  const { page, requests } = await open(pageUrl, kPhone);
  await typeAnswers(page, fieldsFor({ dose: '2,0', cut: '0,25' }));
  const result = await outcome(page);
  check('comma: plan made', result.made, result.status);
  if (result.made) {
    checkSameBytes('comma: the plan of 2 and 0.25', await save(page, 'comma'),
      await readFile(join(goldenDir, 'typed-two-tablets-one-line', 'table.txt')));
  }
  const both = 'both-likely-typos';
  const warnings = linesOf(await readFile(join(goldenDir, both, 'stderr.txt'), 'utf8'))
    .map((line) => line.replace(/^taper: в/, 'В') + '.');
  await typeAnswers(page, caseFields(both));
  const typos = await outcome(page);
  const atFields = await page.evaluate(() => ['dose', 'cut'].map((id) => ({
    text: document.getElementById(`${id}-warning`).textContent,
    tied: document.getElementById(id).getAttribute('aria-describedby').split(' ').includes(`${id}-warning`),
  })));
  check('typos: each warned of at its field, tied to it',
    atFields.map((field) => field.text).join('\n') === warnings.join('\n') && atFields.every((f) => f.tied),
    JSON.stringify(atFields));
  check('typos: and above the plan, each once',
    typos.made && typos.warnings.join('\n') === warnings.join('\n'), typos.warnings.join(' | '));
  await page.$eval('#dose', (field) => { field.value = ''; });
  await page.type('#dose', '1,5');
  await settled(page);
  const gone = await page.$eval('#dose-warning', (p) => ({ text: p.textContent, shown: p.offsetParent !== null }));
  check('typos: a corrected answer takes its warning away', gone.text === '' && !gone.shown, JSON.stringify(gone));
  await page.screenshot({ path: join(workDir, 'phone-typos.png'), fullPage: true });
  allRequests.push(...requests);
  await page.close();
}

// 2c. Enter in a field goes on to the next empty one in sight, with nothing marked; once all
// hold an answer, Enter makes the plan. With a start date the weekday is not asked.
{
  const { page, requests } = await open(pageUrl, kPhone);
  const enterFromDose = async () => {
    await page.focus('#dose');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await settled(page);
    return page.evaluate(() => ({
      focused: document.activeElement.id,
      marked: [...document.querySelectorAll('.error')].filter((p) => p.textContent !== '').length,
      status: document.getElementById('status').textContent,
    }));
  };
  let step = await enterFromDose();
  check('Enter: past the weekday that the date answers, nothing marked',
    step.focused === 'hour' && step.marked === 0 && step.status === '', JSON.stringify(step));
  await page.click('#no-date');
  await page.$eval('#dose', (field) => { field.value = ''; });
  step = await enterFromDose();
  check('Enter: on to the next field, nothing marked',
    step.focused === 'weekday' && step.marked === 0 && step.status === '', JSON.stringify(step));
  const hints = await page.evaluate(() => [...document.querySelectorAll('input:not([type=checkbox])')]
    .map((input) => input.getAttribute('aria-describedby').split(' ')
      .every((id) => document.getElementById(id) !== null)));
  check('every hint and error tied to its field', hints.every(Boolean), `${hints}`);
  allRequests.push(...requests);
  await page.close();
}

// 3. A hundred years: the first weeks shown, the page answering while it is made, the whole
// file saved, as the console program writes it.
{
  const answers = fieldsFor({ dose: '10', hour: '0', cut: '0', days: '36500' });
  const consoleDir = join(workDir, 'console-run');
  await mkdir(consoleDir, { recursive: true });
  execFileSync(taper, { cwd: consoleDir, input: answers.join('\n') + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
  const want = await readFile(join(consoleDir, 'table.txt'));
  const { page, requests } = await open(pageUrl);
  await typeAnswers(page, answers);
  // Were the plan made on the page's own thread, this would only run once it is done.
  const busy = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    disabled: document.getElementById('make').disabled,
  }));
  check('100 years: the page answers while the plan is made',
    busy.status === 'Составляю план…' && busy.disabled, JSON.stringify(busy));
  const result = await outcome(page);
  check('100 years: plan made', result.made, result.status);
  const shownLines = result.preview.split('\r\n').length - 1;
  check('100 years: only the first lines in the page', shownLines === 400, `${shownLines}`);
  check('100 years: says how much is shown', /^Показаны первые 400 строк из \d{6,}/.test(result.shown),
    result.shown);
  checkSameBytes('100 years: saved table.txt is the console\'s', await save(page, '100-years'), want);
  await page.waitForFunction(() => document.querySelector('#print-calendar .week') !== null);
  const weeks = await page.evaluate(() => ({
    shown: document.querySelectorAll('#calendar .week').length,
    printed: document.querySelectorAll('#print-calendar .week').length,
    label: document.getElementById('page-label').textContent,
  }));
  check('100 years: only the weeks on screen, and a year for paper, in the document',
    weeks.shown === 8 && weeks.printed <= 53 && /^Недели 1–8 из 52\d\d$/.test(weeks.label),
    JSON.stringify(weeks));
  check('100 years: the file is the long one', want.length > 25_000_000, `${want.length}`);
  allRequests.push(...requests);
  await page.close();
}

// 4. Phone and desktop: labels, keyboards, touch sizes, no sideways scrolling, the advice in
// sight before any answer, the guide a click away.
for (const [width, viewport] of [['phone', kPhone], ['desktop', kDesktop]]) {
  const { page, requests } = await open(pageUrl, viewport);
  await page.click('#no-date');
  const layout = await page.evaluate((ids) => ({
    labels: ids.map((id) => document.getElementById(id).labels[0]?.textContent),
    keyboards: ids.map((id) => document.getElementById(id).inputMode),
    enterKeys: ids.map((id) => document.getElementById(id).enterKeyHint),
    smallest: Math.min(...[...document.querySelectorAll('input, button:not([hidden])')]
      .filter((element) => element.offsetParent !== null)
      .map((element) => element.getBoundingClientRect().height)),
    sideways: document.documentElement.scrollWidth - window.innerWidth,
    adviceBottom: document.getElementById('advice').getBoundingClientRect().bottom,
  }), kFields);
  // The form asks in the plain words of the engine's questions, one to a field.
  const prompts = (await pageQuestions(pagePath)).map(({ label }) => label);
  check(`${width}: each field labelled with its plain question`,
    prompts.every((label) => label !== '') && JSON.stringify(layout.labels) === JSON.stringify(prompts), `${layout.labels}`);
  // The fractions get the decimal keypad, whose comma or point the engine takes alike.
  check(`${width}: a decimal keypad for fractions, a numeric one for whole numbers`,
    layout.keyboards.join() === 'decimal,numeric,numeric,numeric,decimal,numeric', layout.keyboards.join());
  // Enter moves on, but on the days, where it makes the plan: as the question table says.
  check(`${width}: each field's Enter key as its question's row says`,
    layout.enterKeys.join() === kQuestions.map(({ enterKey }) => enterKey).join() &&
    layout.enterKeys[kFields.indexOf('days')] === 'go' && layout.enterKeys.filter((key) => key === 'go').length === 1,
    layout.enterKeys.join());
  check(`${width}: fields and buttons large enough to touch`, layout.smallest >= 44, `${layout.smallest}`);
  check(`${width}: no sideways scrolling`, layout.sideways <= 0, `${layout.sideways}px`);
  check(`${width}: the advice in sight at once`, layout.adviceBottom <= viewport.height,
    `${layout.adviceBottom}`);
  const answers = caseFields('sunday-evening-example');
  await typeAnswers(page, answers);
  await outcome(page);
  await page.screenshot({ path: join(workDir, `${width}.png`), fullPage: true });
  await page.click('#help summary');
  const guide = await page.evaluate(() => ({
    open: document.getElementById('help').open,
    text: document.getElementById('help').innerText,
  }));
  check(`${width}: how to read the plan, one click away`, guide.open && guide.text.includes('V доза'));
  allRequests.push(...requests);
  await page.close();
}

// 6. The calendar from a start date (today, as the page offers): each time the file's, today's
// cell marked, eight rows at a time; the printed plan as Chromium prints it to PDF; reminders
// saved and the next file's first day offered. Looked at: calendar-*.png, print.png, plan.pdf.
const pad = (n) => String(n).padStart(2, '0');
const isoDay = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
const today = isoDay(new Date());
const daysLater = (days) => {
  const date = new Date();
  date.setDate(date.getDate() + days);
  return isoDay(date);
};

// What a download leaves in `dir`: the file's name and bytes, once it is complete.
async function downloadOf(page, dir, click) {
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
  const done = new Promise((resolve) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state !== 'inProgress') resolve(event.state);
    });
  });
  await click();
  const state = await done;
  const [name] = await readdir(dir);
  return { state, name, bytes: name === undefined ? null : await readFile(join(dir, name)) };
}

// "14 декабря 2026".
const dateText = (date) => `${date.getDate()} ${['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля',
  'августа', 'сентября', 'октября', 'ноября', 'декабря'][date.getMonth()]} ${date.getFullYear()}`;

const calendarShown = (page) => page.evaluate(() => ({
  label: document.getElementById('page-label').textContent,
  headings: [...document.querySelectorAll('#calendar .week h4')].map((h) => h.textContent),
  times: [...document.querySelectorAll('#calendar .time')].map((time) => time.textContent.match(/\d\d:\d\d/)[0]),
  nights: [...document.querySelectorAll('#calendar .time')].map((time) => time.classList.contains('night')),
  // What a screen reader says of each night time, and what the eye sees of it.
  nightTexts: [...document.querySelectorAll('#calendar .time.night')].map((time) => time.textContent),
  nightLook: [...document.querySelectorAll('#calendar .time.night')].slice(0, 1).map((time) =>
    getComputedStyle(time).backgroundColor),
  weekTotals: [...document.querySelectorAll('#calendar .week-total')].map((p) => p.textContent),
  todayCells: [...document.querySelectorAll('#calendar [aria-current=date]')].map((cell) =>
    cell.querySelector('.day-date').textContent),
  printedWeeks: document.querySelectorAll('#print-calendar .week').length,
  weeksInPage: document.querySelectorAll('.week').length,
}));

for (const [width, viewport] of [['phone', kPhone], ['desktop', kDesktop]]) {
  const answers = fieldsFor({ weekday: '', cut: '0.1', days: '90' });
  const { page, requests, errors } = await open(pageUrl, viewport);
  const offered = await page.evaluate(() => ({
    date: document.getElementById('start-date').value,
    weekday: document.getElementById('start-date-weekday').textContent,
    weekdayAsked: document.getElementById('weekday').offsetParent !== null,
  }));
  const weekdays = ['воскресенье', 'понедельник', 'вторник', 'среда', 'четверг', 'пятница', 'суббота'];
  check(`${width} calendar: today offered as the start, its weekday beside it, not asked`,
    offered.date === today && offered.weekday === weekdays[new Date().getDay()] && !offered.weekdayAsked,
    JSON.stringify(offered));
  await typeDatedAnswers(page, answers);
  const result = await outcome(page);
  result.todayText = dateText(new Date());
  check(`${width} calendar: plan made`, result.made, result.status);
  if (!result.made) continue;
  await page.waitForFunction(() => document.querySelector('#calendar .week') !== null &&
    document.querySelector('#print-calendar .week') !== null);

  // The same plan from the console program, weekday and all.
  const consoleDir = join(workDir, `console-${width}`);
  await mkdir(consoleDir, { recursive: true });
  const weekday = String(((new Date().getDay() + 6) % 7) + 1);
  const typed = answers.map((answer, i) => (kFields[i] === 'weekday' ? weekday : answer));
  execFileSync(taper, { cwd: consoleDir, input: typed.join('\n') + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
  const table = await readFile(join(consoleDir, 'table.txt'));
  const fileTimes = [...new TextDecoder('windows-1251').decode(table).matchAll(/^(\d\d) : (\d\d)  \(/gm)]
    .map((match) => `${match[1]}:${match[2]}`);
  checkSameBytes(`${width} calendar: saved table.txt is the console's`, await save(page, `dated-${width}`), table);

  const first = await calendarShown(page);
  check(`${width} calendar: the first eight weeks, each time the file's`,
    first.headings.length === 8 && first.headings[0].startsWith('Неделя 1 · ') &&
      first.times.join() === fileTimes.slice(0, first.times.length).join() && first.times.length > 100,
    `${first.headings.length} weeks, ${first.times.slice(0, 4)} / ${fileTimes.slice(0, 4)}`);
  const fileNights = fileTimes.map((time) => time < '07:00' || time >= '23:00');
  check(`${width} calendar: the halves at night marked, and said so`,
    first.nights.join() === fileNights.slice(0, first.nights.length).join() && first.nightTexts.length > 10 &&
      first.nightTexts.every((text) => / ночью$/.test(text)) && first.nightLook[0] !== 'rgba(0, 0, 0, 0)',
    `${first.nights.filter(Boolean).length} of ${first.nights.length}; ${first.nightTexts[0]}; ${first.nightLook}`);
  check(`${width} calendar: the week's dose named, with its unit`,
    first.weekTotals.every((text) =>
      /^за неделю \d+ половин\S+ · суточная доза на первом приёме недели: \d+\.\d\d\d? табл\.$/.test(text)),
    first.weekTotals[0]);
  check(`${width} calendar: today's cell marked, once`,
    first.todayCells.length === 1 && first.todayCells[0].split(' ')[0] === String(new Date().getDate()),
    JSON.stringify(first.todayCells));
  check(`${width} calendar: where it stands`, /^Недели 1–8 из 1[34]$/.test(first.label), first.label);
  // Ninety days of a dose that falls 0.1 a week: the plan ends with the dose far above zero,
  // and the calendar says so, on screen and on paper.
  const notes = await page.evaluate(() =>
    ['calendar-first', 'calendar-end', 'print-end', 'calendar-nights', 'print-nights']
      .map((id) => document.getElementById(id).textContent));
  check(`${width} calendar: where it begins, and that it must go on`,
    notes[0] === `Первая половинка — ${result.todayText} в 08:00.` &&
      notes[1].startsWith('Дальше план не рассчитан: заданные дни закончились, а доза до нуля не дошла.') &&
      / суточная доза к тому времени — \d+\.\d\d табл\. /.test(notes[1]) && notes[2] === notes[1], JSON.stringify(notes));
  // The day of the first night half: the days closed before its line (every day has halves).
  const lines = new TextDecoder('windows-1251').decode(table);
  const firstNight = fileTimes[fileNights.indexOf(true)];
  const before = lines.slice(0, lines.search(new RegExp(`^${firstNight.replace(':', ' : ')}  \\(`, 'm')));
  const nightDay = new Date();
  nightDay.setDate(nightDay.getDate() + (before.match(/^\^ На (?!эту)/gm) ?? []).length);
  check(`${width} calendar: how many halves fall at night, and the first, on screen and on paper`,
    notes[3] === `Ночью, с 23:00 до 07:00, — ${halves(fileNights.filter(Boolean).length)} ` +
      `из ${fileTimes.length}; первая из них — ${dateText(nightDay)} в ${firstNight}.` &&
      notes[4] === notes[3], JSON.stringify(notes.slice(3)));
  await page.screenshot({ path: join(workDir, `calendar-${width}.png`), fullPage: true });
  // The calendar from where the plan stands to its first weeks, as doc/page-calendar.png shows it.
  const top = await page.$eval('#calendar-now', (now) => now.getBoundingClientRect().top + window.scrollY);
  await page.screenshot({ path: join(workDir, `calendar-${width}-top.png`),
    clip: { x: 0, y: top, width: viewport.width, height: 900 }, captureBeyondViewport: true });

  await page.click('#later');
  await page.waitForFunction(() => document.getElementById('page-label').textContent.startsWith('Недели 9'));
  const later = await calendarShown(page);
  const focusAfterLast = await page.evaluate(() => document.activeElement.id);
  check(`${width} calendar: the focus kept on a button that works after the last weeks`,
    focusAfterLast === 'earlier', focusAfterLast);
  check(`${width} calendar: "Позже" shows the next weeks, and only them`,
    later.headings[0].startsWith('Неделя 9 · ') && later.headings.length <= 8 &&
      later.times.join() === fileTimes.slice(first.times.length, first.times.length + later.times.length).join() &&
      later.todayCells.length === 0,
    JSON.stringify(later.headings));
  await page.click('#to-today');
  await page.waitForFunction(() => document.getElementById('page-label').textContent.startsWith('Недели 1–'));
  check(`${width} calendar: "Сегодня" goes back to today`, (await calendarShown(page)).todayCells.length === 1);

  // Reminders: from the day of the next half, two weeks of halves not yet past, then the next
  // file's first day in the field. Each half of the file with its day: this plan's halves are
  // less than a day apart, so each day's close moves on to the next day.
  const fileHalves = [];
  for (const line of new TextDecoder('windows-1251').decode(table).split('\r\n')) {
    const time = /^(\d\d) : (\d\d)  \(/.exec(line);
    if (time) fileHalves.push(`${daysLater(fileHalves.day ?? 0).replaceAll('-', '')} ${time[1]}:${time[2]}`);
    else if (/^\^ На (?!эту)/.test(line)) fileHalves.day = (fileHalves.day ?? 0) + 1;
  }
  // The page's clock, read as the calendar file's DTSTART says it.
  const clock = () => page.evaluate(() => {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}`;
  });
  const notPast = (moment) => fileHalves.findIndex((half) => half >= moment);
  await page.click('#reminders summary');
  const fromOffered = await page.$eval('#remind-from', (input) => input.value);
  const nextDay = fileHalves[notPast(await clock())].slice(0, 8);
  check(`${width} reminders: from the day of the next half`, fromOffered.replaceAll('-', '') === nextDay,
    `${fromOffered} ${nextDay}`);
  const askedAt = notPast(await clock());
  const saved = await downloadOf(page, join(workDir, 'downloads', `reminders-${width}`), () => page.click('#remind-save'));
  const answeredAt = notPast(await clock());
  const text = saved.bytes?.toString('utf8') ?? '';
  const starts = [...text.matchAll(/^DTSTART:(\d{8})T(\d\d)(\d\d)00\r$/gm)].map((m) => `${m[1]} ${m[2]}:${m[3]}`);
  // Every half from the first not past when the file was asked for, none before it.
  const skipped = fileHalves.indexOf(starts[0]);
  const fromDays = [0, 1, 2].find((days) => daysLater(days) === fromOffered) ?? 0;
  const spanEnd = daysLater(fromDays + 14);
  check(`${width} reminders: saved as a calendar file of the halves not yet past, to the end of two weeks`,
    saved.state === 'completed' && saved.name === `taper-reminders-${fromOffered}.ics` &&
      text.startsWith('BEGIN:VCALENDAR\r\n') && starts.length > 0 && skipped >= askedAt && skipped <= answeredAt &&
      starts.join() === fileHalves.slice(skipped, skipped + starts.length).join() &&
      starts.every((start) => start < spanEnd.replaceAll('-', '')) &&
      fileHalves[skipped + starts.length] >= spanEnd.replaceAll('-', ''),
    `${saved.state} ${saved.name} ${starts.length} events from ${starts[0]}; ${askedAt}…${answeredAt} ${skipped}`);
  const next = await page.evaluate(() => ({
    from: document.getElementById('remind-from').value,
    status: document.getElementById('remind-status').textContent,
  }));
  check(`${width} reminders: the next file starts where this one ended`,
    next.from === spanEnd && next.status.startsWith(`Сохранено: ${starts.length} напоминани`),
    JSON.stringify(next));
  await page.$eval('#remind-weeks', (input) => { input.value = ''; });
  await page.type('#remind-weeks', '9');
  await page.click('#remind-save');
  await page.waitForFunction(() => document.getElementById('remind-error').textContent !== '');
  const refused = await page.evaluate(() => ({
    error: document.getElementById('remind-error').textContent,
    focused: document.activeElement.id,
    invalid: document.getElementById('remind-weeks').getAttribute('aria-invalid'),
    label: document.getElementById('remind-weeks').labels[0].textContent,
  }));
  check(`${width} reminders: nine weeks refused at the field, whose label says the limits`,
    refused.error === 'Нужно число недель от 1 до 8.' && refused.focused === 'remind-weeks' &&
      refused.invalid === 'true' && refused.label === 'На сколько недель (от 1 до 8)',
    JSON.stringify(refused));

  if (width === 'desktop') {
    // Paper: Chromium's own print to PDF, and the print style as an image to look at.
    const pdf = Buffer.from(await page.pdf({ format: 'A4' }));
    await writeFile(join(workDir, 'plan.pdf'), pdf);
    const sheets = pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g)?.length ?? 0;
    check('print: a PDF of A4 sheets', pdf.subarray(0, 5).toString() === '%PDF-' && sheets >= 2,
      `${sheets} sheets`);
    await page.emulateMediaType('print');
    const paper = await page.evaluate(() => ({
      // All the screen shows is left off paper, but the plan printed.
      screenHidden: [...document.querySelector('main').children].every((part) =>
        part.id === 'print-plan' || getComputedStyle(part).display === 'none'),
      answers: [...document.querySelectorAll('#print-answers dd')].map((dd) => dd.textContent),
      names: [...document.querySelectorAll('#print-answers dt')].map((dt) => dt.textContent),
      weeks: document.querySelectorAll('#print-calendar .week').length,
      unbroken: [...document.querySelectorAll('#print-calendar .week')]
        .every((week) => getComputedStyle(week).breakInside === 'avoid'),
      ink: getComputedStyle(document.querySelector('#print-calendar .times')).color,
      timeSize: parseFloat(getComputedStyle(document.querySelector('#print-calendar .times')).fontSize),
      nightBorder: getComputedStyle(document.querySelector('#print-calendar .time.night')).borderTopStyle,
      boxes: [...document.querySelectorAll('#print-calendar .time')]
        .filter((time) => getComputedStyle(time, '::before').content.includes('☐')).length,
      times: document.querySelectorAll('#print-calendar .time').length,
      doctor: document.getElementById('print-doctor').textContent,
    }));
    check('print: a box to tick beside every half, and the doctor line',
      paper.boxes === paper.times && paper.times > 100 && paper.doctor.startsWith('Темп снижения согласован с врачом'),
      `${paper.boxes} of ${paper.times}; ${paper.doctor}`);
    check('print: the doses with their units, the night times framed',
      paper.answers[0] === '2 табл. в сутки' && paper.answers[2] === '0.1 табл. в сутки за неделю' &&
        paper.nightBorder === 'solid', JSON.stringify(paper));
    check('print: the answers named, not asked',
      paper.names.join('|') === 'Начальная доза:|Начало:|Снижение:|Дней в плане:' &&
        /^(понедельник|вторник|среда|четверг|пятница|суббота|воскресенье), \d+ [а-я]+ \d{4}, 08:00$/.test(paper.answers[1]),
      JSON.stringify(paper.names.map((name, i) => `${name} ${paper.answers[i]}`)));
    check('print: the answers at the top, every week, none split, black, large',
      paper.screenHidden && paper.answers.length === 4 && paper.weeks === first.label.split(' ').pop() * 1 &&
        paper.unbroken && paper.ink === 'rgb(0, 0, 0)' && paper.timeSize >= 16,
      JSON.stringify(paper));
    await page.screenshot({ path: join(workDir, 'print.png'), fullPage: true });
    // A changed answer takes the plan off paper too: the page prints as it stands.
    await page.emulateMediaType('screen');
    await page.type('#days', '0');
    await page.emulateMediaType('print');
    const stale = await page.evaluate(() => ({
      screen: getComputedStyle(document.getElementById('answers')).display,
      plan: getComputedStyle(document.getElementById('print-plan')).display,
      note: document.getElementById('print-note').textContent,
    }));
    check('print: no plan on paper once an answer changed',
      stale.screen !== 'none' && stale.plan === 'none' && stale.note === '', JSON.stringify(stale));
    await page.emulateMediaType('screen');
  }
  check(`${width} calendar: no script error`, errors.length === 0, errors.join('; '));
  allRequests.push(...requests);
  await page.close();
}

// 7. The plan in the address: a fragment made with the plan, a reload that makes it again, and
// fragments that must not make any plan (refused, garbled, a date on another weekday, missing).
{
  const twoTablets = await readFile(join(goldenDir, 'typed-two-tablets-one-line', 'table.txt'));
  const { page, requests, errors } = await open(pageUrl, kPhone);
  await typeAnswers(page, fieldsFor({ cut: '0,25' }));
  check('address: plan made', (await outcome(page)).made);
  const hash = await page.evaluate(() => location.hash);
  check('address: the answers after #, readable', hash === '#dose=2&weekday=1&hour=8&min=0&cut=0,25&days=3', hash);
  await page.reload();
  const reloaded = await outcome(page);
  check('address: a reload makes the same plan', reloaded.made, reloaded.status);
  if (reloaded.made) checkSameBytes('address: the reloaded plan', await save(page, 'reloaded'), twoTablets);
  await page.type('#days', '0');
  check('address: a changed answer takes the plan out of the address',
    await page.evaluate(() => location.hash === ''));
  check('address: no script error', errors.length === 0, errors.join('; '));
  allRequests.push(...requests);
  await page.close();

  const cases = [
    ['good, weekday', '#dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3', true, null],
    ['good, with a comma', '#dose=2,0&weekday=1&hour=8&min=0&cut=0%2C25&days=3', true, null],
    ['good, dated', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3', true, null],
    ['refused answer', '#dose=1000&weekday=1&hour=8&min=0&cut=0.25&days=3', false, 'dose'],
    ['garbled', '#%E2%82%AC%%=&&x', false, 'dose'],
    ['a date on another weekday', '#dose=2&date=2026-12-14&weekday=3&hour=8&min=0&cut=0.25&days=3', false, 'start-date'],
    ['not a date', '#dose=2&date=2026-02-30&hour=8&min=0&cut=0.25&days=3', false, 'start-date', undefined,
      'В ссылке дата начала записана неверно: «2026-02-30».'],
    ['missing answers', '#dose=2&weekday=1&hour=8', false, 'min'],
    ['unknown key', '#dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3&x=1', false, null,
      'План не составлен: в ссылке неизвестная часть «x»; проверьте ссылку.'],
    ['a repeated answer', '#dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3&dose=3', false, 'dose', undefined,
      'В ссылке этот ответ указан дважды.'],
    ['a repeated key of a change', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&days1=3&cut1=1',
      false, null, 'План не составлен: в ссылке «cut1» указано дважды; проверьте ссылку.'],
    ['a link longer than any plan', `#dose=2&weekday=1&hour=8&min=0&cut=0.25&days=3&x=${'1'.repeat(1 << 20)}`, false, null,
      'План не составлен: ссылка слишком длинная (знаков после #: 1\u00a0048\u00a0624, а в ссылке на план их не бывает больше 16\u00a0384); проверьте ссылку.'],
    ['good, dated, its weekday too', '#dose=2&date=2026-12-14&weekday=1&hour=8&min=0&cut=0.25&days=3', true, null],
    ['a weekday beside a date that is none', '#dose=2&date=2026-12-14&weekday=x&hour=8&min=0&cut=0.25&days=3', false, null],
    ['a line break in an answer', '#dose=1%0A5&weekday=1&hour=8&min=0&cut=0.25&days=3', false, 'dose', undefined,
      'В этом ответе в ссылке есть перевод строки.'],
    // Changes of pace: a refused one makes no plan and says which and why.
    ['a change of pace', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5&days1=3',
      true, null],
    ['a change before the first half', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-14T07:00&cut1=0.5&days1=3',
      false, null, 'План не составлен. Изменение темпа 1: время изменения должно быть позже первой половинки плана.'],
    // A plan ended by its days goes on from its last half; one whose dose ran out, not.
    ['a change after the last half', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-20T07:00&cut1=0.5&days1=3',
      true, null],
    ['a change after the dose ran out', '#dose=1&date=2026-12-14&hour=8&min=0&cut=7&days=30&change1=2026-12-20T07:00&cut1=0.5&days1=3',
      false, null, 'План не составлен. Изменение темпа 1: начиная с этого времени в плане нет ни одной половинки.'],
    ['changes out of order', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T12:00&cut1=0.5&days1=3' +
      '&change2=2026-12-15T00:00&cut2=0.5&days2=3', false, null,
      'План не составлен. Изменение темпа 2: время изменения должно быть позже первой половинки после предыдущего изменения.'],
    ['a change with a refused answer', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=x&days1=3',
      false, null, 'План не составлен. Изменение темпа 1, снижение: нужно число, например 2 или 0.25.'],
    ['a change without its days', '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3&change1=2026-12-15T00:00&cut1=0.5',
      false, null, 'План не составлен: в ссылке не хватает ответов или в них ошибка; проверьте ответы.'],
  ];
  for (const [name, fragment, made, refusedAt, said, fieldSaid] of cases) {
    const { page: tab, requests: asked } = await open(pageUrl + fragment, kPhone);
    const result = await outcome(tab);
    const shown = await tab.evaluate((id) => ({
      error: id === null ? '' : document.getElementById(`${id}-error`).textContent,
      hash: location.hash,
    }), refusedAt);
    check(`fragment ${name}: ${made ? 'the plan made' : 'no plan'}`, result.made === made, result.status);
    // A changed plan's main button saves the part in force: here, long past, its last.
    if (made && result.made && fragment.includes('change1')) {
      check(`fragment ${name}: the part in force saved`, (await save(tab, 'fragment-chain', 'table-2.txt')) !== null, '');
    } else if (made && result.made) {
      checkSameBytes(`fragment ${name}: its plan`, await save(tab, `fragment-${made}`), twoTablets);
    }
    if (said !== undefined) check(`fragment ${name}: says what and why`, result.status === said, result.status.slice(0, 300));
    if (refusedAt !== null) {
      check(`fragment ${name}: the refusal at ${refusedAt}`,
        shown.error !== '' && (fieldSaid === undefined || shown.error === fieldSaid), JSON.stringify(shown));
    }
    allRequests.push(...asked);
    await tab.close();
  }
}

// 7b. A chain longer than the page's calendar keeps, opened from its address: the facts of its
// parts (8 640 960 halves), no calendar, and why not, where the calendar would be.
{
  const { page, requests } = await open(`${pageUrl}#dose=720&date=2026-01-05&hour=8&min=0&cut=0&days=3&change1=2026-01-06T08:00&cut1=0&days1=6000`, kPhone);
  const result = await outcome(page);
  check('largest chain: made', result.made, result.status);
  check('largest chain: its facts, the parts\' own', result.facts ===
    'План составлен (частей: 2, дней в плане: 6001, половинок: 8640960, дней с приёмом: 6001); в последней части ' +
    'рассчитаны все заданные дни (6000).', result.facts);
  const shown = await page.evaluate(() => ({
    box: document.getElementById('calendar-box').hidden,
    note: document.getElementById('calendar-note').hidden ? '' : document.getElementById('calendar-note').textContent,
    // On a phone each part's facts are named lines: none named with nothing after it.
    unsaid: [...document.querySelectorAll('#parts-table td')]
      .filter((cell) => cell.textContent === '' && cell.offsetParent !== null).map((cell) => cell.dataset.label),
  }));
  check('largest chain: on a phone, no fact named without its value', shown.unsaid.length === 0, shown.unsaid.join(' | '));
  check('largest chain: no calendar, and said why where it would be', shown.box && shown.note.startsWith(
    'Календарь не показан: в этом плане больше половинок, чем помещается на странице (предел — 8\u00a0388\u00a0608)') &&
    shown.note.endsWith('весь план — в файлах table.txt, по одному на каждую часть плана.'), JSON.stringify(shown));
  allRequests.push(...requests);
  await page.close();
}

// 8. Today, by the device's clock set for the page: the next half, today's past halves marked,
// a first half already past, a plan all past.
{
  // A page whose clock reads `iso` (and moves on from there as `globalThis.clockOffset`
  // says), on the plan of 2 tablets from Monday 14 December 2026, 08:00, for 3 days.
  const openAt = async (iso) => {
    const page = await pageWithClock(iso);
    await page.goto(`${pageUrl}#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=3`);
    await outcome(page);
    await page.waitForFunction(() => document.getElementById('calendar-now').textContent !== '');
    return page;
  };
  const seenOn = (page) => page.evaluate(() => ({
    now: document.getElementById('calendar-now').textContent,
    past: [...document.querySelectorAll('#calendar .time.past')].map((time) => time.dataset.time),
    said: [...document.querySelectorAll('#calendar .time.past')].map((time) => time.textContent),
    today: [...document.querySelectorAll('#calendar [aria-current=date] .day-date')].map((d) => d.textContent),
    dateNote: document.getElementById('start-date-warning').textContent,
  }));
  const at = async (iso) => {
    const page = await openAt(iso);
    const seen = await seenOn(page);
    await page.close();
    return seen;
  };
  const cases = [
    ['before the first half', '2026-12-14T07:00:00', 'Следующая половинка — сегодня в 08:00.', []],
    ['between two halves of a day', '2026-12-14T15:00:00',
      'План уже начался; следующая половинка — сегодня в 20:02.', ['08:00', '14:00']],
    ['at a half', '2026-12-14T14:00:30', 'План уже начался; следующая половинка — сегодня в 14:00.', ['08:00']],
    ['late in the evening', '2026-12-14T21:00:00', 'План уже начался; следующая половинка — в ночь на завтра, в 02:05.',
      ['08:00', '14:00', '20:02']],
    ['the day before', '2026-12-13T12:00:00', 'Следующая половинка — завтра в 08:00.', []],
    ['the next morning', '2026-12-15T09:00:00', 'План уже начался; следующая половинка — сегодня в 14:16.',
      ['02:05', '08:10']],
    ['after the last half', '2026-12-20T09:00:00',
      'План закончился, а доза до нуля не дошла: последняя половинка была 16 декабря 2026 в 21:15, ' +
      'суточная доза к тому времени — 1.91 табл. Чтобы продлить план, нажмите «Продолжить» в разделе «Сейчас»: ' +
      'план продолжится с этой последней половинки, с прежним или новым темпом.', []],
  ];
  // The start date, once past, says so at its field, with the dose the plan has come to.
  const began = 'Эта дата уже прошла: по плану приём начался 14 декабря 2026';
  const notes = {
    'the next morning': `${began}; суточная доза на момент следующей половинки — 1.95 табл.`,
    'after the last half': `${began}, и все половинки плана уже позади.`,
  };
  for (const [name, iso, text, past] of cases) {
    const seen = await at(iso);
    check(`today ${name}: the next half`, seen.now === text, seen.now);
    check(`today ${name}: the start date's note`, seen.dateNote === (notes[name] ?? ''), seen.dateNote);
    check(`today ${name}: today's past halves marked`, seen.past.join() === past.join() &&
      seen.said.every((said) => said.endsWith(' (прошла)')), JSON.stringify(seen));
  }
  // A page left open overnight: back in front the next morning, the new day is today.
  const page = await openAt('2026-12-14T21:00:00');
  await page.evaluate(() => {
    globalThis.clockOffset += 12 * 3600 * 1000; // 09:00 on Tuesday
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => document.getElementById('calendar-now').textContent.includes('14:16'));
  const seen = await seenOn(page);
  check('today overnight: the next morning framed as today, its past halves marked, the start past',
    seen.today.join() === '15' && seen.past.join() === '02:05,08:10' &&
      seen.now === 'План уже начался; следующая половинка — сегодня в 14:16.' &&
      seen.dateNote === notes['the next morning'], JSON.stringify(seen));
  await page.close();
}

// 9. The start date emptied with Backspace, a part at a time: its weekday goes with it, the
// weekday is asked, and no plan is made until one is typed.
{
  const { page, requests } = await open(pageUrl, kPhone);
  await page.focus('#start-date');
  for (let part = 0; part < 3; ++part) {
    await page.keyboard.press('Backspace');
    if (part < 2) await page.keyboard.press('ArrowRight');
  }
  const emptied = await page.evaluate(() => ({
    value: document.getElementById('start-date').value,
    weekdayShown: document.getElementById('weekday').offsetParent !== null,
    weekday: document.getElementById('weekday').value,
  }));
  check('date emptied by Backspace: the weekday field shown, empty',
    emptied.value === '' && emptied.weekdayShown && emptied.weekday === '', JSON.stringify(emptied));
  for (const [index, answer] of fieldsFor({ weekday: '' }).entries()) {
    if (answer === '') continue;
    await page.focus(`#${kFields[index]}`);
    await page.keyboard.type(answer);
  }
  await page.click('#make');
  const result = await outcome(page);
  check('date emptied by Backspace: no plan until a weekday is typed', !result.made, result.status);
  await page.type('#weekday', '1');
  await page.click('#make');
  check('date emptied by Backspace: the plan once it is', (await outcome(page)).made);
  allRequests.push(...requests);
  await page.close();
}

// 10. "До нуля": the days a plan needs for its dose to run out, filled in; the plan then ends at
// zero, as the console's does with that many days. Without a reduction, why not.
{
  const { page, requests } = await open(pageUrl, kPhone);
  await page.click('#no-date');
  for (const [id, typed] of [['dose', '2'], ['weekday', '3'], ['hour', '8'], ['min', '0'], ['cut', '0']]) {
    await page.type(`#${id}`, typed);
  }
  await page.click('#to-zero');
  await page.waitForFunction(() => document.getElementById('days-note').textContent !== '');
  const refused = await page.evaluate(() => ({
    days: document.getElementById('days').value,
    note: document.getElementById('days-note').textContent,
  }));
  check('to zero without a reduction: why not, and no days put in',
    refused.days === '' && refused.note === 'Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля.',
    JSON.stringify(refused));
  await page.type('#cut', '.25');
  const afterEdit = await page.evaluate(() => document.getElementById('days-note').textContent);
  check('to zero: its note goes with the next edit', afterEdit === '', afterEdit);
  await page.click('#to-zero');
  await page.waitForFunction(() => document.getElementById('days-note').textContent !== '');
  const filled = await page.evaluate(() => ({
    days: document.getElementById('days').value,
    note: document.getElementById('days-note').textContent,
  }));
  check('to zero: the days filled in and said', filled.days === '50' &&
    filled.note === 'Подставлено дней: 50 — столько нужно, чтобы доза дошла до нуля.', JSON.stringify(filled));
  // Refused with days already there: they stay, and the note says so.
  const cutBefore = await page.evaluate(() => document.getElementById('cut').value);
  const setCut = (value) => page.evaluate((value) => {
    const field = document.getElementById('cut');
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, value);
  await setCut('0');
  await page.click('#to-zero');
  await page.waitForFunction(() => document.getElementById('days-note').textContent !== '');
  const kept = await page.evaluate(() => ({
    days: document.getElementById('days').value, note: document.getElementById('days-note').textContent,
  }));
  check('to zero refused with days typed: they stay, said so', kept.days === '50' &&
    kept.note === 'Доза не дойдёт до нуля: снижение за неделю должно быть больше нуля. Число дней в поле осталось прежним.',
    JSON.stringify(kept));
  await setCut(cutBefore);
  await page.click('#make');
  const result = await outcome(page);
  const end = await page.evaluate(() => document.getElementById('calendar-end').textContent);
  check('to zero: the plan made ends where the dose reaches zero', result.made && end.startsWith('Доза дойдёт до нуля'),
    `${result.status} ${end}`);
  const consoleDir = join(workDir, 'console-to-zero');
  await mkdir(consoleDir, { recursive: true });
  execFileSync(taper, { cwd: consoleDir, input: fieldsFor({ weekday: '3', days: filled.days }).join('\n') + '\n',
    stdio: ['pipe', 'ignore', 'ignore'] });
  if (result.made) {
    checkSameBytes('to zero: the plan is the console\'s with those days', await save(page, 'to-zero'),
      await readFile(join(consoleDir, 'table.txt')));
  }
  allRequests.push(...requests);
  await page.close();
}

// 12. The start on paper: a start moved past midnight says when that is.
for (const [fragment, start] of [
  ['#dose=2&date=2026-12-14&hour=25&min=0&cut=0.25&days=3', 'понедельник, 14 декабря 2026, 25:00 (то есть вторник, 15 декабря 2026, 01:00)'],
  ['#dose=2&weekday=7&hour=23&min=90&cut=0.25&days=3', 'воскресенье, 23 ч 90 мин (то есть понедельник, 00:30)'],
  ['#dose=2&weekday=3&hour=9&min=5&cut=0.25&days=3', 'среда, 09:05'],
]) {
  const { page, requests } = await open(pageUrl + fragment);
  await page.waitForFunction(() => document.querySelectorAll('#print-answers dd').length >= 4, { timeout: 60_000 });
  const printed = await page.evaluate(() => document.querySelectorAll('#print-answers dd')[1].textContent);
  check(`print: the start of ${fragment}`, printed === start, printed);
  allRequests.push(...requests);
  await page.close();
}

// 11. From the laptop to the phone: the plan's link copied, read back from the clipboard and
// opened in a tab of its own; the page saved with the plan inside, opened from its own file in
// a browser that has seen nothing, makes the plan, the console's, asking for nothing else.
{
  const golden = 'two-tablets-one-per-line';
  const table = await readFile(join(goldenDir, golden, 'table.txt'));
  const fragment = '#dose=2&weekday=1&hour=8&min=0&cut=0,25&days=3';
  const { page, requests, errors } = await open(pageUrl + fragment, kPhone);
  check('link: a plan made', (await outcome(page)).made);
  const cdp = await page.createCDPSession();
  for (const name of ['clipboard-read', 'clipboard-write']) {
    await cdp.send('Browser.setPermission', { permission: { name }, setting: 'granted' });
  }
  await page.click('#link-copy');
  await page.waitForFunction(() => document.getElementById('link-status').textContent !== '');
  const copied = await page.evaluate(async () => ({
    said: document.getElementById('link-status').textContent,
    clipboard: await navigator.clipboard.readText(),
    address: location.href,
  }));
  check('link: copied to the clipboard, the address of the plan, and said so',
    copied.clipboard === copied.address && copied.address.endsWith(fragment) && copied.said === 'Ссылка скопирована.',
    JSON.stringify(copied));
  const { page: linked, requests: linkedRequests } = await open(copied.clipboard, kPhone);
  check('link: opened in a tab of its own, the plan made', (await outcome(linked)).made);
  checkSameBytes('link: its table.txt the console\'s', await save(linked, 'from-the-link'), table);
  allRequests.push(...linkedRequests);
  await linked.close();

  // Where the browser cannot share (this one, on Linux), no button; where it can, the link shared.
  const shareShown = await page.$eval('#link-share', (button) => !button.hidden);
  const phone = await browser.newPage();
  await phone.setViewport(kPhone);
  await phone.evaluateOnNewDocument(() => {
    window.sharedWith = [];
    navigator.share = async (data) => { window.sharedWith.push(data); };
  });
  await phone.goto(pageUrl + fragment);
  await outcome(phone);
  await phone.click('#link-share');
  const shared = await phone.evaluate(() => ({ shared: window.sharedWith, address: location.href }));
  check('link: a share button only where the browser can share, sharing the link',
    !shareShown && shared.shared.length === 1 && shared.shared[0].url === shared.address, JSON.stringify(shared));
  await phone.close();

  // A style of an extension's, put before the page's own (as some put theirs): the copy is
  // the page's bytes still.
  await page.evaluate(() => document.head.prepend(Object.assign(document.createElement('style'), { textContent: 'p {}' })));
  const saved = await downloadOf(page, join(workDir, 'downloads', 'page-with-plan'), () => page.click('#save-page'));
  const built = await readFile(pagePath, 'utf8');
  check('page with the plan: the page itself, with the answers inside', saved.bytes !== null &&
    saved.bytes.toString('utf8') === built.replace('<script type="text/plain" id="carried-plan"></script>',
      `<script type="text/plain" id="carried-plan">${fragment.slice(1)}</script>`),
    `${saved.bytes?.length} bytes against ${built.length}`);
  check('page with the plan: saved, named for the day it is saved (a plan without a date)',
    saved.state === 'completed' && saved.name === `план-снижения-${today}.html`, `${saved.state} ${saved.name}`);
  allRequests.push(...requests);
  check('link: no script error', errors.length === 0, errors.join('; '));
  await page.close();
  if (saved.bytes !== null) {
    const fresh = await browser.createBrowserContext();
    const copyUrl = pathToFileURL(join(workDir, 'downloads', 'page-with-plan', saved.name)).href;
    const { page: copy, requests: copyRequests, errors: copyErrors } = await open(copyUrl, kPhone, fresh);
    const result = await outcome(copy);
    check('page with the plan: opened from its file, the plan made, its address the plan\'s',
      result.made && (await copy.evaluate(() => location.hash)) === fragment, result.status);
    if (result.made) checkSameBytes('page with the plan: its table.txt the console\'s', await save(copy, 'from-the-page'), table);
    const foreign = copyRequests.filter((url) => url.split('#')[0] !== copyUrl && !/^(blob|data):/.test(url));
    check('page with the plan: no request beyond itself', foreign.length === 0 && copyRequests.length > 0,
      copyRequests.join(' '));
    // A plan changed in the copy is not in its file: said beside the button that saves it.
    const unchanged = await copy.evaluate(() => document.getElementById('copy-changed').hidden);
    await copy.click('#days');
    await copy.keyboard.press('End');
    await copy.keyboard.type('0');
    await copy.click('#make');
    await outcome(copy);
    const changed = await copy.evaluate(() => ({
      shown: !document.getElementById('copy-changed').hidden,
      text: document.getElementById('copy-changed').textContent,
    }));
    check('page with the plan: a plan made anew in it said to be in the file no more', unchanged && changed.shown &&
      changed.text.startsWith('План изменён после того, как эта страница была сохранена'), JSON.stringify(changed));
    check('page with the plan: no script error', copyErrors.length === 0, copyErrors.join('; '));
    await fresh.close();
  }
}

// 8b. The plan in force is never lost or misstated by what happens meanwhile: a key typed
// while a change of pace is being made, the days going on past a change, the worker's engine
// failing, a key typed while a plan's answers are being checked, "До нуля" for answers since
// changed.
{
  // A page whose clock reads `iso`, moving on as `globalThis.clockOffset` says; a flag
  // `globalThis.spoilNow` makes the next "where it stands" question one the worker fails on.
  const openAt = async (iso, hash) => {
    const page = await pageWithClock(iso);
    await page.evaluateOnNewDocument(() => {
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function spoiled(message, ...rest) {
        if (globalThis.spoilNow && message?.kind === 'now') {
          globalThis.spoilNow = false;
          return post.call(this, { ...message, now: 'not a moment' }, ...rest);
        }
        return post.call(this, message, ...rest);
      };
    });
    await page.goto(`${pageUrl}${hash}`);
    await page.waitForFunction(() => !document.getElementById('now-box').hidden, { timeout: 20_000 });
    await settled(page);
    return page;
  };
  const chain = '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=30&change1=2026-12-16T08:00&cut1=0&days1=20';
  // Waits a few seconds for `fn` to hold in the page; what is seen then is checked either way,
  // so that a fault is said at its step, not as a wait that ran out.
  const until = (page, fn, ms = 10_000) => page.waitForFunction(fn, { timeout: ms }).then(() => true, () => false);

  // A key in the dose while a change is on its way: the changed plan comes and stays, marked.
  let page = await openAt('2026-12-20T12:00:00', chain);
  await page.evaluate(() => {
    document.getElementById('pace-cut').value = '0,125';
    document.getElementById('pace-days').value = '30';
    document.getElementById('pace-apply').click();
    const dose = document.getElementById('dose');
    dose.value += '5';
    dose.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await until(page, () => !document.getElementById('now-stale').hidden && !document.getElementById('make').disabled);
  await settled(page);
  const kept = await page.evaluate(() => ({
    result: !document.getElementById('result').hidden,
    parts: document.querySelectorAll('#parts-rows tr').length,
    hash: location.hash,
    warned: !document.getElementById('remake-warning').hidden,
    status: document.getElementById('status').textContent,
    pace: document.getElementById('pace-error').textContent,
  }));
  // The change comes, or, where the key came first, is refused at its form for answers edited.
  check('a key typed while a change is made: the plan in force kept, in the address, marked as edited',
    kept.result && kept.hash.includes('change1') && kept.warned && !kept.status.startsWith('План не составлен') &&
      (kept.parts === 3 || (kept.parts === 2 && kept.pace.startsWith('Ответы в форме изменены'))), JSON.stringify(kept));
  await page.close();

  // Days on, past the change: the lines shown follow the part in force, as "Сейчас" does.
  page = await openAt('2026-12-15T12:00:00', chain);
  const before = await page.evaluate(() => document.getElementById('shown').textContent);
  await page.evaluate(() => {
    globalThis.clockOffset += 5 * 24 * 3600 * 1000;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await until(page, () => document.getElementById('shown').textContent.startsWith('Часть 2 '));
  const after = await page.evaluate(() => ({
    shown: document.getElementById('shown').textContent,
    first: document.getElementById('preview').textContent.split('\n')[3],
    save: document.getElementById('save').textContent,
  }));
  // The change's moment and the reminders' first day offered are today's, not the plan's day.
  const offered = await page.evaluate(() => [document.getElementById('pace-from').value, document.getElementById('remind-from').value]);
  check('days on: the change and the reminders offered from today', offered[0] === '2026-12-20' && offered[1] === '2026-12-20',
    JSON.stringify(offered));
  check('days on past a change: the lines shown are the part in force',
    before.startsWith('Часть 1 ') && after.first.startsWith('08 : 46') && after.save.startsWith('Сохранить table.txt для части 2 '),
    JSON.stringify({ before, after }));

  // The worker's engine fails on a question: the plan is made again in a new one, and is
  // answered for as before.
  await page.evaluate(() => {
    globalThis.spoilNow = true;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await new Promise((done) => setTimeout(done, 500));
  await until(page, () => !document.getElementById('result').hidden && document.getElementById('make').disabled === false);
  await page.evaluate(() => {
    document.getElementById('reminders').open = true;
    document.getElementById('remind-save').click();
  });
  await until(page, () => document.getElementById('remind-status').textContent !== '' ||
    document.getElementById('remind-error').textContent !== '');
  const again = await page.evaluate(() => ({
    now: document.getElementById('now-dose').textContent,
    hash: location.hash,
    reminders: document.getElementById('remind-status').textContent || document.getElementById('remind-error').textContent,
  }));
  check('the engine failing: the plan made again in a new worker, and answered for', again.now.startsWith('Суточная доза') &&
    again.hash === chain && again.reminders.startsWith('Сохранено: '), JSON.stringify(again));
  await page.close();

  // A key typed while the plan's answers are checked, and "До нуля" for answers since changed.
  ({ page } = await open(pageUrl, kPhone));
  await page.click('#no-date');
  for (const [id, typed] of [['dose', '2'], ['weekday', '1'], ['hour', '8'], ['min', '0'], ['cut', '0,25'], ['days', '3']]) {
    await page.type(`#${id}`, typed);
  }
  await settled(page);
  await page.evaluate(() => {
    document.getElementById('answers').requestSubmit();
    const days = document.getElementById('days');
    days.value = '30';
    days.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settled(page);
  await new Promise((done) => setTimeout(done, 300));
  const typing = await page.evaluate(() => ({
    status: document.getElementById('status').textContent,
    focused: document.activeElement.id,
  }));
  check('a key typed while the answers are checked: no refusal said, the focus left where it was',
    !typing.status.includes('исправьте') && typing.focused !== 'start-date', JSON.stringify(typing));
  await page.evaluate(() => {
    document.getElementById('to-zero').click();
    const dose = document.getElementById('dose');
    dose.value = '4';
    dose.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await settled(page);
  await new Promise((done) => setTimeout(done, 300));
  const zero = await page.evaluate(() => ({ days: document.getElementById('days').value, note: document.getElementById('days-note').textContent }));
  check('"До нуля" for answers changed since: no days of the old dose put in', zero.days === '30' && zero.note === '', JSON.stringify(zero));
  await page.close();
}

// 5. Nothing requested but the page itself (and its worker, from a blob).
const foreign = allRequests.filter((url) => url.split('#')[0] !== pageUrl && !/^(blob|data):/.test(url));
check('no request beyond the page', foreign.length === 0, foreign.join(' '));
check('the requests were seen', allRequests.includes(pageUrl));
// The listing itself is held to a page that does ask elsewhere: without its policy, a copy
// with a picture from another address asks for it; with its policy, it does not.
{
  const page = await readFile(pagePath, 'utf8');
  const picture = '<img src="http://192.0.2.1/planted.png" alt="">';
  const copies = {
    'without-policy': page.replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/, ''),
    'with-policy': page,
  };
  for (const [name, text] of Object.entries(copies)) {
    const copy = join(workDir, `${name}.html`);
    await writeFile(copy, text.replace('<main>', `<main>${picture}`));
    const url = pathToFileURL(copy).href;
    const { page: tab, requests } = await open(url);
    const planted = requests.filter((request) => request.includes('192.0.2.1'));
    check(`planted picture, ${name}`, name === 'with-policy' ? planted.length === 0 : planted.length === 1,
      planted.join(' '));
    await tab.close();
  }
}

await browser.close();
console.log(`${tally.passes} passed, ${tally.failures} failed; screenshots in ${workDir}`);
process.exitCode = tally.failures === 0 ? 0 : 1;
