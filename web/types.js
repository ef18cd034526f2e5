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
 * @property {string} [later]      the change of pace still to come after it; '' for none
 * @property {string} [next]       the next half, or how the plan ended
 * @property {string} [end]        how the plan ends; '' once all are past
 * @property {boolean} [begun]
 * @property {boolean} [over]
 * @property {string} [startNote]  what the start date's field says; '' from its day on
 * @property {string} [changed]    when the pace last changed, or will; '' for one part
 * @property {string} [goesOn]     the last half of a plan ended by its days ("2027-01-31T22:04"), for "Продолжить"; '' for none
 * @property {string} [goesOnCut]  the pace in force there, as the change form takes it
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
 * @property {string} withheld          why a plan too long for a calendar has none ('' for one shown)
 * @property {string | null} remindersRefused
 * @property {string | null} remindFrom  the day the next reminders begin
 */

/**
 * A question's texts.
 * @typedef {object} QuestionTexts
 * @property {string} key
 * @property {string} text
 * @property {string} label
 * @property {string} name
 * @property {'next' | 'go'} enterKey  what the keyboard's Enter says in its field
 * @property {string} linkDefault  what a link lacking it means ('' where a link must answer it)
 */

/**
 * What the engine says of one answer checked: why it is refused, or what it looks like a
 * typo of ('' for nothing).
 * @typedef {{ refusal: string, warning: string }} FieldCheck
 */

/**
 * The questions and the form's own texts (taper_page_texts): each question's key (its field's
 * id and its answer's in the address), its text as the console asks it, its plain question for
 * the form, its name on paper, its Enter key and what a link lacking it means.
 * @typedef {object} PageTexts
 * @property {QuestionTexts[]} questions
 * @property {string} startHeading
 * @property {string} reminderWeeks
 * @property {Record<string, string>} sentences  every sentence the page's script shows, by name
 */

/**
 * The form's answers as typed, by question key, with `date` ('' for none) and `date-incomplete`
 * ('1' where the date field holds part of a date).
 * @typedef {Record<string, string>} FormFields
 */

/**
 * The form's answers checked (taper_check_form): each answer's refusal and warning ('' for
 * none), the first field refused ('' for none), the weekday the date answers (0 for none).
 * @typedef {object} FormCheck
 * @property {Record<string, FieldCheck>} fields
 * @property {string} firstRefused
 * @property {number} weekday
 * @property {string} weekdayName
 * @property {string} dateRefusal
 * @property {string} startNote   of the plan these answers make
 * @property {string} doseAgain   the daily dose that plan would have at its next half; ''
 */

/**
 * "До нуля" (taper_to_zero): the days (0 for none), what the days' field then says, or why not.
 * @typedef {{ days: number, note: string, refusal: string }} ToZero
 */

/**
 * An address's fragment read (readPlanLinkJson): the fields' values by their ids, the changes
 * as typed, whether it makes a plan, and else what to say at a field and on the status line.
 * @typedef {object} LinkRead
 * @property {boolean} make
 * @property {boolean} [tooLong]
 * @property {boolean} [weekdayFromDate]
 * @property {Record<string, string>} fields
 * @property {PaceChange[]} changes
 * @property {Record<string, string>} said
 * @property {string} status
 */

/**
 * The change of pace's form checked (changeCheckJson): each answer's refusal ('' for none), a
 * likely typo of the reduction, the half the change takes over at with its dose, and whether
 * that half is already past.
 * @typedef {object} ChangeCheck
 * @property {string} moment
 * @property {string} cut
 * @property {string} days
 * @property {string} weeks
 * @property {string} pct
 * @property {string} every
 * @property {string} floor
 * @property {string} half
 * @property {string} taken
 * @property {string} cutWarning
 * @property {string} takeover
 * @property {string} past
 * @property {string} moved
 */

/**
 * A half of yesterday or today that may be said to have been taken at another time.
 * @typedef {object} TakenChoice
 * @property {string} half   "2027-01-20T10:00"
 * @property {string} label  "сегодня, 20 января, в 10:00"
 */

/**
 * A plan's link written (taper_write_link), or why its last change cannot be.
 * @typedef {{ link: string, refusal: string }} LinkWritten
 */

