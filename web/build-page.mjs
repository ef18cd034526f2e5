// Puts the page together as one self-contained file: the template with its style, its
// script, the worker's script and the engine (base64) inline, and a Content-Security-Policy
// that admits exactly these and nothing from anywhere else. The template goes in too
// (base64), so that the page can write itself out again with a plan inside.
// Usage: node build-page.mjs WEB_DIR ENGINE.wasm OUTPUT.html
import { readFile, writeFile } from 'node:fs/promises';
import { createHash } from 'node:crypto';
import { dirname, join, relative, resolve } from 'node:path';

const [webDir, enginePath, output] = process.argv.slice(2);
const read = (name) => readFile(join(webDir, name), 'utf8');

// The page's script and the worker's are ES modules. A page opened from disk can load no
// module from a file, nor start a module worker from a blob, so each goes in as one script:
// every module once, after those it imports, in a scope of its own that gives back what it
// exports. Only `import { a, b as c } from './x.js';` and `export` before a function, class
// or const are taken (an exported let could not be read live); anything else fails the build.
// Read a line at a time: no line of a module's text (a template's, say) may begin with either.
async function bundle(entry) {
  const modules = []; // { path, name, body }, each after those it imports
  const done = new Map(); // path → the name its exports go by, once bundled
  const open = new Set(); // being bundled: an import back to one is a cycle
  async function add(path) {
    if (done.has(path)) return done.get(path);
    const shown = relative(webDir, path);
    if (open.has(path)) throw new Error(`${shown}: imported in a cycle`);
    open.add(path);
    const lines = (await readFile(path, 'utf8')).split('\n');
    const exported = [];
    for (const [at, line] of lines.entries()) {
      const imported = /^import \{([^}]*)\} from '(\.{1,2}\/[\w./-]+\.js)';$/.exec(line);
      if (imported !== null) {
        const from = await add(resolve(dirname(path), imported[2]));
        const names = imported[1].split(',').map((name) => name.trim()).filter((name) => name !== '');
        const bindings = names.map((name) => {
          const [own, as] = name.split(/\s+as\s+/);
          if (!/^[\w$]+$/.test(own) || (as !== undefined && !/^[\w$]+$/.test(as))) throw new Error(`${shown}:${at + 1}: ${line}`);
          return as === undefined ? own : `${own}: ${as}`;
        });
        lines[at] = `const { ${bindings.join(', ')} } = ${from};`;
        continue;
      }
      const exporting = /^export ((?:async )?function\*? |class |const )([\w$]+)/.exec(line);
      if (exporting !== null) {
        exported.push(exporting[2]);
        lines[at] = line.slice('export '.length);
      } else if (/^\s*(import|export)\b/.test(line)) {
        throw new Error(`${shown}:${at + 1}: an import or export the page's build does not take: ${line}`);
      }
    }
    const name = `module${done.size}`;
    modules.push({ path: shown, name, body: lines.join('\n'), exported });
    open.delete(path);
    done.set(path, name);
    return name;
  }
  await add(resolve(webDir, entry));
  return modules
    .map(({ path, name, body, exported }) =>
      `// ${path}\nconst ${name} = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`)
    .join('\n');
}

const style = await read('page.css');
const script = await bundle('page/main.js');
// Classic, as a page opened from disk may start a worker from a blob only so; strict as the
// module it was.
const worker = `'use strict';\n${await bundle('worker.js')}`;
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
const called = new Set([script, worker]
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

// Each marker once, filled in one pass, as the page fills them again (page/plan_view.js).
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
