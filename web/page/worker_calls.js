// The page's calls to its worker, which holds the page's one engine: it checks the form,
// reads the address, makes a plan away from the page and then answers questions about it.
// Each plan asked for has a token: a reply for any plan but the last one asked for is dropped,
// and a question about another never goes, so that what comes back is always about the plan
// the page asked for last. A question of the form is of no plan: it has its own number.
import { $ } from './dom.js';

/** @typedef {import('../types.js').Reply} Reply */
/** @typedef {import('../types.js').Question} Question */

/** @type {Worker | null} */
let worker = null;
/** @type {string | null} */
let workerUrl = null;
let token = 0; // the plan asked for last
/** @type {Map<string, (reply: any) => void>} the replies awaited about it, by question */
const pending = new Map();
/** @type {Map<number, (reply: any) => void>} the replies awaited of the form's questions */
const formPending = new Map();
let asked = 0; // the form's questions asked
/** @type {WebAssembly.Module | null} the engine, compiled once, for each worker started */
let engineModule = null;
/** @type {((plan: import('../types.js').PlanReply) => void) | null} */
let planHandler = null;
/** @type {(() => void) | null} */
let failureHandler = null;

/** The token of the plan asked for last: the one whose replies are taken. */
export function currentPlan() {
  return token;
}

/** Lets the plan asked for last go: nothing more of it is taken, nor asked. */
export function letPlanGo() {
  ++token;
  pending.clear();
}

export function workerRunning() {
  return worker !== null;
}

// Ends the worker, and every question awaited of it; the page's busy state is plan_view's.
export function endWorker() {
  worker?.terminate();
  worker = null;
  // What it held is gone with it: no question of that plan goes to the next one.
  ++token;
  if (workerUrl !== null) URL.revokeObjectURL(workerUrl);
  workerUrl = null;
  pending.clear();
  // The form's questions go to the next worker; those waiting hear that this one ended.
  for (const resolve of formPending.values()) resolve({ failed: 'worker ended' });
  formPending.clear();
}

// A plan's reply has no reply's name; an answer to a question has one.
/**
 * @param {Exclude<Reply, import('../types.js').FormReply>} reply
 * @returns {reply is import('../types.js').PlanReply}
 */
const isPlanReply = (reply) => reply.reply === undefined;

/**
 * Where the worker's replies go, and the engine it starts: set once, as the page starts.
 * @param {WebAssembly.Module} module
 * @param {(plan: import('../types.js').PlanReply) => void} onPlan   each plan's reply
 * @param {() => void} onFailure   the browser stopped the worker
 */
export function setUpWorker(module, onPlan, onFailure) {
  engineModule = module;
  planHandler = onPlan;
  failureHandler = onFailure;
}

/** Starts the worker, where none runs: false where the browser does not let it. */
export function startWorker() {
  if (worker !== null) return true;
  const source = new Blob([$('worker-source').textContent], { type: 'text/javascript' });
  workerUrl = URL.createObjectURL(source);
  // Classic: a page opened from disk cannot start a module worker from a blob.
  try {
    worker = new Worker(workerUrl);
  } catch {
    endWorker();
    return false;
  }
  /** @param {MessageEvent<Reply>} event */
  worker.onmessage = ({ data }) => {
    if ('ask' in data) {
      formPending.get(data.ask)?.(data);
      formPending.delete(data.ask);
      // A trapped engine is not asked again: the next question starts a fresh one, and the
      // plan it held is made there again.
      if ('failed' in data) {
        endWorker();
        failureHandler?.();
      }
      return;
    }
    if (data.request !== token) return;
    if (!isPlanReply(data)) {
      pending.get(data.reply)?.(data);
      pending.delete(data.reply);
      // The engine that failed is started anew, without the plan it held: made there again.
      if ('failed' in data) {
        endWorker();
        failureHandler?.();
      }
      return;
    }
    planHandler?.(data);
  };
  worker.onerror = () => {
    endWorker();
    failureHandler?.();
  };
  /** @type {import('../types.js').StartEngine} */
  const start = { module: engineModule };
  worker.postMessage(start);
  return true;
}

/**
 * Asks the worker's engine a question of the form; resolves with its reply, or with `failed`
 * where no worker can answer.
 * @param {import('../types.js').FormQuestion} question
 * @returns {Promise<any>}
 */
export function askForm(question) {
  if (!startWorker()) return Promise.resolve({ failed: 'no worker' });
  const running = worker;
  const ask = ++asked;
  return new Promise((resolve) => {
    formPending.set(ask, resolve);
    running.postMessage({ ...question, ask });
  });
}

/**
 * Asks for a plan, under the token of the plan asked for last.
 * @param {Omit<import('../types.js').PlanRequest, 'request'>} asked
 */
export function askPlan(asked) {
  /** @type {import('../types.js').PlanRequest} */
  const message = { ...asked, request: token };
  worker?.postMessage(message);
}

// Asks the worker about plan `plan`; resolves with its reply, or never, once that plan is gone.
// A reply that failed has only `failed`: what the kinds below give may be missing.
/**
 * @param {number} plan
 * @param {Question} question
 * @returns {Promise<any>}
 */
function ask(plan, question) {
  if (plan !== token) return new Promise(() => {});
  if (worker === null) return Promise.resolve({ failed: 'no worker' });
  const running = worker;
  return new Promise((resolve) => {
    const id = `${token}:${Math.random()}`;
    pending.set(id, resolve);
    /** @type {Question & import('../types.js').Asked} */
    const asked = { ...question, request: token, reply: id };
    running.postMessage(asked);
  });
}

/** @type {(plan: number) => Promise<Partial<import('../types.js').PaperAnswer>>} */
export const askPaper = (plan) => ask(plan, { kind: 'paper' });
/** @type {(plan: number, first: number, count: number) => Promise<Partial<import('../types.js').RowsAnswer>>} */
export const askRows = (plan, first, count) => ask(plan, { kind: 'rows', first, count });
/** @type {(plan: number, now: Date, today: string) => Promise<Partial<import('../types.js').NowAnswer>>} */
export const askNow = (plan, now, today) => ask(plan, { kind: 'now', now, today });
/**
 * @type {(plan: number, from: string, weeks: string, now: Date) =>
 *   Promise<Partial<import('../types.js').RemindersRefused & import('../types.js').RemindersMade>>}
 */
export const askReminders = (plan, from, weeks, now) => ask(plan, { kind: 'reminders', from, weeks, now });
