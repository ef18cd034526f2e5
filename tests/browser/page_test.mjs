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

const [pagePath, taper, goldenDir, workDir] = process.argv.slice(2).map((p) => resolve(p));
const pageUrl = pathToFileURL(pagePath).href;
const kPhone = { width: 360, height: 800 };
const kDesktop = { width: 1280, height: 900 };

let passes = 0;
let failures = 0;
function check(name, ok, detail = '') {
  if (ok) {
    ++passes;
  } else {
    ++failures;
    console.log(`FAILED: ${name}${detail ? `\n  ${detail}` : ''}`);
  }
}

// Where two plans differ, in UTF-8: the first line that is not the same.
function firstDifference(got, want) {
  const lines = (bytes) => new TextDecoder('windows-1251').decode(bytes).split('\r\n');
  const [a, b] = [lines(got), lines(want)];
  const at = a.findIndex((line, i) => line !== b[i]);
  if (at < 0) return `sizes ${got.length} and ${want.length}`;
  return `line ${at + 1}: got "${a[at]}", want "${b[at]}"`;
}

function checkSameBytes(name, got, want) {
  const same = got !== null && Buffer.compare(got, want) === 0;
  check(name, same, same ? '' : got === null ? 'nothing saved' : firstDifference(got, want));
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
// (and the worker it starts from a blob) is refused.
async function open(url, viewport = kDesktop) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    requests.push(request.url());
    const own = request.url() === url || request.url().startsWith('blob:');
    own ? request.continue() : request.abort();
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(
    () => document.querySelector('label[for=q0]').textContent !== '' ||
      !document.getElementById('unsupported').hidden);
  return { page, requests, errors };
}

// Types the answers with the keyboard alone: a field, Tab to the next, Enter to make the plan.
async function typeAnswers(page, answers) {
  await page.focus('#q0');
  for (const [index, answer] of answers.entries()) {
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type(answer);
    if (index < answers.length - 1) await page.keyboard.press('Tab');
  }
  await page.keyboard.press('Enter');
}

async function outcome(page) {
  await page.waitForFunction(
    () => !document.getElementById('result').hidden ||
      document.getElementById('status').textContent.startsWith('План не'),
    { timeout: 120_000 });
  return page.evaluate(() => ({
    made: !document.getElementById('result').hidden,
    status: document.getElementById('status').textContent,
    facts: document.getElementById('facts').textContent,
    warnings: [...document.querySelectorAll('#warnings p')].map((p) => p.textContent),
    preview: document.getElementById('preview').textContent,
    shown: document.getElementById('shown').textContent,
  }));
}

// Presses Save and returns the bytes downloaded, with the file's name.
async function save(page, name) {
  const dir = join(workDir, 'downloads', name);
  await mkdir(dir, { recursive: true });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: dir, eventsEnabled: true,
  });
  const done = new Promise((resolve) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state !== 'inProgress') resolve(event.state);
    });
  });
  await page.click('#save');
  const state = await done;
  const files = await readdir(dir);
  check(`${name}: saved as table.txt`, state === 'completed' && files.join() === 'table.txt',
    `${state}: ${files}`);
  return files.includes('table.txt') ? readFile(join(dir, 'table.txt')) : null;
}

const allRequests = [];

