// How the browser tests tell what passed and what failed, and hold a saved plan against the
// console program's bytes.

// Where two plans differ, in UTF-8: the first line that is not the same.
export function firstDifference(got, want) {
  const lines = (bytes) => new TextDecoder('windows-1251').decode(bytes).split('\r\n');
  const [a, b] = [lines(got), lines(want)];
  const at = a.findIndex((line, i) => line !== b[i]);
  if (at < 0) return `sizes ${got.length} and ${want.length}`;
  return `line ${at + 1}: got "${a[at]}", want "${b[at]}"`;
}

// A tally of checks, each failure said with `prefix` before its name: { tally, check,
// checkSameBytes }; checkSameBytes holds `got` (null: nothing saved) to `want` byte for byte.
export function checks(prefix = '') {
  const tally = { passes: 0, failures: 0 };
  const check = (name, ok, detail = '') => {
    if (ok) {
      ++tally.passes;
    } else {
      ++tally.failures;
      console.log(`FAILED: ${prefix}${name}${detail ? `\n  ${detail}` : ''}`);
    }
  };
  const checkSameBytes = (name, got, want) => {
    const same = got !== null && Buffer.compare(got, want) === 0;
    check(name, same, same ? '' : got === null ? 'nothing saved' : firstDifference(got, want));
  };
  return { tally, check, checkSameBytes };
}

// Waits until the page shows a plan or says why none was made; `run` evaluates a function in
// the page. While the page is at work (its Cancel shown, or its answers being checked) this
// may take two minutes, a long plan in a slow engine; idle with neither for 10 s, the page has
// gone wrong, and that is thrown at once.
export async function untilOutcome(run) {
  const started = Date.now();
  let idleSince = started;
  for (;;) {
    const seen = await run(() => ({
      done: !document.getElementById('result').hidden ||
        document.getElementById('status').textContent.startsWith('План не'),
      working: !document.getElementById('cancel').hidden ||
        document.getElementById('answers').hasAttribute('aria-busy'),
      status: document.getElementById('status').textContent,
    }));
    if (seen.done) return;
    const now = Date.now();
    if (seen.working) idleSince = now;
    if (now - idleSince > 10_000 || now - started > 120_000) {
      throw new Error(`no plan and no refusal: the page ${now - idleSince > 10_000 ? 'idle for 10 s' : 'at work for 2 minutes'} (status "${seen.status}")`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
