// Makes the plan away from the page, so that a plan of years leaves the page responsive.
// Follows engine.js in the worker's script. The engine stays loaded between plans: its
// memory, once grown, serves the next plan at once.

let engine = null;

// The bytes of the first `count` lines of the plan, and how many lines it has in all.
function head(parts, count) {
  let lines = 0;
  let head = null;
  let before = 0; // bytes in the parts before this one
  for (const part of parts) {
    for (let at = part.indexOf(10); at >= 0; at = part.indexOf(10, at + 1)) {
      if (++lines === count) head = joined(parts, before + at + 1);
    }
    before += part.length;
  }
  return { head: head ?? joined(parts, before), lines };
}

// The first `size` bytes of the parts, in one array of their own.
function joined(parts, size) {
  const bytes = new Uint8Array(size);
  let filled = 0;
  for (const part of parts) {
    if (filled === size) break;
    const piece = part.subarray(0, size - filled);
    bytes.set(piece, filled);
    filled += piece.length;
  }
  return bytes;
}

onmessage = async ({ data: { request, module, answers, shownLines } }) => {
  try {
    engine ??= await Engine.start(module);
    // The engine checks the answers again itself: the plan comes only from answers it accepts.
    for (const [index, typed] of answers.entries()) {
      if (engine.accept(index, typed) !== null) {
        postMessage({ request, made: false, tooLarge: false });
        return;
      }
    }
    const plan = engine.makePlan();
    if (!plan.made) {
      postMessage({ request, ...plan });
      return;
    }
    // The whole file as the browser keeps files; the page itself gets only its first lines.
    const file = new Blob(plan.parts, { type: 'text/plain' });
    postMessage({ request, made: true, facts: plan.facts, file, ...head(plan.parts, shownLines) });
  } catch (error) {
    engine = null; // a trapped instance is not used again
    postMessage({ request, made: false, failed: String(error) });
  }
};
