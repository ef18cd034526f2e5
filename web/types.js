// The shapes that cross between the page, its worker and the engine, declared once: the
// calendar's rows as the engine writes them (calendar_text.cpp), and the messages to the
// worker and back. Types only, for `tsc --noEmit` (the `page.types` test); nothing here runs.

/**
 * A day of a week's row.
 * @typedef {object} Day
 * @property {string} name       "пн" ... "вс"
 * @property {string} [date]     "YYYY-MM-DD", for a plan with a date
 * @property {string} [label]    "14", or "1 января" on a month's first day
 * @property {boolean} in        whether the day is one of the plan's
 * @property {string[]} times    "08:00", each half's
 * @property {boolean[]} night   for each time, whether it falls at night
 * @property {number} halves
 * @property {string} count      "3 половинки", "нет приёмов", or '' outside the plan
 * @property {string[]} [changes] the changes of pace from that day on
 */

/**
 * A calendar week with its days, or weeks on end without a half in one row (`empty`).
 * @typedef {object} Row
 * @property {string} heading
 * @property {number} week       from 1; the first, for an empty row
 * @property {boolean} empty
 * @property {Day[]} [days]      Monday to Sunday; not in an empty row
 * @property {number} [halves]   in the week; not in an empty row
 * @property {string} [total]    "за неделю 25 половинок"; not in an empty row
 * @property {string} [dose]     the daily dose at the week's first half, in words; '' for none
 * @property {number} [weeks]    how many, in an empty row
 * @property {string} [text]     "нет приёмов с … по …", in an empty row
 */

/**
 * Where a plan stands at a moment (planNowJson in plan_text.h); a plan without a date, or
 * without a calendar, has only `part` (0) and `parts`.
 * @typedef {object} PlanNow
 * @property {number} part         the part in force, from 1
 * @property {number} parts
 * @property {string} [dose]       "Суточная доза на момент следующей половинки — 0.92 табл."; '' once all are past
 * @property {string} [doseValue]  "0.92"; '' once all are past
 * @property {string} [pace]       the pace in force and since when; '' once all are past
 * @property {string} [next]       the next half, or how the plan ended
 * @property {string} [end]        how the plan ends; '' once all are past
 * @property {boolean} [begun]
 * @property {boolean} [over]
 * @property {string} [startNote]  what the start date's field says; '' from its day on
 */

/**
 * A part of a plan (planPartsJson): its heading, first and last half, the daily dose at them,
 * its pace, its start date and its answers as the console takes them.
 * @typedef {object} PlanPart
 * @property {string} heading    "Часть 2 — с 18 января 2027, 17:34, по 30 января 2027, 09:33"
 * @property {string} span       "с 18 января 2027, 17:34, по 30 января 2027, 09:33"
 * @property {string} from
 * @property {string} to          '' where the calendar was too long to keep
 * @property {string} startDose
 * @property {string} endDose
 * @property {string} pace
 * @property {string} date        "YYYY-MM-DD"
 * @property {string[]} answers
 */

/**
 * What is said of a plan as a whole (taper_plan_whole).
 * @typedef {object} PlanWhole
 * @property {PlanPart[]} parts    none for a plan without a date
 * @property {string} changed      "Темп изменён 1 февраля 2027 (частей: 3)."; '' for one part
 * @property {string} days         "78 (с 4 января по 22 марта 2027)"; '' for one part
 * @property {string} stem         what its files are named for: "2027-01-04-изм-2027-02-01"
 * @property {string} since        what its reminders' files add for its last change: "-changed-2027-01-30", or none
 */

/**
 * What the page keeps of a plan's calendar, as the worker first tells it.
 * @typedef {object} CalendarSummary
 * @property {number} rows
 * @property {number} weeks
 * @property {number} todayRow          -1 where today is not in the plan
 * @property {string} first
 * @property {string} end
 * @property {string} nights
 * @property {string | null} remindersRefused
 * @property {string | null} remindFrom  the day the next reminders begin
 */

/**
 * A change of pace as typed.
 * @typedef {{ change: string, cut: string, days: string }} PaceChange
 */


/**
 * The page asks for a plan.
 * @typedef {object} PlanRequest
 * @property {number} request       the plan's token: a reply for another is dropped
 * @property {WebAssembly.Module} module
 * @property {string[]} answers     as typed, in the order asked
 * @property {PaceChange[]} changes
 * @property {string} startDate     '' for none
 * @property {string} today
 * @property {Date} now
 * @property {number} shownLines
 * @property {undefined} [reply]
 */

/**
 * The questions about the plan made last, by kind.
 * @typedef {{ kind: 'rows', first: number, count: number }} RowsQuestion
 * @typedef {{ kind: 'now', now: Date, today: string }} NowQuestion
 * @typedef {{ kind: 'reminders', from: string, weeks: string, now: Date }} RemindersQuestion
 * @typedef {RowsQuestion | NowQuestion | RemindersQuestion} Question
 * @typedef {{ request: number, reply: string }} Asked  what goes with each question
 */

/**
 * The worker's plan, or none (`made` false): refused, with why (null where an answer is
 * refused), or failed.
 * @typedef {object} PlanReply
 * @property {number} request
 * @property {boolean} made
 * @property {string | null} [refusal]  with no plan
 * @property {boolean} [changeRefused]  with no plan: a change of pace was refused
 * @property {string} [failed]          with no plan: the engine failed
 * @property {string[]} [facts]
 * @property {Blob[]} [files]           each part's table.txt
 * @property {PlanWhole} [whole]
 * @property {PlanNow | null} [now]     where it stands as it is made; null without a date
 * @property {number} [shownPart]       the part whose lines are shown (from 0): the one in force
 * @property {Uint8Array} [head]        the bytes of that part's first lines
 * @property {number} [lines]           of that part's whole file
 * @property {string} [startDate]
 * @property {string} [startDateText]
 * @property {CalendarSummary} [calendar]
 * @property {string} [reply]           set only where a question failed
 */

/**
 * The answers to the questions, by kind, and a question that failed.
 * @typedef {{ request: number, reply: string, rows: Row[] }} RowsAnswer
 * @typedef {{ request: number, reply: string, text: string, todayRow: number, plan: PlanNow }} NowAnswer
 * @typedef {{ request: number, reply: string, refusal: string, aboutWeeks: boolean }} RemindersRefused
 * @typedef {{ request: number, reply: string, file: Blob, summary: string, next: string }} RemindersMade
 * @typedef {{ request: number, reply: string, failed: string }} Failed
 * @typedef {PlanReply | RowsAnswer | NowAnswer | RemindersRefused | RemindersMade | Failed} Reply
 */

export {};
