// The page's face: the form, the worker that makes the plan, and the plan shown and saved.
// Follows engine.js in the page's script; every rule and text of the plan is the engine's.

const kShownLines = 400; // enough for the first weeks; the whole plan is in the saved file

const $ = (id) => document.getElementById(id);
const fields = [...document.querySelectorAll('#answers input')];
const touched = new Set(); // fields whose refusal is shown: typed in, left, or submitted
let engine = null;
let module = null;
let worker = null;
let workerUrl = null;
let request = 0; // the plan asked for last; a reply to an earlier one is dropped
let busy = false;
let planFile = null;

function engineBytes() {
  const text = atob($('engine').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Checks every field in the order asked (a later rule may read an earlier answer) and shows
// each touched field's refusal at it; the index of the first refused field, or -1.
function checkFields() {
  let firstRefused = -1;
  fields.forEach((field, index) => {
    const refusal = engine.accept(index, field.value);
    if (refusal !== null && firstRefused < 0) firstRefused = index;
    const shown = touched.has(index) ? refusal ?? '' : '';
    $(`q${index}-error`).textContent = shown;
    field.setAttribute('aria-invalid', shown === '' ? 'false' : 'true');
  });
  return firstRefused;
}

function say(text) {
  $('status').textContent = text;
}

function setBusy(now) {
  // Focus on a button about to be disabled or hidden would fall to the page's start.
  const focused = document.activeElement;
  busy = now;
  $('make').disabled = busy;
  $('cancel').hidden = !busy;
  say(busy ? 'Составляю план…' : '');
  if (busy && focused === $('make')) $('cancel').focus();
  if (!busy && focused === $('cancel')) $('make').focus();
}

// A plan no longer matching the answers is not offered: saved, it would mislead.
function dropPlan() {
  ++request;
  planFile = null;
  if (!$('result').hidden) say('Ответы изменены: составьте план заново.');
  $('result').hidden = true;
  $('preview').textContent = '';
}

function stopWorker() {
  worker?.terminate();
  worker = null;
  if (workerUrl !== null) URL.revokeObjectURL(workerUrl);
  workerUrl = null;
  setBusy(false);
}

function startWorker() {
  const source = new Blob([$('worker-source').textContent], { type: 'text/javascript' });
  workerUrl = URL.createObjectURL(source);
  // Classic: a page opened from disk cannot start a module worker from a blob.
  try {
    worker = new Worker(workerUrl);
  } catch {
    stopWorker();
    return false;
  }
  worker.onmessage = ({ data }) => {
    if (data.request !== request) return;
    setBusy(false);
    showPlan(data);
  };
  worker.onerror = () => {
    stopWorker();
    say('План не составлен: браузер прервал расчёт.');
  };
  return true;
}

function showPlan(plan) {
  if (!plan.made) {
    say(
      plan.tooLarge
        ? 'План не составлен: он больше 512 МБ, в браузере такой файл не сохранить. Его составит программа taper.'
        : plan.failed
          ? 'План не составлен: расчёт в браузере прервался (возможно, не хватило памяти).'
          : 'План не составлен: проверьте ответы.',
    );
    return;
  }
  planFile = plan.file;
  const [facts, ...warnings] = plan.facts;
  $('facts').textContent = facts;
  // What the facts already say (a plan without a half, one cut short) is not said twice.
  $('warnings').replaceChildren(
    ...warnings.filter((text) => !facts.includes(text)).map((text) => {
      const line = document.createElement('p');
      line.className = 'warning';
      line.textContent = text[0].toUpperCase() + text.slice(1) + '.';
      return line;
    }),
  );
  // Only the first lines go into the page: a plan of years has millions.
  $('preview').textContent = new TextDecoder('windows-1251').decode(plan.head);
  const shown = Math.min(kShownLines, plan.lines);
  $('shown').textContent =
    shown < plan.lines
      ? `Показаны первые ${shown} строк из ${plan.lines}; весь план — в файле, который даёт кнопка «Сохранить table.txt».`
      : 'План целиком, как в файле table.txt:';
  $('result').hidden = false;
  $('result-heading').focus();
}

function savePlan() {
  if (planFile === null) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(planFile);
  link.download = 'table.txt';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function makePlan(event) {
  event.preventDefault();
  fields.forEach((_, index) => touched.add(index));
  dropPlan();
  const refused = checkFields();
  if (refused >= 0) {
    say('План не составлен: исправьте отмеченные ответы.');
    fields[refused].focus();
    return;
  }
  if (worker === null && !startWorker()) {
    say('План не составлен: браузер не дал запустить расчёт.');
    return;
  }
  setBusy(true);
  const answers = fields.map((field) => field.value);
  worker.postMessage({ request, module, answers, shownLines: kShownLines });
}

async function start() {
  try {
    module = await WebAssembly.compile(engineBytes());
    engine = await Engine.start(module);
  } catch {
    $('unsupported').hidden = false;
    $('answers').hidden = true;
    return;
  }
  for (const label of document.querySelectorAll('label[data-question]')) {
    label.textContent = engine.question(Number(label.dataset.question));
  }
  $('start-heading').textContent = engine.startHeading();
  fields.forEach((field, index) => {
    field.addEventListener('input', () => {
      if (field.value.trim() !== '') touched.add(index);
      if (busy) stopWorker(); // a plan for answers no longer there
      if ($('status').textContent.startsWith('План не составлен')) say('');
      dropPlan();
      checkFields();
    });
    // Enter goes on to the next empty field, as a phone's "next" key promises; once every
    // field holds an answer, it makes the plan.
    field.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      const empty = fields.findIndex((other, at) => at > index && other.value.trim() === '');
      const next = empty >= 0 ? empty : fields.findIndex((other) => other.value.trim() === '');
      if (next < 0 || next === index) return;
      event.preventDefault();
      fields[next].focus();
    });
    field.addEventListener('blur', () => {
      if (field.value !== '') touched.add(index);
      checkFields();
    });
  });
  $('answers').addEventListener('submit', makePlan);
  $('cancel').addEventListener('click', () => {
    stopWorker();
    $('make').focus();
    say('Расчёт остановлен.');
  });
  $('save').addEventListener('click', savePlan);
  $('make').disabled = false;
}

start();
