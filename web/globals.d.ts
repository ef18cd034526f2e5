// The page's and the worker's scripts follow engine.js in one script each (build-page.mjs):
// its class is theirs without an import.
declare const Engine: typeof import('./engine.js').Engine;
