// The plan shown: its facts, its parts, its calendar, what it says of the
// reminders and a change of pace; its file, its link and the page with it saved.
import { $, download, element, localMinute, said, say, sentence, showError, startDate, todayText } from './dom.js';
import { kRowsPerPage, showRows } from './calendar_view.js';
import { setFragment, showStartNote } from './form.js';
import { markStale, partFileName, partInForce, showLines, showSavePart, showStanding } from './now_view.js';
import { preparePrint } from './print.js';
import { showRemindError } from './reminders_view.js';
import { state } from './state.js';
import { currentPlan, endWorker, letPlanGo } from './worker_calls.js';


export function setBusy(now) {
  // Focus on a button about to be disabled or hidden would fall to the page's start.
  const focused = document.activeElement;
  state.busy = now;
  $('make').disabled = state.busy;
  $('cancel').hidden = !state.busy;
  say(state.busy ? said('busy') : '');
  if (state.busy && focused === $('make')) $('cancel').focus();
  if (!state.busy && focused === $('cancel')) $('make').focus();
}

// A plan no longer matching the answers is not offered: saved, it would mislead.
export function dropPlan() {
  letPlanGo();
  showStanding(null);
  markStale(false);
  $('save').textContent = said('save');
  $('calendar-now').textContent = '';
  state.planFiles = null;
  state.heads = null;
  state.whole = null;
  state.calendar = null;
  if (!$('result').hidden) say(said('answersChanged'));
  $('result').hidden = true;
  $('preview').textContent = '';
  $('calendar').replaceChildren();
  // Until a plan's calendar is ready for paper, the page prints as it is on screen.
  document.body.classList.remove('printable-plan');
  $('print-calendar').replaceChildren();
  $('print-answers').replaceChildren();
  $('print-note').textContent = '';
  $('parts').hidden = true;
  $('parts-list').replaceChildren();
  $('parts-rows').replaceChildren();
  $('print-changed').textContent = '';
  for (const id of ['calendar-first', 'calendar-nights', 'calendar-end', 'print-first', 'print-nights', 'print-end']) {
    $(id).textContent = '';
  }
}

// Stops the plan being made, and the worker with it: the next plan starts another.
export function stopWorker() {
  endWorker();
  setBusy(false);
}

