// How the browser tests hold a saved plan against the console program's bytes.

// Where two plans differ, in UTF-8: the first line that is not the same.
export function firstDifference(got, want) {
  const lines = (bytes) => new TextDecoder('windows-1251').decode(bytes).split('\r\n');
  const [a, b] = [lines(got), lines(want)];
  const at = a.findIndex((line, i) => line !== b[i]);
  if (at < 0) return `sizes ${got.length} and ${want.length}`;
  return `line ${at + 1}: got "${a[at]}", want "${b[at]}"`;
}

// Whether `got` (null: nothing saved) is `want` byte for byte, and if not, what differs.
export function sameBytes(got, want) {
  const same = got !== null && Buffer.compare(got, want) === 0;
  return { same, detail: same ? '' : got === null ? 'nothing saved' : firstDifference(got, want) };
}