// 1. Every golden case of six answers, typed as a person types them.
for (const name of (await readdir(goldenDir)).sort()) {
  const dir = join(goldenDir, name);
  const answers = words(await readFile(join(dir, 'answers.txt'), 'utf8'));
  if (answers.length !== 6 || !existsSync(join(dir, 'table.txt'))) continue;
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

// 2. A refused answer: its text at its field, tied to it, and no plan.
{
  const dir = join(goldenDir, 'decimal-comma-refused');
  const refusal = linesOf(await readFile(join(dir, 'console.txt'), 'utf8'))[1];
  const { page, requests } = await open(pageUrl, kPhone);
  await typeAnswers(page, ['2,5', '1', '8', '0', '0.25', '3']);
  const result = await outcome(page);
  check('refused: no plan', !result.made && result.status.startsWith('План не составлен'),
    result.status);
  const field = await page.evaluate(() => {
    const input = document.getElementById('q0');
    const tied = input.getAttribute('aria-describedby').split(' ');
    const error = document.getElementById(tied.find((id) => id.endsWith('-error')));
    return {
      error: error.textContent,
      invalid: input.getAttribute('aria-invalid'),
      focused: document.activeElement === input,
      saveShown: document.getElementById('save').offsetParent !== null,
    };
  });
  check("refused: the console's text at the field", field.error === refusal,
    `${field.error} / ${refusal}`);
  check('refused: the field marked and focused', field.invalid === 'true' && field.focused);
  check('refused: nothing to save', !field.saveShown);
  await page.screenshot({ path: join(workDir, 'phone-refused.png'), fullPage: true });
  allRequests.push(...requests);
  await page.close();
}

// 2b. One tab, two plans: a changed answer takes the first plan off the page at once, and
// the second plan, made by the same worker, is the second case's.
{
  const [first, second] = ['sunday-evening-example', 'two-tablets-one-per-line'];
  const answersOf = async (name) => words(await readFile(join(goldenDir, name, 'answers.txt'), 'utf8'));
  const { page, requests } = await open(pageUrl);
  await typeAnswers(page, await answersOf(first));
  check('two plans: the first made', (await outcome(page)).made);
  await page.type('#q5', '0');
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

// 2c. Enter in a field goes on to the next empty one, with nothing marked; once all hold an
// answer, Enter makes the plan.
{
  const { page, requests } = await open(pageUrl, kPhone);
  await page.focus('#q0');
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  const step = await page.evaluate(() => ({
    focused: document.activeElement.id,
    marked: [...document.querySelectorAll('.error')].filter((p) => p.textContent !== '').length,
    status: document.getElementById('status').textContent,
  }));
  check('Enter: on to the next field, nothing marked',
    step.focused === 'q1' && step.marked === 0 && step.status === '', JSON.stringify(step));
  const hints = await page.evaluate(() => [...document.querySelectorAll('#answers input')]
    .map((input) => input.getAttribute('aria-describedby').split(' ')
      .every((id) => document.getElementById(id) !== null)));
  check('every hint and error tied to its field', hints.every(Boolean), `${hints}`);
  allRequests.push(...requests);
  await page.close();
}

// 3. A hundred years: the first weeks shown, the page answering while it is made, the whole
// file saved, as the console program writes it.
{
  const answers = ['10', '1', '0', '0', '0', '36500'];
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
  check('100 years: the file is the long one', want.length > 25_000_000, `${want.length}`);
  allRequests.push(...requests);
  await page.close();
}

// 4. Phone and desktop: labels, keyboards, touch sizes, no sideways scrolling, the advice in
// sight before any answer, the guide a click away.
for (const [width, viewport] of [['phone', kPhone], ['desktop', kDesktop]]) {
  const { page, requests } = await open(pageUrl, viewport);
  const layout = await page.evaluate(() => ({
    labels: [...document.querySelectorAll('#answers input')].map((input) => input.labels[0]?.textContent),
    keyboards: [...document.querySelectorAll('#answers input')].map((input) => input.inputMode),
    smallest: Math.min(...[...document.querySelectorAll('input, button:not([hidden])')]
      .filter((element) => element.offsetParent !== null)
      .map((element) => element.getBoundingClientRect().height)),
    sideways: document.documentElement.scrollWidth - window.innerWidth,
    adviceBottom: document.getElementById('advice').getBoundingClientRect().bottom,
  }));
  const prompts = linesOf(await readFile(join(goldenDir, 'sunday-evening-example', 'console.txt'), 'utf8'))
    .filter((_, i) => i !== 1).slice(0, 6);
  check(`${width}: each field labelled with the console's question`,
    JSON.stringify(layout.labels) === JSON.stringify(prompts), `${layout.labels}`);
  // The fractions get the full keyboard: a decimal keypad may offer only a comma.
  check(`${width}: a numeric keyboard for each whole number`,
    layout.keyboards.join() === 'text,numeric,numeric,numeric,text,numeric', layout.keyboards.join());
  check(`${width}: fields and buttons large enough to touch`, layout.smallest >= 44, `${layout.smallest}`);
  check(`${width}: no sideways scrolling`, layout.sideways <= 0, `${layout.sideways}px`);
  check(`${width}: the advice in sight at once`, layout.adviceBottom <= viewport.height,
    `${layout.adviceBottom}`);
  const answers = words(await readFile(join(goldenDir, 'sunday-evening-example', 'answers.txt'), 'utf8'));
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

// 5. Nothing requested but the page itself (and its worker, from a blob).
const foreign = allRequests.filter((url) => url !== pageUrl && !url.startsWith('blob:'));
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
console.log(`${passes} passed, ${failures} failed; screenshots in ${workDir}`);
process.exitCode = failures === 0 ? 0 : 1;
