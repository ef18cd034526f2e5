// The plan's reminders: a calendar file of the halves from the day chosen, for the weeks asked.
import { $, download, said, showError } from './dom.js';
import { state } from './state.js';
import { askReminders } from './worker_calls.js';

// The reminders' refusal, at the field it is about.
export function showRemindError(text, field = null) {
  showError('remind', text, [$('remind-from'), $('remind-weeks')].filter((f) => text === '' || f === field));
}

export async function saveReminders() {
  if (state.calendar === null) return;
  const from = $('remind-from').value;
  const weeks = $('remind-weeks').value.trim();
  const made = await askReminders(state.calendar.token, from, weeks, new Date());
  if (made.file === undefined && made.refusal === undefined) {
    $('remind-status').textContent = said('remindersFailed');
    return;
  }
  if (made.refusal !== undefined) {
    const field = made.aboutWeeks ? $('remind-weeks') : $('remind-from');
    showRemindError(made.refusal, field);
    $('remind-status').textContent = '';
    field.focus();
    return;
  }
  showRemindError('');
  // Named for the plan's last change too: a file of the plan before it is told apart.
  download(made.file, said('remindersName', { from, since: state.whole?.since ?? '' }));
  // The next file starts where this one ended.
  if (made.next !== '') $('remind-from').value = made.next;
  state.remindFromEdited = true; // the next file's day, not the clock's, from now on
  $('remind-status').textContent =
    made.next !== ''
      ? said('remindersSaved', { summary: made.summary })
      : said('remindersSavedLast', { summary: made.summary, end: state.calendar.end });
  $('remind-status').scrollIntoView({ block: 'nearest' });
}
