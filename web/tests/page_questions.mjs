// The questions as the page's own engine has them, read from the page file: the tests and the
// benchmark type into the fields these name, in this order, and list none themselves.
import { readFile } from 'node:fs/promises';
import { Engine } from '../engine.js';

// { key, text, label, name } for each question of the page at `pagePath`, in the order asked.
export async function pageQuestions(pagePath) {
  const html = await readFile(pagePath, 'utf8');
  const found = /<script type="application\/octet-stream" id="engine">([^<]*)<\/script>/.exec(html);
  if (found === null) throw new Error(`${pagePath}: no engine in the page`);
  const module = await WebAssembly.compile(Buffer.from(found[1].trim(), 'base64'));
  return (await Engine.start(module)).texts().questions;
}

// The keys alone: the ids of the page's fields, in the order asked.
export async function pageFields(pagePath) {
  return (await pageQuestions(pagePath)).map(({ key }) => key);
}
