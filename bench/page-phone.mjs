// Times taper.html as a phone would run it: headless Chromium with its processor slowed four
// times (DevTools' CPU throttling, as phones are slower than this machine), the page opened
// from disk. Prints the medians of RUNS fresh tabs of: from navigation to the button enabled
// (the engine decoded, compiled and started), and from the click to the first calendar row
// on the page, for a 60-day plan and for the hundred-year one.
// Usage: node bench/page-phone.mjs PAGE.html [RUNS]   (needs `npm ci --prefix web/tests/browser`)
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { pageFields, pageQuestions } from '../web/tests/page_questions.mjs';
import { answersFor } from '../web/tests/answers.mjs';

const require = createRequire(new URL('../web/tests/browser/package.json', import.meta.url));
const { default: puppeteer } = await import(require.resolve('puppeteer-core'));

const [pagePath, runsText = '7'] = process.argv.slice(2);
const url = pathToFileURL(resolve(pagePath)).href;
const runs = Number(runsText);
const kSlowdown = Number(process.env.TAPER_SLOWDOWN ?? 4); // 1: as this machine runs it
const questions = await pageQuestions(pagePath);
const fieldsFor = (over) => answersFor(questions, over);
const plans = {
  '60 days': fieldsFor({ days: '60' }),
  '100 years': fieldsFor({ dose: '10', hour: '0', cut: '0', days: '36500' }),
};
// The page's fields in the order asked; a plan here answers each.
const fields = await pageFields(pagePath);
for (const [name, answers] of Object.entries(plans)) {
  if (answers.length !== fields.length) throw new Error(`${name}: an answer for each of ${fields}`);
}

// Marks, in the page's own clock (milliseconds from navigation), when the button is enabled
// and when the first calendar row is shown.
const kMarks = () => {
  window.taperMarks = {};
  // From the plan asked of the worker to its answer: the worker's span.
  const OwnWorker = window.Worker;
  window.Worker = function Worker(...args) {
    const worker = new OwnWorker(...args);
    const post = worker.postMessage.bind(worker);
    worker.postMessage = (message, ...rest) => {
      if (message.reply === undefined) window.taperMarks.sent ??= performance.now();
      return post(message, ...rest);
    };
    worker.addEventListener('message', ({ data }) => {
      if (data.reply === undefined) window.taperMarks.answered ??= performance.now();
    });
    return worker;
  };
  new MutationObserver(() => {
    const marks = window.taperMarks;
    const make = document.getElementById('make');
    if (marks.enabled === undefined && make !== null && !make.disabled) marks.enabled = performance.now();
    if (marks.clicked !== undefined && marks.row === undefined && document.querySelector('#calendar .week')) {
      marks.row = performance.now();
    }
  }).observe(document, { subtree: true, childList: true, attributes: true });
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await puppeteer.launch({
  executablePath: process.env.TAPER_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
});
const results = { enabled: [] };
const worker = {}; // the worker's share of each, which DevTools does not slow
for (const name of Object.keys(plans)) {
  results[name] = [];
  worker[name] = [];
}
for (let run = 0; run < runs; ++run) {
  for (const [name, answers] of Object.entries(plans)) {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 800 });
    const session = await page.createCDPSession();
    await session.send('Emulation.setCPUThrottlingRate', { rate: kSlowdown });
    await page.evaluateOnNewDocument(kMarks);
    await page.goto(url);
    await page.waitForFunction(() => window.taperMarks.enabled !== undefined, { timeout: 120_000 });
    if (name === '60 days') results.enabled.push(await page.evaluate(() => window.taperMarks.enabled));
    await page.click('#no-date');
    for (const [index, id] of fields.entries()) {
      await page.$eval(`#${id}`, (field, value) => {
        field.value = value;
        field.dispatchEvent(new Event('input'));
      }, answers[index]);
    }
    await page.evaluate(() => {
      window.taperMarks.clicked = performance.now();
      document.getElementById('make').click();
    });
    await page.waitForFunction(() => window.taperMarks.row !== undefined, { timeout: 600_000 });
    const marks = await page.evaluate(() => window.taperMarks);
    results[name].push(marks.row - marks.clicked);
    worker[name].push(marks.answered - marks.sent);
    await page.close();
  }
}
await browser.close();
console.log(`taper.html in Chromium, processor slowed ${kSlowdown}×, medians of ${runs} fresh tabs:`);
console.log(`  navigation to the button enabled: ${median(results.enabled).toFixed(0)} ms`);
// DevTools slows the page's thread only ("only supported for pages, not workers"): the
// worker's span, as measured, is added again (slowdown - 1) times for a phone's whole figure.
for (const name of Object.keys(plans)) {
  const [all, share] = [median(results[name]), median(worker[name])];
  console.log(`  click to the first calendar row, ${name}: ${all.toFixed(0)} ms, of which the worker ` +
    `${share.toFixed(0)} ms not slowed; with it slowed too: ${(all + (kSlowdown - 1) * share).toFixed(0)} ms`);
}
