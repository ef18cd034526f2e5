// One way to drive a tab in each browser engine, for engines_test.mjs: Chromium and Firefox
// through puppeteer-core (Chromium's own protocol, WebDriver BiDi), WebKitGTK through
// WebKitWebDriver and selenium-webdriver's W3C client. What an engine's automation lacks
// (print, the print media) is left undefined, for the test to say so.
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key } from 'selenium-webdriver';

const kTimeout = 120_000;

export async function openBrowser(engine) {
  if (engine === 'chromium' || engine === 'firefox') return puppeteerBrowser(engine);
  if (engine === 'webkit') return webkitBrowser();
  throw new Error(`no engine ${engine}: chromium, firefox or webkit`);
}

async function puppeteerBrowser(engine) {
  const browser = await puppeteer.launch({
    browser: engine === 'firefox' ? 'firefox' : 'chrome',
    executablePath: process.env.TAPER_BROWSER || (engine === 'firefox' ? '/usr/bin/firefox-esr' : '/usr/bin/chromium'),
    headless: true,
    args: engine === 'chromium' ? ['--lang=en-US', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])] : [],
    extraPrefsFirefox: { 'intl.locale.requested': 'en-US', 'intl.regional_prefs.use_os_locales': false },
    env: { ...process.env, LANG: 'en_US.UTF-8' },
  });
  return {
    // `watch` runs in the page before any of its own scripts.
    async open(url, viewport, watch) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.evaluateOnNewDocument(watch);
      await page.goto(url);
      return {
        watchedFromTheStart: true,
        run: (fn, ...args) => page.evaluate(fn, ...args),
        runAsync: (fn, ...args) => page.evaluate(fn, ...args),
        inject: (source) => page.evaluate(source),
        waitFor: (fn, ...args) => page.waitForFunction(fn, { timeout: kTimeout, polling: 100 }, ...args),
        type: (selector, text) => page.type(selector, text),
        keys: (text) => page.keyboard.type(text),
        async clear(selector) {
          await page.focus(selector);
          await page.keyboard.down('Control');
          await page.keyboard.press('KeyA');
          await page.keyboard.up('Control');
          await page.keyboard.press('Backspace');
        },
        press: (key) => page.keyboard.press(key),
        click: (selector) => page.click(selector),
        screenshot: (path) => page.screenshot({ path }),
        print: async () => Buffer.from(await page.pdf({ format: 'A4' })),
        // Firefox's BiDi has no way to show the page as printed.
        printMedia: engine === 'chromium' ? (on) => page.emulateMediaType(on ? 'print' : null) : undefined,
        resize: (size) => page.setViewport(size),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// A free port on this machine for the driver to listen on.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

async function webkitBrowser() {
  const port = await freePort();
  const driverProcess = spawn(process.env.TAPER_WEBDRIVER || 'WebKitWebDriver', [`--port=${port}`],
    { stdio: 'ignore', env: { ...process.env, LANG: 'en_US.UTF-8', LANGUAGE: 'en_US' } });
  let started = true;
  driverProcess.on('error', (error) => {
    started = false;
    console.log(`WebKitWebDriver did not start: ${error.message}`);
  });
  // However the test ends, the driver (and the browser it started) go with it.
  process.on('exit', () => driverProcess.kill());
  const address = `http://127.0.0.1:${port}`;
  let driver = null;
  for (let tries = 0; driver === null; ++tries) {
    try {
      driver = await new Builder()
        .usingServer(address)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': {
            binary: process.env.TAPER_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
            args: ['--automation'],
          },
        })
        .build();
    } catch (error) {
      if (tries > 50 || !started) {
        driverProcess.kill();
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
  await driver.manage().setTimeouts({ script: kTimeout, pageLoad: kTimeout });
  const run = (fn, ...args) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
  // The window's frame and toolbar take some of it: the page gets the size asked for.
  async function resize(size) {
    const frame = await run(() => [window.outerWidth - window.innerWidth, window.outerHeight - window.innerHeight]);
    await driver.manage().window().setRect({ width: size.width + frame[0], height: size.height + frame[1] });
  }
  const keys = { Enter: Key.ENTER, Tab: Key.TAB, Backspace: Key.BACK_SPACE, ArrowRight: Key.ARROW_RIGHT, Home: Key.HOME, End: Key.END };
  return {
    // One window for every tab in turn: the page is loaded afresh in it. WebDriver runs no
    // script before the page's own: `watch` runs once it has loaded.
    async open(url, viewport, watch) {
      await resize(viewport);
      await driver.get('about:blank');
      await driver.get(url);
      await run(watch);
      const element = (selector) => driver.findElement(By.css(selector));
      return {
        watchedFromTheStart: false,
        run,
        async runAsync(fn, ...args) {
          const result = await driver.executeAsyncScript(
            `const done = arguments[arguments.length - 1];
             Promise.resolve((${fn}).apply(null, [...arguments].slice(0, -1)))
               .then(done, (error) => done({ failed: String(error) }));`, ...args);
          if (result?.failed !== undefined) throw new Error(result.failed);
          return result;
        },
        inject: (source) => driver.executeScript(source),
        async waitFor(fn, ...args) {
          for (const end = Date.now() + kTimeout; !(await run(fn, ...args));) {
            if (Date.now() > end) throw new Error(`timed out waiting for ${fn}`);
            await new Promise((resolve) => setTimeout(resolve, 100));
          }
        },
        type: (selector, text) => element(selector).sendKeys(text),
        // Into what has the focus, without focusing it again (which starts a date field over).
        keys: (text) => driver.actions().sendKeys(text).perform(),
        clear: (selector) => element(selector).sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE),
        press: (key) => driver.actions().sendKeys(keys[key]).perform(),
        click: (selector) => element(selector).click(),
        screenshot: async (path) => writeFile(path, Buffer.from(await driver.takeScreenshot(), 'base64')),
        resize,
        close: async () => {},
      };
    },
    async close() {
      try {
        await driver.quit();
      } finally {
        driverProcess.kill();
      }
    },
  };
}