/**
 * A change of pace as typed: from when, then a reduction for days or for weeks, or a share of
 * the dose every so many weeks down to a floor; or a half (its own moment) and when it was taken.
 * @typedef {{ change?: string, cut?: string, days?: string, weeks?: string, pct?: string, every?: string, floor?: string, half?: string, taken?: string }} PaceChange
 */


/**
 * The page starts its worker's engine.
 * @typedef {{ module: WebAssembly.Module }} StartEngine
 */

/**
 * The page asks for a plan.
 * @typedef {object} PlanRequest
 * @property {number} request       the plan's token: a reply for another is dropped
 * @property {FormFields} fields    the answers as typed
 * @property {PaceChange[]} changes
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
 * @typedef {{ kind: 'paper' }} PaperQuestion
 * @typedef {RowsQuestion | NowQuestion | RemindersQuestion | PaperQuestion} Question
 * @typedef {{ request: number, reply: string }} Asked  what goes with each question
 */

/**
 * The questions of the form, of no plan; each goes with its own `ask`.
 * @typedef {{ kind: 'texts' }} TextsQuestion
 * @typedef {{ kind: 'check', fields: FormFields, now: Date }} CheckQuestion
 * @typedef {{ kind: 'toZero', fields: FormFields, now: Date }} ToZeroQuestion
 * @typedef {{ kind: 'link', fragment: string }} LinkQuestion
 * @typedef {{ kind: 'change', change: PaceChange, now: Date, replacing: boolean }} ChangeQuestion  of the plan the worker holds (before its last change, where replacing it)
 * @typedef {{ kind: 'changeToZero', change: PaceChange, replacing: boolean }} ChangeToZeroQuestion  "До нуля" of its part
 * @typedef {TextsQuestion | CheckQuestion | ToZeroQuestion | LinkQuestion | ChangeQuestion | ChangeToZeroQuestion} FormQuestion
 * @typedef {FormQuestion & { ask: number }} EngineQuestion
 * @typedef {StartEngine | PlanRequest | EngineQuestion | (Question & Asked)} ToWorker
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
 * @property {string} [link]            its address's fragment, with '#'
 * @property {string[]} [facts]
 * @property {Blob[]} [files]           each part's table.txt
 * @property {PlanWhole} [whole]
 * @property {PlanNow | null} [now]     where it stands as it is made; null without a date
 * @property {number} [shownPart]       the part in force as it is made (from 0), whose lines are shown
 * @property {{ head: Uint8Array, lines: number }[]} [heads]  each part's first lines, and how many its file has
 * @property {string} [startDate]       '' for none
 * @property {CalendarSummary} [calendar]
 * @property {string} [reply]           set only where a question failed
 */

/**
 * The answers to the questions, by kind, and a question that failed.
 * @typedef {{ request: number, reply: string, rows: Row[] }} RowsAnswer
 * @typedef {{ request: number, reply: string, text: string, todayRow: number, plan: PlanNow, remindFrom: string, taken: TakenChoice[] }} NowAnswer
 * @typedef {{ request: number, reply: string, refusal: string, aboutWeeks: boolean }} RemindersRefused
 * @typedef {{ request: number, reply: string, file: Blob, summary: string, next: string }} RemindersMade
 * @typedef {{ request: number, reply: string, answers: [string, string][] }} PaperAnswer
 * @typedef {{ request: number, reply: string, failed: string }} Failed
 * @typedef {{ ask: number, texts: PageTexts }} TextsAnswer
 * @typedef {{ ask: number, check: FormCheck }} CheckAnswer
 * @typedef {{ ask: number, toZero: ToZero }} ToZeroAnswer
 * @typedef {{ ask: number, link: LinkRead }} LinkAnswer
 * @typedef {{ ask: number, changeCheck: ChangeCheck }} ChangeAnswer
 * @typedef {{ ask: number, failed: string }} FormFailed
 * @typedef {TextsAnswer | CheckAnswer | ToZeroAnswer | LinkAnswer | ChangeAnswer | FormFailed} FormReply
 * @typedef {PlanReply | RowsAnswer | NowAnswer | RemindersRefused | RemindersMade | PaperAnswer | Failed | FormReply} Reply
 */

export {};
