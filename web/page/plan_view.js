// The plan shown: its facts, the first lines of its file, its calendar, what it says of the
// reminders and a change of pace; its file, its link and the page with it saved.
import { $, download, element, localMinute, say, sentence, showError, startDate, todayText } from './dom.js';
import { kRowsPerPage, showRows } from './calendar_view.js';
import { order, planFragment, setFragment } from './form.js';
import { preparePrint } from './print.js';
import { showRemindError } from './reminders_view.js';
import { state } from './state.js';
import { currentPlan, endWorker, letPlanGo } from './worker_calls.js';

export const kShownLines = 400; // enough for the first weeks; the whole plan is in the saved file

export function setBusy(now) {
  // Focus on a button about to be disabled or hidden would fall to the page's start.
  const focused = document.activeElement;
  state.busy = now;
  $('make').disabled = state.busy;
  $('cancel').hidden = !state.busy;
  say(state.busy ? 'Составляю план…' : '');
  if (state.busy && focused === $('make')) $('cancel').focus();
  if (!state.busy && focused === $('cancel')) $('make').focus();
}

// A plan no longer matching the answers is not offered: saved, it would mislead.
export function dropPlan() {
  letPlanGo();
  $('calendar-now').textContent = '';
  state.planFiles = null;
  state.calendar = null;
  if (!$('result').hidden) say('Ответы изменены: составьте план заново.');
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
    say(
      plan.refusal
        ? plan.refusal
        : plan.failed
          ? 'План не составлен: расчёт в браузере прервался (возможно, не хватило памяти).'
          : 'План не составлен: проверьте ответы.',
    );
    return;
  }
  state.planFiles = plan.files;
  setFragment(planFragment());
  showLink();
  showParts(plan.parts);
  $('remake-warning').hidden = true;
  state.remade = null;
  const [facts, ...warnings] = plan.facts;
  $('facts').textContent = facts;
  // What the facts already say (a plan without a half, one cut short) is not said twice.
  $('warnings').replaceChildren(
    ...warnings.filter((text) => !facts.includes(text)).map((text) => element('p', 'warning', sentence(text))),
  );
  // Only the first lines go into the page: a plan of years has millions.
  $('preview').textContent = new TextDecoder('windows-1251').decode(plan.head);
  const shown = Math.min(kShownLines, plan.lines);
  $('shown').textContent =
    shown < plan.lines
      ? `Показаны первые ${shown} строк из ${plan.lines}; весь план — в файле, который даёт кнопка «Сохранить table.txt».`
      : 'План целиком, как в файле table.txt:';

  const hasCalendar = plan.calendar.rows > 0;
  $('calendar-box').hidden = !hasCalendar;
  for (const id of ['first', 'nights', 'end']) {
    const text = plan.calendar[id];
    $(`calendar-${id}`).textContent = text;
    $(`calendar-${id}`).hidden = text === '';
    $(`print-${id}`).textContent = text;
    $(`print-${id}`).hidden = text === '';
  }
  $('calendar-note').hidden = hasCalendar;
  $('calendar-note').textContent = hasCalendar
    ? ''
    : 'Календарь для такого длинного плана не показан; весь план — в файле table.txt.';
  $('print').hidden = !hasCalendar;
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
  $('remind-from').min = plan.startDate;
  // A change of pace from now on, to begin with; one just refused stays as typed, said why.
  $('pace-need-date').hidden = dated;
  $('pace-form').hidden = !dated;
  if (state.paceRefusal === '') {
    [$('pace-from').value, $('pace-at').value] = localMinute(new Date()).split('T');
    $('pace-cut').value = '';
    $('pace-days').value = '';
  }
  $('pace').open ||= state.paceRefusal !== '';
  const when = [$('pace-from'), $('pace-at')];
  showError('pace', state.paceRefusal, state.paceRefusal === '' ? [...when, $('pace-cut'), $('pace-days')] : when);
  state.paceRefusal = '';
  $('result').hidden = false;
  $('result-heading').focus();
  if (!hasCalendar) return;
  state.calendar = {
    token: currentPlan(),
    printReady: null,
    rows: plan.calendar.rows,
    weeks: plan.calendar.weeks,
    todayRow: plan.calendar.todayRow,
    startDate: plan.startDate,
    startDateText: plan.startDateText,
    end: plan.calendar.end,
    doseNow: plan.calendar.doseNow,
    parts: plan.parts,
    firstRow: 0,
  };
  // The page of today's week, where the plan has one: what a person looks up most.
  const first = state.calendar.todayRow >= 0 ? state.calendar.todayRow - (state.calendar.todayRow % kRowsPerPage) : 0;
  const current = state.calendar;
  current.printReady = showRows(first).then(() => preparePrint(current));
}

// The parts of a plan whose pace changed: each with its answers as the console takes them,
// and its table.txt.
function showParts(parts) {
  $('parts').hidden = parts.length < 2;
  if (parts.length < 2) return;
  $('parts-list').replaceChildren(...parts.map((part, index) => {
    const box = element('section', 'part');
    const [hour, minute] = [part.answers[order('hour')], part.answers[order('min')]].map((n) => n.padStart(2, '0'));
    const when = part.date === null ? '' : ` — с ${state.engine.dateText(part.date)}, ${hour}:${minute}`;
    box.append(element('h4', '', `Часть ${index + 1}${when}`));
    const answers = element('dl');
    part.answers.forEach((answer, question) => {
      answers.append(element('dt', '', state.questions[question].text), element('dd', '', answer));
    });
    const save = element('button', 'secondary', `Сохранить table.txt части ${index + 1}`);
    save.type = 'button';
    save.addEventListener('click', () => {
      if (state.planFiles !== null) download(state.planFiles[index], index === 0 ? 'table.txt' : `table-${index + 1}.txt`);
    });
    box.append(answers, save);
    return box;
  }));
}

export function savePlan() {
  if (state.planFiles !== null) download(state.planFiles[0], 'table.txt');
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
  const day = startDate.value !== '' ? startDate.value : todayText();
  download(new Blob([pageWithPlan(fragment)], { type: 'text/html' }), `план-снижения-${day}.html`);
  $('link-status').textContent = `Страница с планом сохранена в файл «план-снижения-${day}.html» (обычно он в папке «Загрузки»).`;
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
    ? 'Ссылка скопирована.'
    : 'Не удалось скопировать: ссылка выделена в поле, скопируйте её сами.';
  if (!copied) $('link').select();
}

export async function shareLink() {
  try {
    await navigator.share({ title: document.title, url: $('link').value });
  } catch (error) {
    if (error?.name !== 'AbortError') {
      $('link-status').textContent = 'Поделиться не удалось: скопируйте ссылку кнопкой «Скопировать ссылку».';
    }
  }
}