// Shows the plan the worker made, or why there is none.
/** @param {import('../types.js').PlanReply} plan */
export function showPlan(plan) {
  state.changeAsked = null;
  if (!plan.made) {
    // A change refused is said with the plan it leaves unmade.
    const refused = plan.changeRefused ? said('notMade', { why: plan.refusal }) : plan.refusal;
    say(refused ? refused : plan.failed ? said('planFailed') : said('checkAnswers'), true);
    return;
  }
  state.planFiles = plan.files;
  state.whole = plan.whole;
  // A page opened from a saved file, whose plan has changed since: the file holds the old one.
  state.copyChanged = state.carried !== '' && plan.link !== `#${state.carried}`;
  showCopyChanged();
  // Each plan made is a step of the browser's history: Back brings the one before again.
  setFragment(plan.link, { push: state.pushPlan });
  state.pushPlan = false;
  showLink();
  showParts(plan.whole.parts);
  $('remake-warning').hidden = true;
  state.remade = null;
  const [facts, ...warnings] = plan.facts;
  $('facts').textContent = facts;
  // What the facts already say (a plan without a half, one cut short) is not said twice.
  $('warnings').replaceChildren(
    ...warnings.filter((text) => !facts.includes(text)).map((text) => element('p', 'warning', sentence(text))),
  );
  state.heads = plan.heads;
  showLines(plan.shownPart);

  const hasCalendar = plan.calendar.rows > 0;
  $('calendar-box').hidden = !hasCalendar;
  for (const id of ['first', 'nights', 'end']) {
    const text = plan.calendar[id];
    $(`calendar-${id}`).textContent = text;
    $(`calendar-${id}`).hidden = text === '';
    $(`print-${id}`).textContent = text;
    $(`print-${id}`).hidden = text === '';
  }
  $('calendar-note').hidden = hasCalendar || plan.calendar.withheld === '';
  $('calendar-note').textContent = plan.calendar.withheld;
  $('print').hidden = !hasCalendar;
  $('print-choice').hidden = !hasCalendar || plan.calendar.todayRow <= 0;
  const dated = hasCalendar && plan.startDate !== '';
  $('reminders').hidden = !hasCalendar; // the calendar's note says why
  // A plan too dense for any week's file is told so at once, not at the first file.
  const refused = dated ? plan.calendar.remindersRefused : null;
  $('reminders-need-date').hidden = dated;
  $('reminders-refused').hidden = refused === null;
  $('reminders-refused').textContent = refused ?? '';
  $('reminders-form').hidden = !dated || refused !== null;
  $('to-today').hidden = !dated || plan.calendar.todayRow < 0;
  $('remind-status').textContent = '';
  showRemindError('');
  // The first file begins on the day of the next half: one already past would ring for nothing.
  $('remind-from').value = plan.calendar.remindFrom ?? plan.startDate;
  state.remindFromEdited = false;
  $('remind-from').min = plan.startDate;
  // A change of pace from now on, to begin with; one just refused stays as typed, said why.
  $('pace-need-date').hidden = dated;
  $('pace-form').hidden = !dated;
  $('pace-undo').hidden = plan.whole.parts.length < 2;
  // A half taken at another time is undone, not corrected in the pace's form.
  const changes = state.asked?.changes ?? [];
  $('pace-fix').hidden = plan.whole.parts.length < 2 || changes.length === 0 || changes[changes.length - 1].half !== undefined;
  if (state.paceRefusal === '') {
    state.paceFixing = false;
    $('pace-fixing').textContent = state.paceSaid;
    $('pace-fixing').hidden = state.paceSaid === '';
    state.paceSaid = '';
    $('pace-apply').textContent = said('paceApply');
    state.paceEdited = false;
    state.paceTouched.clear();
    $('pace-warning').textContent = '';
    $('pace-note').textContent = '';
    $('pace-days-note').textContent = '';
    [$('pace-from').value, $('pace-at').value] = localMinute(new Date()).split('T');
    for (const id of ['pace-cut', 'pace-days', 'pace-pct', 'pace-every']) $(id).value = '';
    $('pace-floor').value = '0.25';
    $('pace-by-tablets').checked = true;
    $('pace-unit').value = 'days';
    $('pace-tablets').hidden = false;
    $('pace-share').hidden = true;
    $('pace-to-zero').hidden = false;
  }
  $('pace').open ||= state.paceRefusal !== '';
  // A half taken at another time just refused stays as typed, said why; else the form anew.
  if (state.takenRefusal === '') {
    state.takenEdited = false;
    $('taken-note').textContent = '';
    $('taken').open = false;
  }
  $('taken').open ||= state.takenRefusal !== '';
  showError('taken', state.takenRefusal, state.takenRefusal === '' ? [$('taken-half'), $('taken-date'), $('taken-at')] : [$('taken-date'), $('taken-at')]);
  state.takenRefusal = '';
  const when = [$('pace-from'), $('pace-at')];
  const answers = ['pace-cut', 'pace-days', 'pace-pct', 'pace-every', 'pace-floor'].map((id) => $(id));
  showError('pace', state.paceRefusal, state.paceRefusal === '' ? [...when, ...answers] : when);
  state.paceRefusal = '';
  $('result').hidden = false;
  const fromAddress = state.fromAddress;
  state.fromAddress = false;
  if (!hasCalendar) {
    $('result-heading').focus();
    return;
  }
  state.calendar = {
    token: currentPlan(),
    printReady: null,
    rows: plan.calendar.rows,
    weeks: plan.calendar.weeks,
    todayRow: plan.calendar.todayRow,
    startDate: plan.startDate,
    end: plan.calendar.end,
    now: plan.now,
    whole: plan.whole,
    parts: plan.whole.parts,
    firstRow: 0,
  };
  showStanding(plan.now);
  showSavePart();
  showStartNote(); // of the whole chain now, not of the form's first part
  // A link or a saved page opens on where she stands; a plan just made, on the plan itself.
  if (fromAddress && !$('now-box').hidden) {
    $('now-box').focus({ preventScroll: true });
    window.scrollTo(0, 0);
  } else {
    $('result-heading').focus();
  }
  $('print-changed').textContent = plan.whole.changed;
  // The page of today's week, where the plan has one: what a person looks up most.
  const first = state.calendar.todayRow >= 0 ? state.calendar.todayRow - (state.calendar.todayRow % kRowsPerPage) : 0;
  const current = state.calendar;
  current.printReady = showRows(first).then(() => preparePrint(current));
}

