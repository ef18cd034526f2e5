// Puts the page together as one self-contained file: the template with its style, its
// script, the worker's script and the engine (base64) inline, and a Content-Security-Policy
// that admits exactly these and nothing from anywhere else. The template goes in too
// (base64), so that the page can write itself out again with a plan inside.
// Usage: node build-page.mjs WEB_DIR ENGINE.wasm OUTPUT.html
import { readFile, writeFile } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import { join } from 'node:path';

const [webDir, enginePath, output] = process.argv.slice(2);
const read = (name) => readFile(join(webDir, name), 'utf8');

const engine = await read('engine.js');
const style = await read('page.css');
const script = engine + '\n' + (await read('page.js'));
// A page opened from disk may start a worker from a blob only as a classic script.
const worker = engine.replace(/^export /gm, '') + '\n' + (await read('worker.js'));
const template = await read('page.html');
for (const [name, text] of Object.entries({ style, script, worker, template })) {
  // The parser would change a carriage return, and the page could not write itself again.
  if (text.includes('\r')) throw new Error(`${name}: a carriage return`);
}
for (const [name, text] of Object.entries({ style, script, worker })) {
  if (/<\/(script|style)|<!--/i.test(text)) throw new Error(`${name}: text that ends its element`);
}

// The contract with the engine, held to its list both ways: every call the scripts make is
// listed and exported, every export is listed and called.
const engineBytes = await readFile(enginePath);
const listed = new Set((await read('exports.txt')).split('\n').map((line) => line.trim())
  .filter((line) => line !== '' && !line.startsWith('#')));
const exported = new Set(WebAssembly.Module.exports(new WebAssembly.Module(engineBytes))
  .map(({ name }) => name).filter((name) => name.startsWith('taper_')));
const called = new Set([engine, await read('page.js'), await read('worker.js')]
  .flatMap((text) => [...text.matchAll(/\bcalls\.(taper_\w+)/g)].map((match) => match[1])));
const differences = [
  ...[...listed].filter((name) => !exported.has(name)).map((name) => `${name}: listed, not exported by the engine`),
  ...[...exported].filter((name) => !listed.has(name)).map((name) => `${name}: exported by the engine, not listed`),
  ...[...called].filter((name) => !listed.has(name)).map((name) => `${name}: called by the page, not listed`),
  ...[...listed].filter((name) => !called.has(name)).map((name) => `${name}: listed, never called`),
];
if (differences.length > 0) throw new Error(`web/exports.txt and the engine differ:\n  ${differences.join('\n  ')}`);

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  'worker-src blob:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

// Each marker once, filled in one pass, as page.js fills them again.
const parts = {
  CSP: policy,
  STYLE: style,
  ENGINE: engineBytes.toString('base64'),
  WORKER: worker,
  SCRIPT: script,
  SOURCE: Buffer.from(template, 'utf8').toString('base64'),
  PLAN: '',
};
for (const marker of Object.keys(parts)) {
  if (template.split(`@${marker}@`).length !== 2) throw new Error(`@${marker}@: not exactly once in page.html`);
}
const page = template.replace(/@([A-Z]+)@/g, (whole, marker) => parts[marker] ?? whole);
await writeFile(output, page);
