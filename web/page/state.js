// The page's one state: what the form holds beyond its fields, and the plan shown. Every part
// reads and changes this object; the document is rendered from it and the engine's answers.

export const state = {
  // The questions in the order asked, as the engine names them ("dose"), and their fields,
  // each with the id of its name.
  /** @type {import('../types.js').QuestionTexts[]} */
  questions: [],
  /** @type {any[]} */
  fields: [],
  /** @type {Set<string>} fields whose refusal is shown: typed in, left, or submitted */
  touched: new Set(),
  busy: false, // a plan is being made
  /** @type {Blob[] | null} the table.txt of each part of the plan shown */
  planFiles: null,
  /** @type {{ head: Uint8Array, lines: number }[] | null} each part's first lines */
  heads: null,
  linesShown: 0, // the part whose lines are shown
  // The changes of pace of the plan in the form: { change: '2026-12-28T08:00', cut, days } each,
  // as typed; the plan is made of its answers and these, in order.
  /** @type {import('../types.js').PaceChange[]} */
  changes: [],
  /** @type {import('../types.js').PaceChange | null} a change asked for, until its plan is made */
  changeAsked: null,
  /** @type {{ address: string, doseNow: string | null, changed: boolean, field: string } | null} a plan under way whose answers are being edited, and the field edited */
  remade: null,
  paceRefusal: '', // why the change asked for last was refused, to say at its form
  /** @type {any} the calendar of the plan shown: its rows, where it stands, its plan's token */
  calendar: null,
  /** @type {import('../types.js').PlanWhole | null} what is said of the plan shown as a whole */
  whole: null,
  fromAddress: false, // the plan asked for is the address's: a link, a saved page, Back
  planAsks: 0, // plans asked for: one whose answers changed while checked is not sent
  pushPlan: false,
  carried: '', // the plan the page's own file holds ('' for none)
  copyChanged: false, // the plan shown is not the one the page's file holds
  paceFixing: false, // the change form's answers are to take the last change's place
  takenEdited: false, // the moment a half was taken is hers, not the half's own
  takenRefusal: '', // why the half taken at another time asked for last was refused
  paceSaid: '', // what the change form says once the plan is shown: an undo done
  paceEdited: false, // the change's moment is hers, not the clock's
  /** @type {Set<string>} the change form's fields typed in, whose refusals are shown */
  paceTouched: new Set(),
  remindFromEdited: false, // the reminders' first day is hers, or the next file's
  shownFields: '', // the answers, as typed, of the plan shown
  /** @type {{ fields: any, changes: any[] } | null} what the plan asked for last was asked with */
  asked: null,
  /** @type {{ fields: any, changes: any[] } | null} what the plan shown was made of */
  shown: null,
  formStartNote: '', // what the form's answers say at the start date // the plan asked for is a new step of the browser's history
  // The plan shown is kept, marked, while the answers are edited: a plan under way is not lost
  // by a keystroke.
  kept: false,
  weekdayFromDate: false, // the weekday field holds what the start date answered
  dateApplied: '', // the start date's value and completeness when last applied
};