// The parts of a plan whose pace changed, at a glance: a row each, from, to, the dose at its
// start and end, its pace. Then each with its answers as the console takes them and its
// table.txt, closed until asked for.
/** @param {import('../types.js').PlanPart[]} parts */
function showParts(parts) {
  $('parts').hidden = parts.length < 2;
  if (parts.length < 2) return;
  // Each cell carries its column's name, which a narrow screen shows beside it.
  const columns = [...document.querySelectorAll('#parts-table thead th')].map((th) => th.textContent);
  $('parts-rows').replaceChildren(...parts.map((part, index) => {
    const row = element('tr');
    [String(index + 1), part.from, part.to, part.startDose, part.endDose, part.pace].forEach((text, column) => {
      const cell = element(column === 0 ? 'th' : 'td', '', text);
      if (column === 0) cell.setAttribute('scope', 'row');
      cell.dataset.label = columns[column];
      row.append(cell);
    });
    return row;
  }));
  $('parts-list').replaceChildren(...parts.map((part, index) => {
    const box = element('details', 'part');
    box.append(element('summary', '', part.heading));
    const answers = element('dl');
    part.answers.forEach((answer, question) => {
      answers.append(element('dt', '', state.questions[question].text), element('dd', '', answer));
    });
    const save = element('button', 'secondary', said('savePart', { part: index + 1 }));
    save.type = 'button';
    save.addEventListener('click', () => {
      if (state.planFiles !== null) download(state.planFiles[index], partFileName(index));
    });
    box.append(answers, save);
    return box;
  }));
}

export function savePlan() {
  const index = partInForce();
  if (state.planFiles !== null) download(state.planFiles[index], partFileName(index));
}

// The page as it was built, again, with `fragment` (the answers, as after '#') inside: the
// template it was made from, filled in from its own elements in one pass, as the build did.
function pageWithPlan(fragment) {
  const source = $('page-source').textContent;
  const template = new TextDecoder().decode(Uint8Array.from(atob(source), (c) => c.charCodeAt(0)));
  const parts = {
    CSP: document.querySelector('meta[http-equiv=Content-Security-Policy]').getAttribute('content'),
    STYLE: $('page-style').textContent,
    ENGINE: $('engine').textContent,
    WORKER: $('worker-source').textContent,
    SCRIPT: $('page-script').textContent,
    SOURCE: source,
    PLAN: fragment,
  };
  return template.replace(/@([A-Z]+)@/g, (whole, marker) => parts[marker] ?? whole);
}

// "Сохранить страницу с планом": a copy of this page that opens this plan wherever it is put.
export function savePage() {
  const fragment = location.hash.slice(1);
  // The address's fragment as the page writes it: nothing that could end the element it goes in.
  if (state.planFiles === null || !/^[\w%&=,.:~!*'()+-]+$/.test(fragment)) return;
  const name = said('pageName', { stem: state.whole?.stem ?? (startDate.value !== '' ? startDate.value : todayText()) });
  download(new Blob([pageWithPlan(fragment)], { type: 'text/html' }), name);
  // The file saved holds this plan: what was said of the older one is done with.
  state.carried = fragment;
  state.copyChanged = false;
  showCopyChanged();
  showStanding(state.calendar?.now ?? null);
  $('link-status').textContent = said('pageSaved', { name });
}

// Beside "Сохранить страницу с планом", where the page's own file holds an older plan.
function showCopyChanged() {
  $('copy-changed').hidden = !state.copyChanged;
  $('copy-changed').textContent = state.copyChanged ? said('copyChanged') : '';
}

// The plan's link, in its field and ready to copy or share.
function showLink() {
  $('link').value = location.href;
  $('link-status').textContent = '';
  $('link-share').hidden = typeof navigator.share !== 'function';
}

export async function copyLink() {
  const address = $('link').value;
  let copied = false;
  try {
    await navigator.clipboard.writeText(address);
    copied = true;
  } catch {
    // A browser that keeps the clipboard from a page opened from disk still copies a selection.
    $('link').select();
    copied = document.execCommand('copy');
  }
  $('link-status').textContent = copied
    ? said('linkCopied')
    : said('linkNotCopied');
  if (!copied) $('link').select();
}

export async function shareLink() {
  try {
    await navigator.share({ title: document.title, url: $('link').value });
  } catch (error) {
    if (error?.name !== 'AbortError') {
      $('link-status').textContent = said('shareFailed');
    }
  }
}
