// Makes the plan away from the page, so that a plan of years leaves the page responsive.
// Follows engine.js in the worker's script.

let engine = null;

onmessage = async ({ data: { module, answers } }) => {
  try {
    engine ??= await Engine.start(module);
    // The engine checks the answers again itself: the plan comes only from answers it accepts.
    for (const [index, typed] of answers.entries()) {
      if (engine.accept(index, typed) !== null) {
        postMessage({ made: false, tooLarge: false });
        return;
      }
    }
    const plan = engine.makePlan();
    let lines = 0;
    if (plan.made) for (const byte of plan.bytes) if (byte === 10) ++lines;
    postMessage({ ...plan, lines }, plan.made ? [plan.bytes.buffer] : []);
  } catch (error) {
    engine = null; // a trapped instance is not used again
    postMessage({ made: false, failed: String(error) });
  }
};
