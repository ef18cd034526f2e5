// taper.html in one browser engine, on what differs between engines: Chromium (puppeteer over
// its own protocol), Firefox (puppeteer over WebDriver BiDi) or WebKitGTK (WebKitWebDriver,
// through a W3C WebDriver client). The page opens from disk with no error and no request
// beyond itself; a plan typed with the keyboard saves the console's bytes; a dated plan's
// calendar shows the file's times; its reminders are read by a real iCalendar parser; no
// day's count wraps; an accessibility audit (axe-core, WCAG 2.1 A and AA and best practice)
// finds nothing in each state of the page; screenshots at phone and desktop width to look at;
// with the page's clock set, a start in the past, "До нуля" and a night half said.
// Every golden case, the hundred-year plan and the rest are page_test.mjs's, in Chromium.
// Usage: node engines_test.mjs ENGINE PAGE.html TAPER GOLDEN_DIR WORK_DIR PYTHON CHECK.py
//   ENGINE: chromium, firefox or webkit; the browser's path in TAPER_BROWSER (for webkit,
//   MiniBrowser's), and for webkit the WebKitWebDriver program in TAPER_WEBDRIVER, which the
//   test starts; under xvfb-run where there is no display. The browsers run in US English,
//   so that a date field shows its parts month first.
import { execFileSync } from 'node:child_process';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { openBrowser } from './drivers.mjs';
import { checks, untilOutcome } from './checks.mjs';
import { pageFields, pageQuestions } from '../page_questions.mjs';
import { answersFor, caseAnswers } from '../answers.mjs';

const [engine, ...paths] = process.argv.slice(2);
const [pagePath, taper, goldenDir, workDir, python, remindersCheck] = paths.map((p) => resolve(p));
const pageUrl = pathToFileURL(pagePath).href;
const kPhone = { width: 360, height: 800 };
const kDesktop = { width: 1280, height: 900 };
const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const { tally, check, checkSameBytes } = checks(`${engine}: `);
// The answers' fields, in the order asked, as the page's engine names them.
const kFields = await pageFields(pagePath);
const kQuestions = await pageQuestions(pagePath);
// The answers of the usual plan with `over` put over it, a field each.
const fieldsFor = (over = {}) => answersFor(kQuestions, over);

// What an engine's automation cannot do is said, not skipped silently.
function cannot(what, why) {
  console.log(`not checked in ${engine}: ${what} (${why})`);
}

await rm(workDir, { recursive: true, force: true });
await mkdir(workDir, { recursive: true });
const browser = await openBrowser(engine);

// Listens, in the page, for what must not happen: a script error, a refused policy (the
// page's policy refuses any address beyond the page), and lists what the page fetched. The
// worker's own requests and refusals are not the page's to see: page_test.mjs lists every
// request in Chromium, the worker's included.
const kWatch = () => {
  if (window.taperTest !== undefined) return;
  window.taperTest = { errors: [], violations: [], saved: [] };
  addEventListener('error', (event) => window.taperTest.errors.push(String(event.message)));
  addEventListener('unhandledrejection', (event) => window.taperTest.errors.push(String(event.reason)));
  document.addEventListener('securitypolicyviolation', (event) =>
    window.taperTest.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  // A file the page offers is kept here, read from the page's own blob, instead of going to
  // the browser's downloads (which WebDriver does not reach): the bytes the browser would save.
  const blobs = new Map();
  const objectUrl = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = objectUrl(blob);
    blobs.set(url, blob);
    return url;
  };
  HTMLAnchorElement.prototype.click = function keep() {
    if (!this.download) return;
    const entry = { name: this.download, base64: null };
    window.taperTest.saved.push(entry);
    blobs.get(this.href).arrayBuffer().then((buffer) => {
      let text = '';
      const bytes = new Uint8Array(buffer);
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      }
      entry.base64 = btoa(text);
    });
  };
};

const kTrouble = () => ({
  ...window.taperTest,
  saved: undefined,
  // Every resource the page itself fetched: none may be an address.
  fetched: performance.getEntriesByType('resource').map((entry) => entry.name)
    .filter((name) => !/^(blob|data):/.test(name)),
  // And any address the document names, whether or not it was asked for before the watch
  // began (the links the page makes for a file are blobs).
  addresses: [...document.querySelectorAll('[src], [href]')]
    .map((element) => element.getAttribute('src') ?? element.getAttribute('href'))
    .filter((address) => !/^(blob|data):/.test(address)),
});

let saidFromLoad = false;
async function open(viewport, url = pageUrl) {
  const page = await browser.open(url, viewport, kWatch);
  if (!page.watchedFromTheStart && !saidFromLoad) {
    cannot('errors and refused requests while the page loads', 'its WebDriver runs no script before the page\'s own; watched from then on');
    saidFromLoad = true;
  }
  await page.waitFor(() => document.querySelector('label[for=dose]').textContent !== '' ||
    !document.getElementById('unsupported').hidden);
  if (!(await page.run(() => document.getElementById('unsupported').hidden))) {
    throw new Error(`${engine}: the page says this browser cannot run it`);
  }
  const width = await page.run(() => document.documentElement.clientWidth);
  if (engine === 'webkit' && width > viewport.width && viewport.width < 500) {
    // MiniBrowser's toolbar keeps its window wider than a phone; the one-column layout of a
    // phone holds up to 58rem all the same.
    cannot(`a page ${viewport.width} px wide`, `MiniBrowser's window is at least ${width} px wide; checked there`);
    check('the page as narrow as MiniBrowser goes, in the phone layout', width < 500, `${width} px`);
  } else {
    // A scroll bar may take its width (Firefox's 12 px), never more.
    check(`the page at ${viewport.width} px wide`, width <= viewport.width && width >= viewport.width - 16,
      `${width} px`);
  }
  return page;
}

// A phone-sized page whose clock reads `at` ("2027-01-25T12:00:00", local), then the plan of
// the address's fragment `hash` opened, as from a bookmark, once "Сейчас" and its parts are shown.
async function openAt(at, hash) {
  const page = await open(kPhone);
  await page.run((at, hash) => {
    const real = Date;
    const offset = new real(at).getTime() - real.now();
    globalThis.Date = class extends real {
      constructor(...args) { super(...(args.length === 0 ? [real.now() + offset] : args)); }
      static now() { return real.now() + offset; }
    };
    location.hash = hash;
  }, at, hash);
  await page.waitFor(() => !document.getElementById('now-box').hidden && !document.getElementById('parts').hidden);
  return page;
}

// The parts of a plan whose pace changed, each as its answers shown.
const kParts = () => [...document.querySelectorAll('#parts-list .part')].map((part) =>
  [...part.querySelectorAll('dd')].map((dd) => dd.textContent));

function checkNoTrouble(name, trouble) {
  check(`${name}: no error, no refused policy, nothing fetched or named beyond the page`,
    trouble.errors.length === 0 && trouble.violations.length === 0 && trouble.fetched.length === 0 &&
      trouble.addresses.length === 0,
    JSON.stringify(trouble));
}

// Clicks `selector` and returns the file it offers, once the page has read it: { name, bytes }.
async function save(page, selector) {
  const before = await page.run(() => window.taperTest.saved.length);
  await page.click(selector);
  await page.waitFor((count) => window.taperTest.saved.length > count &&
    window.taperTest.saved.at(-1).base64 !== null, before);
  const { name, base64 } = await page.run(() => window.taperTest.saved.at(-1));
  return { name, bytes: Buffer.from(base64, 'base64') };
}

async function outcome(page) {
  await untilOutcome(page.run);
  // What the form says once the engine, in the page's worker, has checked the answers in it.
  await page.waitFor(() => !document.getElementById('answers').hasAttribute('aria-busy'));
  return page.run(() => ({
    made: !document.getElementById('result').hidden,
    status: document.getElementById('status').textContent,
  }));
}

// The accessibility audit of the page as it stands; rules turned off carry their reason.
async function audit(page, state) {
  // Put in by the driver, which the page's policy does not govern.
  if (!(await page.run(() => window.axe !== undefined))) await page.inject(axeSource);
  const violations = await page.runAsync(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
  check(`accessibility audit, ${state}: no violation`, violations.length === 0, violations.join('\n  '));
}

// No day's count of halves wraps, at this width, for the longest count a day can show in
// practice as well as for those shown.
async function checkCountsOnOneLine(page, width) {
  const lines = await page.run(() => {
    const count = (p) => {
      const range = document.createRange();
      range.selectNodeContents(p);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
    };
    const cells = [...document.querySelectorAll('#calendar .day .count')];
    const shown = cells.map(count);
    const texts = cells.map((p) => p.textContent);
    cells.forEach((p) => { p.textContent = '12 половинок'; });
    const longest = cells.map(count);
    cells.forEach((p, i) => { p.textContent = texts[i]; });
    const widths = cells.map((p) => Math.round(p.getBoundingClientRect().width));
    return { cells: cells.length, shown: Math.max(...shown), longest: Math.max(...longest),
      narrowest: Math.min(...widths) };
  });
  check(`${width}: every day's count on one line, "12 половинок" too`,
    lines.cells > 0 && lines.shown === 1 && lines.longest === 1, JSON.stringify(lines));
}


try {
  // 1. The empty form, then a refused answer, audited; then a golden case typed, without a date.
  {
    const page = await open(kPhone);
    await audit(page, 'the empty form');
    await page.type('#dose', '1000');
    await page.press('Tab');
    await page.waitFor(() => document.getElementById('dose-error').textContent !== '');
    await audit(page, 'a refused answer');

    const name = 'sunday-evening-example';
    const answers = caseAnswers(join(goldenDir, name), kQuestions).fields;
    await page.click('#no-date');
    for (const [index, id] of kFields.entries()) {
      await page.clear(`#${id}`);
      await page.type(`#${id}`, answers[index]);
    }
    await page.press('Enter');
    const result = await outcome(page);
    check(`${name}: typed with the keyboard, a plan made`, result.made, result.status);
    if (result.made) {
      const file = await save(page, '#save');
      check(`${name}: offered as table.txt`, file.name === 'table.txt', file.name);
      checkSameBytes(`${name}: saved table.txt is the console's`, file.bytes,
        await readFile(join(goldenDir, name, 'table.txt')));
    }
    checkNoTrouble('a plan without a date', await page.run(kTrouble));
    await page.close();
  }

  // 2. A date typed as the field's hint says: digits, and → where the field does not move on to
  // the next part by itself (WebKit's). The browsers here show it month first.
  {
    const page = await open(kDesktop);
    const hint = await page.run(() => document.getElementById('start-date-hint').textContent);
    await page.run(() => {
      document.getElementById('start-date').value = '';
      document.getElementById('start-date').focus();
    });
    for (const [i, part] of ['01', '05', '2027'].entries()) {
      if (i > 0 && engine === 'webkit') await page.press('ArrowRight');
      await page.keys(part);
    }
    await page.press('Tab');
    // The engine, in the page's worker, answers with the weekday a moment later.
    await page.waitFor(() => document.getElementById('start-date-weekday').textContent !== '');
    const typed = await page.run(() => ({
      value: document.getElementById('start-date').value,
      weekday: document.getElementById('start-date-weekday').textContent,
    }));
    check('a date typed as the hint says: digits, → where the field does not move on',
      hint.includes('нажмите клавишу со стрелкой вправо (→)') && typed.value === '2027-01-05' && typed.weekday === 'вторник',
      `${JSON.stringify(typed)}; ${hint}`);
    await page.close();
  }

  // 3. A dated plan, at each width: its calendar against the console's file, its reminders
  // read by the parser, the counts on one line, the page audited with all of it open.
  for (const [width, viewport] of [['phone', kPhone], ['desktop', kDesktop]]) {
    const page = await open(viewport);
    // From midnight today: some of today's halves are past whenever the test runs, a night one
    // among them, and are audited too.
    const answers = fieldsFor({ weekday: '', hour: '0', days: '21' });
    // The day the page offers, by its own clock (the test may run across midnight).
    const start = await page.run(() => document.getElementById('start-date').value);
    const weekday = String(((new Date(`${start}T12:00`).getDay() + 6) % 7) + 1);
    for (const [index, id] of kFields.entries()) {
      if (answers[index] !== '') await page.type(`#${id}`, answers[index]);
    }
    await page.press('Enter');
    const result = await outcome(page);
    check(`${width}: a dated plan made`, result.made, result.status);
    if (!result.made) continue;
    await page.waitFor(() => document.querySelector('#calendar .week') !== null &&
      document.querySelector('#print-calendar .week') !== null);

    const consoleDir = join(workDir, `console-${width}`);
    await mkdir(consoleDir, { recursive: true });
    execFileSync(taper, { cwd: consoleDir, input: answers.map((answer, i) => (kFields[i] === 'weekday' ? weekday : answer)).join('\n') + '\n',
      stdio: ['pipe', 'ignore', 'ignore'] });
    const table = await readFile(join(consoleDir, 'table.txt'));
    checkSameBytes(`${width}: the dated plan saved is the console's`, (await save(page, '#save')).bytes, table);
    const fileTimes = [...new TextDecoder('windows-1251').decode(table).matchAll(/^(\d\d) : (\d\d)  \(/gm)]
      .map((match) => `${match[1]}:${match[2]}`);
    const times = await page.run(() =>
      [...document.querySelectorAll('#calendar .time')].map((time) => time.textContent.match(/\d\d:\d\d/)[0]));
    check(`${width}: the calendar's times are the file's`,
      times.length > 20 && times.join() === fileTimes.slice(0, times.length).join(),
      `${times.slice(0, 4)} / ${fileTimes.slice(0, 4)}`);
    await checkCountsOnOneLine(page, width);
    if (width === 'desktop') {
      // The narrowest window that shows the seven days side by side, found by halving.
      const sideBySide = async (px) => {
        await page.resize({ width: px, height: kDesktop.height });
        // Until the window has its width (MiniBrowser's goes no narrower than about 447 px).
        for (let tries = 0; tries < 40 && (await page.run(() => window.innerWidth)) !== px; ++tries) {
          await new Promise((done) => setTimeout(done, 50));
        }
        return page.run(() =>
          getComputedStyle(document.querySelector('#calendar .days')).gridTemplateColumns.split(' ').length === 7);
      };
      let [narrow, wide] = [320, kDesktop.width];
      while (wide - narrow > 1) {
        const middle = Math.floor((narrow + wide) / 2);
        if (await sideBySide(middle)) wide = middle; else narrow = middle;
      }
      await sideBySide(wide);
      await checkCountsOnOneLine(page, `${wide} px, the narrowest week of seven days side by side`);
      await page.resize(kDesktop);
    }

    await page.click('#reminders summary');
    await page.clear('#remind-weeks');
    await page.type('#remind-weeks', '2');
    // The page's clock, around the file asked for: no half already past then goes in.
    const localMinute = () => page.run(() => {
      const now = new Date();
      const two = (n) => String(n).padStart(2, '0');
      return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}T${two(now.getHours())}:${two(now.getMinutes())}`;
    });
    const from = await page.run(() => document.getElementById('remind-from').value);
    const before = await localMinute();
    const file = await save(page, '#remind-save');
    const after = await localMinute();
    await writeFile(join(consoleDir, 'reminders.ics'), file.bytes);
    const parsed = (() => {
      try {
        execFileSync(python, [remindersCheck, consoleDir, start, '2', `past=${before},${after}`, `reminders.ics@${from}`],
          { stdio: ['ignore', 'pipe', 'pipe'] });
        return '';
      } catch (error) {
        return `${error.stdout}${error.stderr}`;
      }
    })();
    check(`${width}: the reminders saved, named for their day, read by the iCalendar parser`,
      file.name === `taper-reminders-${from}.ics` && parsed === '', `${file.name} ${parsed}`);

    await page.click('#help summary');
    await page.click('#file-lines summary');
    await audit(page, `${width}, a plan with its calendar, reminders, lines and guide open`);
    // The calendar in sight, to look at in each engine.
    await page.run(() => document.getElementById('calendar-heading').scrollIntoView());
    await page.screenshot(join(workDir, `${width}-${engine}.png`));
    if (width === 'desktop') {
      if (page.print) {
        const pdf = await page.print();
        await writeFile(join(workDir, `plan-${engine}.pdf`), pdf);
        // The words of its first sheet, where they stand (poppler's pdftotext): the page's own
        // margins (12 mm) hold, whatever the engine's defaults.
        const boxes = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', join(workDir, `plan-${engine}.pdf`), '-'],
          { encoding: 'utf8' });
        const [, sheetWidth, sheetHeight] = boxes.match(/<page width="([\d.]+)" height="([\d.]+)"/).map(Number);
        const words = [...boxes.matchAll(/xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"/g)]
          .map((m) => m.slice(1).map(Number));
        const mm = (points) => Math.round((points * 25.4) / 72 * 10) / 10;
        const margins = {
          sheet: `${mm(sheetWidth)} × ${mm(sheetHeight)} mm`,
          left: mm(Math.min(...words.map((w) => w[0]))),
          top: mm(Math.min(...words.map((w) => w[1]))),
          right: mm(sheetWidth - Math.max(...words.map((w) => w[2]))),
          bottom: mm(sheetHeight - Math.max(...words.map((w) => w[3]))),
        };
        check('printed: A4 sheets, the words 12 mm or more from every edge',
          pdf.subarray(0, 5).toString() === '%PDF-' && /^210(\.\d)? × 297 mm$/.test(margins.sheet) &&
            words.length > 50 && Math.min(margins.left, margins.top, margins.right, margins.bottom) >= 12,
          JSON.stringify(margins));
      } else {
        cannot('the plan printed', 'its WebDriver has no print command');
      }
      if (page.printMedia) {
        await page.printMedia(true);
        await audit(page, 'the printed view');
        await page.screenshot(join(workDir, `print-${engine}.png`));
        await page.printMedia(false);
      } else {
        cannot('the printed view audited', 'its WebDriver cannot show the page as printed');
      }
    }
    checkNoTrouble(`${width}, a dated plan`, await page.run(kTrouble));
    await page.close();
  }

  // 4. With the page's clock set to Monday 14 December 2026, 21:00: a start typed five days
  // back is said at its field with the dose the plan has come to, "До нуля" fills in the days,
  // and the next half, at night, is said to be at night.
  {
    const page = await open(kPhone);
    await page.run(() => {
      const real = Date;
      const offset = new real('2026-12-14T21:00:00').getTime() - real.now();
      globalThis.Date = class extends real {
        constructor(...args) { super(...(args.length === 0 ? [real.now() + offset] : args)); }
        static now() { return real.now() + offset; }
      };
      const field = document.getElementById('start-date');
      field.value = '2026-12-09';
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    for (const [id, typed] of [['dose', '2'], ['hour', '8'], ['min', '0'], ['cut', '0.25']]) {
      await page.type(`#${id}`, typed);
    }
    await page.click('#to-zero');
    await page.waitFor(() => document.getElementById('days-note').textContent !== '' &&
      document.getElementById('start-date-warning').textContent !== '');
    const typed = await page.run(() => ({
      days: document.getElementById('days').value,
      daysNote: document.getElementById('days-note').textContent,
      dateNote: document.getElementById('start-date-warning').textContent,
    }));
    check('"До нуля": the days the dose needs to reach zero filled in', typed.days === '50' &&
      typed.daysNote === 'Подставлено дней: 50 — столько нужно, чтобы доза дошла до нуля.', JSON.stringify(typed));
    check('a start five days back: said at its field, with the dose by now', typed.dateNote ===
      'Эта дата уже прошла: по плану приём начался 9 декабря 2026; суточная доза на момент следующей половинки — 1.79 табл.',
      typed.dateNote);
    await page.click('#make');
    const result = await outcome(page);
    check('a plan begun five days back: made as typed', result.made, result.status);
    if (result.made) {
      await page.waitFor(() => document.getElementById('calendar-now').textContent !== '');
      const now = await page.run(() => document.getElementById('calendar-now').textContent);
      check('the next half, at night, said to be at night',
        now === 'План уже начался; следующая половинка — в ночь на завтра, в 02:51.', now);
    }
    // The change's form open, to look at in each engine.
    await page.click('#pace summary');
    await page.run(() => document.getElementById('pace').scrollIntoView());
    await page.screenshot(join(workDir, `pace-${engine}.png`));
    await page.click('#pace summary');
    // Reminders of the plan as it is, to hold the changed plan's against.
    await page.click('#reminders summary');
    const remindersBefore = await save(page, '#remind-save');
    // "Изменить темп" from now (the page's 21:00): the next half, 02:51, takes over at the dose
    // the plan has there; each part's file is the console's for its answers as shown.
    await page.click('#pace summary');
    await page.type('#pace-cut', '0,125');
    await page.type('#pace-days', '60');
    await page.click('#pace-apply');
    await page.waitFor(() => !document.getElementById('parts').hidden);
    const chained = await page.run(() => ({
      hash: location.hash,
      parts: [...document.querySelectorAll('#parts-list .part')].map((part) =>
        [...part.querySelectorAll('dd')].map((dd) => dd.textContent)),
      headings: [...document.querySelectorAll('#parts-list summary')].map((h) => h.textContent),
      table: [...document.querySelectorAll('#parts-rows tr')].map((row) => row.textContent),
      change: [...document.querySelectorAll('#calendar .change')].map((p) => p.textContent),
    }));
    check('"Изменить темп": the chain in the address, its parts shown, the change on its day',
      chained.hash.endsWith('&change1=2026-12-14T21:00&cut1=0,125&days1=60') && chained.parts.length === 2 &&
        chained.headings[1] === 'Часть 2 — с 15 декабря 2026, 02:51, по 12 февраля 2027, 20:43' &&
        chained.table[1] === '215 декабря 2026, 02:5112 февраля 2027, 20:431.790.73снижение на 0.125 табл. за неделю' &&
        chained.change.join() === 'С 15 декабря, 02:51 — снижение на 0.125 табл. за неделю',
      JSON.stringify(chained));
    // On paper, under the answers: the change, from the half it takes over at.
    await page.waitFor(() => document.querySelectorAll('#print-answers dd').length === 5);
    const printed = await page.run(() => document.getElementById('print-answers').textContent);
    check('the chain on paper: its change under the answers',
      printed.includes('Изменение темпа № 1:с 15 декабря 2026, 02:51, по 12 февраля 2027, 20:43 — снижение на 0.125 табл. за неделю') &&
        printed.includes('Дней в плане:66 (с 9 декабря 2026 по 12 февраля 2027)'),
      printed);
    for (const [index, answers] of chained.parts.entries()) {
      const partDir = join(workDir, `part-${index + 1}`);
      await mkdir(partDir, { recursive: true });
      execFileSync(taper, { cwd: partDir, input: answers.join('\n') + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
      // Each part's answers and file behind its heading, opened as a person opens it.
      await page.click(`#parts-list .part:nth-child(${index + 1}) summary`);
      const saved = await save(page, `#parts-list .part:nth-child(${index + 1}) button`);
      checkSameBytes(`part ${index + 1} of the chain: saved as ${saved.name}, the console's for its answers`,
        saved.bytes, await readFile(join(partDir, 'table.txt')));
    }
    // Its reminders for the same days: the old plan's events after the change cancelled, by the
    // iCalendar parser.
    const remindersAfter = await save(page, '#remind-save');
    await writeFile(join(workDir, 'before-change.ics'), remindersBefore.bytes);
    await writeFile(join(workDir, 'after-change.ics'), remindersAfter.bytes);
    const movedChecked = (() => {
      try {
        return execFileSync(python, [remindersCheck, '--moved', join(workDir, 'before-change.ics'),
          join(workDir, 'after-change.ics')], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      } catch (error) {
        return `FAIL ${error.stdout}${error.stderr}`;
      }
    })();
    const said = await page.run(() => document.getElementById('remind-status').textContent);
    check('reminders after a change: the old events cancelled, read by the parser, and said',
      !movedChecked.startsWith('FAIL') &&
        remindersAfter.name === remindersBefore.name.replace(/\.ics$/, '-changed-2026-12-15.ics') &&
        said.includes('В файле отменены напоминания прежнего плана (всего: ') &&
        said.includes('Если вы уже добавляли их в телефон'), `${movedChecked} ${remindersAfter.name} ${said}`);
    // The chain's parts and its change in the calendar, to look at in each engine.
    await page.run(() => document.getElementById('parts').scrollIntoView());
    await page.screenshot(join(workDir, `parts-${engine}.png`));
    await page.run(() => document.querySelector('#calendar .change').scrollIntoView({ block: 'center' }));
    await page.screenshot(join(workDir, `change-${engine}.png`));
    // An answer of the plan under way edited: warned, with the dose now and the remade plan's.
    await page.clear('#cut');
    await page.type('#cut', '0.5');
    // The check of "0.5" itself, not of "0" or "0." typed on the way.
    await page.waitFor(() => document.getElementById('remake-text').textContent.includes('По новому плану') &&
      !document.getElementById('answers').hasAttribute('aria-busy'));
    const warned = await page.run(() => ({
      shown: !document.getElementById('remake-warning').hidden,
      text: document.getElementById('remake-text').textContent,
    }));
    await page.run(() => document.getElementById('remake-warning').scrollIntoView({ block: 'center' }));
    await page.screenshot(join(workDir, `remake-${engine}.png`));
    check('an answer of a plan under way edited: the remake warned of, with both doses', warned.shown &&
      warned.text === 'План уже идёт: после изменения ответа он будет составлен заново с первого дня, а изменения ' +
        'темпа будут отменены. Сейчас по нему суточная доза — 1.79 табл. По новому плану она сейчас была бы 1.58 табл. ' +
        'Если нужно изменить только темп, верните прежний план и нажмите «Изменить темп».', warned.text);
    await page.click('#remake-back');
    await page.waitFor(() => !document.getElementById('parts').hidden && document.getElementById('cut').value === '0.25');
    const back = await page.run(() => ({ hash: location.hash, cut: document.getElementById('cut').value }));
    check('"Вернуть прежний план": the chain back', back.hash === chained.hash && back.cut === '0.25', JSON.stringify(back));
    checkNoTrouble('a plan begun in the past', await page.run(kTrouble));
    await page.close();
    // The same chain from its address, in a page of its own: after the page above is done
    // with, for WebKit's tabs take turns in one window, and its clock is the page's own.
    const again = await open(kPhone);
    await again.run((hash) => { location.hash = hash; }, chained.hash);
    await again.waitFor(() => !document.getElementById('parts').hidden);
    const fromLink = await again.run(kParts);
    check('the chain from its address: the same parts', JSON.stringify(fromLink) === JSON.stringify(chained.parts),
      JSON.stringify(fromLink));
    await again.close();
  }

  // 5. From the laptop to the phone: a chain's link, copied and opened in a tab of its own; the
  // page saved with the plan inside, opened from its own file with nothing after '#', makes the
  // same plan, whose parts' files are the console's, and fetches nothing.
  {
    const chain = '#dose=2&date=2026-12-14&hour=8&min=0&cut=0.25&days=21&change1=2026-12-20T00:00&cut1=0,5&days1=14';
    const page = await open(kDesktop, pageUrl + chain);
    await page.waitFor(() => !document.getElementById('parts').hidden);
    const shown = await page.run(() => ({
      link: document.getElementById('link').value,
      address: location.href,
      heading: document.getElementById('link-heading').textContent,
      parts: [...document.querySelectorAll('#parts-list .part')].map((part) =>
        [...part.querySelectorAll('dd')].map((dd) => dd.textContent)),
    }));
    check('the link: shown under the plan, the address of this plan',
      shown.heading === 'Ссылка на этот план' && shown.link === shown.address && shown.link.endsWith(chain),
      JSON.stringify(shown));
    await page.click('#link-copy');
    await page.waitFor(() => document.getElementById('link-status').textContent !== '');
    const copied = await page.run(() => document.getElementById('link-status').textContent);
    // The clipboard is read back in Chromium by page_test.mjs, whose protocol grants the page
    // the right to read it; here the page's word, and the link from its field.
    cannot('the clipboard read back', 'read in Chromium by page_test.mjs; here the link from its field');
    check('the link: copied, and said so', copied === 'Ссылка скопирована.', copied);
    await page.run(() => document.getElementById('link-box').scrollIntoView());
    await page.screenshot(join(workDir, `link-${engine}.png`));
    const linked = await open(kPhone, shown.link);
    await linked.waitFor(() => !document.getElementById('parts').hidden);
    const fromLink = await linked.run(kParts);
    check('the link opened in a tab of its own: the same plan', JSON.stringify(fromLink) === JSON.stringify(shown.parts),
      JSON.stringify(fromLink));
    await linked.close();

    const saved = await save(page, '#save-page');
    const built = await readFile(pagePath);
    const carried = saved.bytes.toString('utf8');
    check('the page with the plan: named for its start and its last change, the page itself with the answers inside',
      saved.name === 'план-снижения-2026-12-14-изменён-2026-12-20.html' &&
        carried.replace(`<script type="text/plain" id="carried-plan">${chain.slice(1)}</script>`,
          '<script type="text/plain" id="carried-plan"></script>') === built.toString('utf8'),
      `${saved.name}, ${saved.bytes.length} bytes against ${built.length}`);
    const copyPath = join(workDir, saved.name);
    await writeFile(copyPath, saved.bytes);
    const copy = await open(kPhone, pathToFileURL(copyPath).href);
    await copy.waitFor(() => !document.getElementById('parts').hidden);
    const opened = await copy.run(() => ({
      hash: location.hash,
      dose: document.getElementById('dose').value,
      parts: [...document.querySelectorAll('#parts-list .part')].map((part) =>
        [...part.querySelectorAll('dd')].map((dd) => dd.textContent)),
    }));
    check('the page with the plan, opened from its own file: the plan in its form and address',
      opened.hash === chain && opened.dose === '2' && JSON.stringify(opened.parts) === JSON.stringify(shown.parts),
      JSON.stringify(opened));
    for (const [index, answers] of opened.parts.entries()) {
      const partDir = join(workDir, `copy-part-${index + 1}`);
      await mkdir(partDir, { recursive: true });
      execFileSync(taper, { cwd: partDir, input: answers.join('\n') + '\n', stdio: ['pipe', 'ignore', 'ignore'] });
      await copy.click(`#parts-list .part:nth-child(${index + 1}) summary`);
      const file = await save(copy, `#parts-list .part:nth-child(${index + 1}) button`);
      checkSameBytes(`the page with the plan: part ${index + 1}'s file the console's`, file.bytes,
        await readFile(join(partDir, 'table.txt')));
    }
    checkNoTrouble('the page with the plan', await copy.run(kTrouble));
    await copy.close();
    await page.close();
  }

  // 5b. A taper lived with the page: 1.5 tablets from 4 January 2027, the dose held from 18
  // January, then 0.125 a week from 30 January. Opened from its link on a phone at a moment in
  // each part, "Сейчас" is in the first screen with that part's dose and pace; a keystroke in a
  // field keeps the chain, shown and in the address; made again from day 1 only once asked,
  // and Back brings the chain again; the printout starts at this week.
  {
    const lived = '#dose=1,5&date=2027-01-04&hour=8&min=0&cut=0,25&days=36&change1=2027-01-18T17:00&cut1=0&days1=14' +
      '&change2=2027-01-30T10:00&cut2=0,125&days2=60';
    const moments = [
      ['2027-01-10T12:00:00', 1, '1.27', 'Темп: снижение на 0.25 табл. за неделю с 4 января, 08:00, по 18 января, 05:36.'],
      ['2027-01-25T12:00:00', 2, '0.99', 'Темп: доза не меняется с 18 января, 17:34, по 30 января, 09:33.'],
      ['2027-02-04T12:00:00', 3, '0.90', 'Темп: снижение на 0.125 табл. за неделю с 30 января, 21:44.'],
    ];
    for (const [at, part, dose, pace] of moments) {
      const page = await openAt(at, lived);
      const now = await page.run(() => ({
        top: document.getElementById('now-box').getBoundingClientRect().top,
        bottom: document.getElementById('now-dose').getBoundingClientRect().bottom,
        height: window.innerHeight,
        dose: document.getElementById('now-dose').textContent,
        pace: document.getElementById('now-pace').textContent,
        changed: document.getElementById('now-changed').textContent,
        later: document.getElementById('now-later').textContent,
        note: document.getElementById('start-date-warning').textContent,
        save: document.getElementById('save').textContent,
      }));
      check(`"Сейчас" on ${at.slice(0, 10)}: part ${part}'s dose and pace, in the first screen`,
        now.top >= 0 && now.bottom <= now.height && now.dose === `Суточная доза на момент следующей половинки — ${dose} табл.` &&
          now.pace === pace && now.changed === (part === 3 ? 'Последнее изменение темпа — с 30 января 2027, 21:44 (частей в плане: 3).' : '') &&
          now.later === (part === 1 ? 'Затем темп изменится: с 18 января 2027, 17:34 — доза не меняется.'
            : part === 2 ? 'Затем темп изменится: с 30 января 2027, 21:44 — снижение на 0.125 табл. за неделю.' : '') &&
          now.note.endsWith(`суточная доза на момент следующей половинки — ${dose} табл.`) &&
          now.save.startsWith(`Сохранить table.txt для части ${part} (`),
        JSON.stringify(now));
      if (part === 2) await page.screenshot(join(workDir, `now-${engine}.png`));
      if (part !== 3) {
        await page.close();
        continue;
      }
      // The printout from this week (the fifth), and from the first where asked for.
      await page.waitFor(() => document.querySelector('#print-calendar .week-heading') !== null);
      const printedFrom = await page.run(() => document.querySelector('#print-calendar .week-heading').textContent);
      await page.click('#print-whole');
      await page.waitFor(() => document.querySelector('#print-calendar .week-heading')?.textContent.startsWith('Неделя 1 '));
      check('the printout from this week, the whole plan where asked for', printedFrom.startsWith('Неделя 5 '), printedFrom);
      // The change form by the first form's rules: a moment already past and a likely typo said
      // before anything is made; a reduction that would raise the dose refused.
      await page.run(() => {
        document.getElementById('pace').open = true;
        const set = (id, value) => {
          const field = document.getElementById(id);
          field.value = value;
          field.dispatchEvent(new Event('input', { bubbles: true }));
        };
        set('pace-from', '2027-02-01');
        set('pace-at', '10:00');
        set('pace-days', '30');
        set('pace-cut', '1');
      });
      await page.waitFor(() => document.getElementById('pace-warning').textContent !== '');
      const typo = await page.run(() => ({
        warning: document.getElementById('pace-warning').textContent,
        note: document.getElementById('pace-note').textContent,
      }));
      check('the change form: a typo warned of, a past moment and the dose it takes over at said',
        typo.warning.startsWith('Внимание: снижение за неделю (1 табл.) не меньше суточной дозы на момент изменения') &&
          typo.note.startsWith('Это время уже прошло: половинки с 1 февраля 2027, ') &&
          typo.note.includes('суточная доза на момент этой половинки — '), JSON.stringify(typo));
      await page.run(() => {
        const field = document.getElementById('pace-cut');
        field.value = '-0,1';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        document.getElementById('pace-apply').click();
      });
      await page.waitFor(() => document.getElementById('pace-error').textContent.startsWith('При изменении'));
      const grown = await page.run(() => ({
        error: document.getElementById('pace-error').textContent,
        parts: document.querySelectorAll('#parts-rows tr').length,
        hash: location.hash,
      }));
      check('the change form: a reduction that would raise the dose refused, nothing changed',
        grown.error === 'При изменении темпа доза не может расти: нужно число не меньше 0, например 0.125.' &&
          grown.parts === 3 && grown.hash === lived, JSON.stringify(grown));
      // "До нуля" beside the change's days, for the part it would make.
      await page.run(() => {
        const field = document.getElementById('pace-cut');
        field.value = '0,25';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        document.getElementById('pace-to-zero').click();
      });
      await page.waitFor(() => document.getElementById('pace-days-note').textContent !== '');
      const toZero = await page.run(() => ({
        days: document.getElementById('pace-days').value,
        note: document.getElementById('pace-days-note').textContent,
      }));
      check('the change form: "До нуля" puts in the days its part needs',
        /^\d+$/.test(toZero.days) && toZero.note === `Подставлено дней: ${toZero.days} — столько нужно, чтобы доза дошла до нуля.`,
        JSON.stringify(toZero));
      // "Отменить последнее изменение": the plan as it was before it, a step of the history.
      await page.run(() => document.getElementById('pace-undo').click());
      await page.waitFor(() => document.querySelectorAll('#parts-rows tr').length === 2 && !location.hash.includes('change2'));
      const before = await page.run(() => ({
        hash: location.hash, parts: document.querySelectorAll("#parts-rows tr").length,
        said: document.getElementById('pace-fixing').hidden ? '' : document.getElementById('pace-fixing').textContent,
      }));
      check('"Отменить последнее изменение": the plan before the last change, said so', before.hash === lived.replace(/&change2=.*$/, '') &&
        before.parts === 2 && before.said === 'Изменение № 2 отменено. Кнопка «Назад» браузера вернёт его.', JSON.stringify(before));
      await page.run(() => history.back());
      await page.waitFor(() => document.querySelectorAll('#parts-rows tr').length === 3);
      const redone = await page.run(() => location.hash);
      check('Back after an undo: the change again', redone === lived, redone);
      // "Исправить последнее изменение": its answers back in the form; a new reduction takes its
      // place, the plan before it as it was; Back brings it again.
      await page.waitFor(() => !document.getElementById('pace-fix').hidden);
      await page.run(() => document.getElementById('pace-fix').click());
      const fixing = await page.run(() => ({
        from: document.getElementById('pace-from').value, at: document.getElementById('pace-at').value,
        cut: document.getElementById('pace-cut').value, days: document.getElementById('pace-days').value,
        note: document.getElementById('pace-fixing').textContent, apply: document.getElementById('pace-apply').textContent,
      }));
      check('"Исправить последнее изменение": its answers in the form, said so', fixing.from === '2027-01-30' &&
        fixing.at === '10:00' && fixing.cut === '0,125' && fixing.days === '60' && fixing.apply === 'Исправить изменение' &&
        fixing.note === 'Исправляется последнее изменение (№ 2): новые ответы заменят его, а план до него останется прежним.',
        JSON.stringify(fixing));
      await page.run(() => {
        const field = document.getElementById('pace-cut');
        field.value = '0,25';
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await page.waitFor(() => document.getElementById('pace-error').textContent === '' && document.getElementById('pace-note').textContent !== '');
      await page.click('#pace-apply');
      await page.waitFor(() => location.hash.endsWith('&cut2=0,25&days2=60'));
      await page.waitFor(() => !document.getElementById('answers').hasAttribute('aria-busy') && document.querySelectorAll('#parts-rows tr').length === 3);
      const fixed = await page.run(() => ({
        hash: location.hash, pace: document.querySelector('#parts-rows tr:nth-child(3)').textContent,
        apply: document.getElementById('pace-apply').textContent, note: !document.getElementById('pace-fixing').hidden,
      }));
      check('the last change fixed: in its place, the plan before it as it was', fixed.hash === lived.replace('cut2=0,125', 'cut2=0,25') &&
        fixed.pace.includes('снижение на 0.25 табл. за неделю') && fixed.apply === 'Изменить темп' && !fixed.note, JSON.stringify(fixed));
      await page.run(() => history.back());
      await page.waitFor(() => location.hash === document.location.hash && location.hash.includes('cut2=0,125'));
      await page.waitFor(() => document.querySelector('#parts-rows tr:nth-child(3)')?.textContent.includes('0.125'));
      await page.waitFor(() => !document.getElementById('answers').hasAttribute('aria-busy'));
      await page.run(() => { document.getElementById('pace').open = false; });
      // A stray key in the dose: the chain stays, marked, in the address; typed back, it is current.
      await page.run(() => document.getElementById('dose').focus());
      await page.press('End');
      await page.keys('5');
      await page.waitFor(() => !document.getElementById('remake-warning').hidden);
      const kept = await page.run(() => ({
        result: !document.getElementById('result').hidden,
        stale: !document.getElementById('now-stale').hidden,
        hash: location.hash,
        beside: document.getElementById('remake-warning').previousElementSibling?.contains(document.getElementById('dose')) ?? false,
        warned: !document.getElementById('remake-warning').hidden,
      }));
      check('a stray key in a changed plan: the plan kept, marked, in the address, warned beside the field',
        kept.result && kept.stale && kept.hash === lived && kept.beside && kept.warned, JSON.stringify(kept));
      await page.press('Backspace');
      await page.waitFor(() => document.getElementById('remake-warning').hidden);
      const undone = await page.run(() => ({
        stale: !document.getElementById('now-stale').hidden, warned: !document.getElementById('remake-warning').hidden,
      }));
      check('the key taken back: the plan current again', !undone.stale && !undone.warned, JSON.stringify(undone));
      // Made again from day 1: asked first, naming the changes it drops; then Back.
      await page.keys('5');
      await page.click('#make');
      const asked = await page.run(() => ({
        shown: !document.getElementById('remake-confirm').hidden,
        dropped: [...document.querySelectorAll('#remake-dropped li')].map((li) => li.textContent),
        hash: location.hash,
      }));
      check('made again from day 1: asked first, the changes it drops named', asked.shown && asked.hash === lived &&
        asked.dropped.join(' | ') === 'с 18 января 2027, 17:34, по 30 января 2027, 09:33 — доза не меняется | ' +
          'с 30 января 2027, 21:44, по 21 марта 2027, 19:38 — снижение на 0.125 табл. за неделю', JSON.stringify(asked));
      await page.click('#remake-yes');
      await page.waitFor(() => document.getElementById('parts').hidden && !document.getElementById('result').hidden &&
        !location.hash.includes('change1'));
      await page.run(() => history.back());
      await page.waitFor(() => !document.getElementById('parts').hidden);
      const back = await page.run(() => ({ hash: location.hash, dose: document.getElementById('dose').value }));
      check('Back after the remake: the chain again', back.hash === lived && back.dose === '1,5', JSON.stringify(back));
      checkNoTrouble('a taper lived with the page', await page.run(kTrouble));
      await page.close();
    }
  }

  // 5c. The hold of that taper ended on 31 January at 22:04; on 1 February "Продолжить" is
  // offered, and "0.125 from now" goes on from the hold's last half, said so before it is made.
  // Then a cut by a share of the dose made with the form opens the same from its address.
  {
    const held = '#dose=1,5&date=2027-01-04&hour=8&min=0&cut=0,25&days=36&change1=2027-01-18T17:00&cut1=0&days1=14';
    // Run in the page, which takes no script from a string.
    const rows = () => [...document.querySelectorAll('#parts-rows tr')].map((row) => row.textContent);
    const page = await openAt('2027-02-01T10:00:00', held);
    const offered = await page.run(() => ({
      goOn: !document.getElementById('now-go-on').hidden, next: document.getElementById('now-next').textContent,
    }));
    check('after the hold ended: "Продолжить" offered where the plan is said to have ended',
      offered.goOn && offered.next.startsWith('План закончился, а доза до нуля не дошла'), JSON.stringify(offered));
    await page.run(() => {
      document.getElementById('pace').open = true;
      for (const [id, value] of [['pace-cut', '0,125'], ['pace-days', '60']]) {
        document.getElementById(id).value = value;
        document.getElementById(id).dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    await page.waitFor(() => document.getElementById('pace-note').textContent.includes('Последняя половинка плана'));
    const note = await page.run(() => document.getElementById('pace-note').textContent);
    check('"0.125 from now" after the hold: the form says it goes on from the last half',
      note.includes('Последняя половинка плана — 31 января 2027 в 22:04: новый темп начнётся с неё; ' +
        'суточная доза на момент этой половинки — 0.99 табл.'), note);
    await page.click('#pace-apply');
    await page.waitFor(() => document.querySelectorAll('#parts-rows tr').length === 3);
    const went = { rows: await page.run(rows), hash: await page.run(() => location.hash) };
    check('"0.125 from now" after the hold: a part from the hold\'s last half',
      went.rows[2].includes('31 января 2027, 22:04') && went.rows[2].includes('0.125') &&
        went.hash === `${held}&change2=2027-02-01T10:00&cut2=0,125&days2=60`, JSON.stringify(went));
    await page.close();

    // "Продолжить": the change form from the last half, at the pace there, the days to give.
    const fresh = await openAt('2027-02-01T10:00:00', held);
    await fresh.click('#now-go-on');
    await fresh.waitFor(() => document.getElementById('pace').open);
    const filled = await fresh.run(() => ({
      from: document.getElementById('pace-from').value, at: document.getElementById('pace-at').value,
      cut: document.getElementById('pace-cut').value, focused: document.activeElement?.id,
    }));
    check('"Продолжить": the change form from the last half, at its pace', filled.from === '2027-01-31' &&
      filled.at === '22:04' && filled.cut === '0' && filled.focused === 'pace-days', JSON.stringify(filled));
    // A cut by 10 % of the dose every 4 weeks down to a quarter, from now.
    await fresh.run(() => {
      document.getElementById('pace-by-share').click();
      for (const [id, value] of [['pace-from', '2027-02-01'], ['pace-at', '10:00'], ['pace-pct', '10'], ['pace-every', '4']]) {
        document.getElementById(id).value = value;
        document.getElementById(id).dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    await fresh.waitFor(() => document.getElementById('pace-error').textContent === '' &&
      document.getElementById('pace-note').textContent !== '');
    await fresh.click('#pace-apply');
    await fresh.waitFor(() => location.hash.includes('pct2='));
    await fresh.waitFor(() => document.querySelectorAll('#parts-rows tr').length > 4);
    const byForm = { rows: await fresh.run(rows), hash: await fresh.run(() => location.hash) };
    check('a cut by a share of the dose: its rule in the address, a part a period',
      byForm.hash === `${held}&change2=2027-02-01T10:00&pct2=10&every2=4&floor2=0.25` && byForm.rows.length > 4,
      JSON.stringify(byForm));
    await fresh.close();
    const linked = await openAt('2027-02-01T10:00:00', byForm.hash);
    await linked.waitFor(() => document.querySelectorAll('#parts-rows tr').length > 4);
    const byLink = await linked.run(rows);
    check('a cut by a share of the dose: the same chain from its address', JSON.stringify(byLink) === JSON.stringify(byForm.rows),
      JSON.stringify(byLink));
    checkNoTrouble('a plan that goes on, cut by a share', await linked.run(kTrouble));
    await linked.close();
  }

  // 5d. A half taken 40 minutes late, said in the calendar: "Приняла в другое время" moves every
  // later half by as many minutes, at the same doses; one past the next half's time refused.
  {
    const held = '#dose=1,5&date=2027-01-04&hour=8&min=0&cut=0,25&days=36&change1=2027-01-18T17:00&cut1=0&days1=14';
    const page = await openAt('2027-01-20T12:00:00', held);
    await page.waitFor(() => !document.getElementById('taken').hidden && document.getElementById('taken-half').options.length > 0);
    const before = await page.run(() => ({
      half: document.getElementById('taken-half').value,
      label: document.getElementById('taken-half').selectedOptions[0]?.textContent,
      next: document.getElementById('now-next').textContent,
    }));
    const [day, clock] = before.half.split('T');
    const later = (minutes) => {
      const [h, m] = clock.split(':').map(Number);
      const total = h * 60 + m + minutes;
      return `${String(Math.floor(total / 60)).padStart(2, '0')}:${String(total % 60).padStart(2, '0')}`;
    };
    check('"Приняла в другое время": the half last due offered first', day === '2027-01-20' && before.half <= '2027-01-20T12:00' &&
      before.label.startsWith('сегодня, 20 января, в '), JSON.stringify(before));
    await page.run((time) => {
      document.getElementById('taken').open = true;
      const field = document.getElementById('taken-at');
      field.value = time;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, later(8 * 60));
    await page.waitFor(() => document.getElementById('taken-error').textContent !== '');
    const refused = await page.run(() => document.getElementById('taken-error').textContent);
    check('a half said taken at a time still to come: refused, said why (it would be taken again)',
      refused === 'Это время ещё не наступило: укажите, когда половинку приняли на самом деле.', refused);
    await page.run((time) => {
      const field = document.getElementById('taken-at');
      field.value = time;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, later(40));
    await page.waitFor(() => document.getElementById('taken-note').textContent !== '');
    const note = await page.run(() => document.getElementById('taken-note').textContent);
    check('a half taken 40 minutes late: the form says how the rest move',
      note === 'Все следующие половинки сдвинутся на 40 мин позже, дозы останутся прежними.', note);
    await page.click('#taken-apply');
    await page.waitFor(() => location.hash.includes('&half2='));
    await page.waitFor(() => [...document.querySelectorAll('#calendar .change')].some((p) => p.textContent.startsWith('Половинка принята в')));
    const after = await page.run(() => ({
      hash: location.hash,
      said: [...document.querySelectorAll('#calendar .change')].map((p) => p.textContent).filter((t) => t.startsWith('Половинка')),
      next: document.getElementById('now-next').textContent,
      fix: !document.getElementById('pace-fix').hidden, undo: !document.getElementById('pace-undo').hidden,
    }));
    check('a half taken 40 minutes late: in the address, said in the calendar, undone but not fixed as a pace',
      after.hash === `${held}&half2=${before.half}&taken2=${day}T${later(40)}` &&
      after.said.includes(`Половинка принята в ${later(40)} вместо ${clock}`) && !after.fix && after.undo, JSON.stringify(after));
    checkNoTrouble('a half taken at another time', await page.run(kTrouble));
    await page.close();
  }

  // 6. Large print: at 320 px with the text at 200 %, and at 180 px, nothing of the form or the
  // plan (its calendar, link, parts, change of pace, reminders, guide) is wider than the page
  // or cut in its box, no time leaves its day, and the page does not scroll sideways.
  {
    const chain = '#dose=2&date=2026-12-14&hour=0&min=0&cut=0.25&days=21&change1=2026-12-20T00:00&cut1=0,5&days1=14';
    const page = await open(kPhone, pageUrl + chain);
    await page.waitFor(() => !document.getElementById('parts').hidden && document.querySelector('#calendar .week') !== null);
    const measure = () => {
      const width = document.documentElement.clientWidth;
      const name = (el) => `${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''}.${el.className} «${el.textContent.trim().slice(0, 24)}»`;
      const over = [];
      for (const el of document.querySelectorAll('#now-box *, #answers *, #result *, #help *')) {
        // Read aloud only, or a file's lines, which scroll in their own box.
        if (el.getClientRects().length === 0 || el.closest('.visually-hidden, pre')) continue;
        const box = el.getBoundingClientRect();
        if (box.left < -0.5 || box.right > width + 0.5) over.push(`${name(el)} at ${box.left}..${box.right}`);
        if (el.clientWidth > 0 && el.scrollWidth > el.clientWidth + 1) over.push(`${name(el)} ${el.scrollWidth}/${el.clientWidth}`);
      }
      for (const time of document.querySelectorAll('#calendar .time')) {
        const [cell, box] = [time.closest('.day').getBoundingClientRect(), time.getBoundingClientRect()];
        if (box.left < cell.left - 0.5 || box.right > cell.right + 0.5) over.push(`${name(time)} out of its day`);
      }
      return { width, sideways: document.documentElement.scrollWidth - width,
        times: document.querySelectorAll('#calendar .time').length, over: over.slice(0, 12) };
    };
    for (const [label, px, text] of [['320 px, text at 200 %', 320, 2], ['180 px', 180, 1]]) {
      await page.resize({ width: px, height: 800 });
      for (let tries = 0; tries < 40 && (await page.run(() => window.innerWidth)) !== px; ++tries) {
        await new Promise((done) => setTimeout(done, 50));
      }
      const width = await page.run(() => window.innerWidth);
      // A window that goes no narrower (MiniBrowser's) takes the text larger in proportion: the
      // page's sizes are in rem, so its lines are laid out as at the width asked for.
      const scale = text * Math.max(1, width / px);
      if (width !== px) cannot(`a page ${px} px wide`, `the window goes no narrower than ${width} px; the text at ${Math.round(scale * 100)} % there`);
      await page.run((scale) => {
        document.documentElement.style.fontSize = `${scale * 100}%`;
        for (const details of document.querySelectorAll('details')) details.open = true;
        // The forms shown only on a choice: the cut by a share, a half taken at another time.
        for (const id of ['pace-share', 'taken', 'now-go-on', 'pace-fix']) document.getElementById(id).hidden = false;
      }, scale);
      await page.run(() => window.scrollTo(0, 0));
      const first = await page.run(() => ({
        top: document.getElementById('now-box').getBoundingClientRect().top,
        bottom: document.getElementById('now-dose').getBoundingClientRect().bottom,
        height: window.innerHeight,
        shown: !document.getElementById('now-box').hidden,
      }));
      check(`large print, ${label}: "Сейчас" in the first screen`, first.shown && first.top >= 0 && first.bottom <= first.height,
        JSON.stringify(first));
      const found = await page.run(measure);
      check(`large print, ${label}: nothing wider than the page or cut, no time out of its day, no sideways scroll`,
        found.times > 20 && found.sideways <= 0 && found.over.length === 0, JSON.stringify(found));
      await page.run(() => document.getElementById('calendar').scrollIntoView());
      await page.screenshot(join(workDir, `large-${px}-${engine}.png`));
    }
    await page.close();
  }

} finally {
  await browser.close();
}
console.log(`${engine}: ${tally.passes} passed, ${tally.failures} failed; screenshots in ${workDir}`);
process.exitCode = tally.failures === 0 ? 0 : 1;
