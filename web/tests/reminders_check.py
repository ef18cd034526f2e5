"""Holds files of reminders against the plan they come from.

Each half's date comes from table.txt alone: the rate blocks counted from the top give its
week, the next day line its weekday. The files together must hold exactly the halves of the
days asked for, at their minutes, in floating local time, each with its dose and an alarm at
that minute; each file after the first starts on the day the one before offered, and no half
falls between two files.

Usage: reminders_check.py CASE_DIR START_DATE WEEKS [past=BEFORE,AFTER] FILE@FIRST_DAY...
       reminders_check.py --moved OLD.ics NEW.ics  (a file after a change of pace)
  past: the local minutes (2026-12-14T16:23) between which the first file was asked for; it
  then leaves out the halves already past, and no other.
"""
import datetime
import re
import sys

try:
    import icalendar
except ImportError:
    sys.exit("reminders_check.py needs python3-icalendar (scripts/install-deps.sh installs it)")

WEEKDAYS = ["понедельник", "вторник", "среду", "четверг", "пятницу", "субботу", "воскресенье"]


def plan_halves(table, start):
    """(moment, dose) of every half of table.txt, the start being on date `start`."""
    monday = start - datetime.timedelta(days=start.weekday())
    week = -1
    waiting = []  # the day's halves, until its day line names the weekday
    halves = []
    for line in table.decode("cp1251").split("\r\n"):
        if line.startswith("Темп снижения"):
            week += 1
        elif m := re.fullmatch(r"(\d\d) : (\d\d)  \(V доза = ([\d.]+)\)", line):
            waiting.append((int(m[1]), int(m[2]), float(m[3])))
        elif m := re.fullmatch(r"\^ На (\S+) \^ надо (\d+) половинок", line):
            day = monday + datetime.timedelta(days=7 * week + WEEKDAYS.index(m[1]))
            assert len(waiting) == int(m[2]), line
            halves += [(datetime.datetime.combine(day, datetime.time(h, mi)), d) for h, mi, d in waiting]
            waiting = []
    assert not waiting, "halves after the last day line"
    return halves


def events(path):
    raw = open(path, "rb").read()
    lines = raw.split(b"\r\n")
    assert lines[-1] == b"" and all(b"\n" not in l and len(l) <= 75 for l in lines), path
    calendar = icalendar.Calendar.from_ical(raw)
    assert calendar["VERSION"] == "2.0" and calendar.get("PRODID"), path
    found = []
    for event in calendar.walk("VEVENT"):
        if str(event.get("STATUS", "")) == "CANCELLED":
            continue  # an event a change of pace moved: see moved()
        start = event.decoded("DTSTART")
        assert isinstance(start, datetime.datetime) and start.tzinfo is None, f"{path}: not floating"
        assert event.decoded("DURATION") == datetime.timedelta(minutes=1)
        title = str(event["SUMMARY"])
        m = re.fullmatch(r"½ таблетки( ночью)? \(суточная доза (\d+\.\d\d\d?) табл\.\)", title)
        assert m, title
        # A half from 23:00 to 06:59 says it is at night, and no other does.
        assert bool(m[1]) == (start.hour >= 23 or start.hour < 7), f"{start}: {title}"
        alarms = event.walk("VALARM")
        assert len(alarms) == 1 and alarms[0]["ACTION"] == "DISPLAY", title
        assert alarms[0].decoded("TRIGGER") == datetime.timedelta(0)
        assert str(alarms[0]["DESCRIPTION"]) == title
        found.append((start, float(m[2]), str(event["UID"])))
    return found


def moved(old_path, new_path):
    """The file of a plan after a change of pace, against the file of the plan before it: each
    old event is in the new file as it was (a half before the change) or cancelled, with its
    name and minute and a higher SEQUENCE; nothing else is cancelled but what an earlier change
    did; the halves after the change are new events under new names."""
    def read(path):
        live, cancelled = {}, {}
        for event in icalendar.Calendar.from_ical(open(path, "rb").read()).walk("VEVENT"):
            uid, start = str(event["UID"]), event.decoded("DTSTART")
            if str(event.get("STATUS", "")) == "CANCELLED":
                assert int(event.get("SEQUENCE", 0)) > 0, f"{uid}: cancelled without a higher SEQUENCE"
                assert not event.walk("VALARM"), f"{uid}: cancelled with an alarm"
                cancelled[uid] = start
            else:
                assert int(event.get("SEQUENCE", 0)) == 0, uid
                live[uid] = start
        return live, cancelled
    old, old_cancelled = read(old_path)
    assert old, f"{old_path}: no event"
    live, cancelled = read(new_path)
    # Where this change takes over: the first of the old file's events it cancels.
    newly = [start for uid, start in cancelled.items() if uid in old]
    assert newly, f"{new_path}: nothing of {old_path} cancelled"
    change = min(newly)
    for uid, start in old.items():
        if start < change:
            assert live.get(uid) == start, f"{uid} at {start}, before the change, not kept"
        else:
            assert cancelled.get(uid) == start, f"{uid} at {start}, after the change, not cancelled"
    # What an earlier change cancelled stays cancelled; nothing else is.
    never = set(cancelled) - set(old) - set(old_cancelled)
    assert not never, f"cancelled, never there: {never}"
    added = {uid: start for uid, start in live.items() if uid not in old}
    assert added and min(added.values()) >= change, f"a new event before the change: {added}"
    print(f"{new_path}: {len(cancelled)} events cancelled, {len(added)} new")


def main():
    if sys.argv[1] == "--moved":
        moved(sys.argv[2], sys.argv[3])
        return
    case_dir, start_text, weeks, *parts = sys.argv[1:]
    # "past=BEFORE,AFTER": the first file was asked for between those two local minutes, and
    # holds no half already past then.
    past = None
    if parts and parts[0].startswith("past="):
        past = [datetime.datetime.fromisoformat(t) for t in parts.pop(0)[5:].split(",")]
    start = datetime.date.fromisoformat(start_text)
    span = datetime.timedelta(days=7 * int(weeks))
    files = [(name, datetime.date.fromisoformat(day)) for name, day in (p.split("@") for p in parts)]
    table = open(f"{case_dir}/table.txt", "rb").read()
    halves = plan_halves(table, start)
    # Every half from the first file's day to the end of the last file's weeks: one that fell
    # between two files would be missing from them.
    first, end = files[0][1], files[-1][1] + span
    wanted = [(t, d) for t, d in halves if first <= t.date() < end]
    got = []
    for name, part_start in files:
        part = events(f"{case_dir}/{name}")
        assert all(part_start <= t.date() < part_start + span for t, _, _ in part), f"{name} outside its weeks"
        assert part, f"{name}: a file without a half"
        got += part
    if past:
        # The halves left out are those past when the file was made, and only those.
        left_out = [t for t, _ in wanted if t < got[0][0]]
        assert got[0][0] >= past[0], f"a half already past: {got[0][0]}, the file asked for at {past[0]}"
        assert all(t < past[1] for t in left_out), f"left out, not yet past: {left_out[-1]}"
        wanted = wanted[len(left_out):]
    assert len({uid for _, _, uid in got}) == len(got), "a UID twice"
    ok = len(got) == len(wanted) and all(
        t == wt and abs(d - wd) <= 0.005 + 1e-9 for (t, d, _), (wt, wd) in zip(got, wanted))
    if not ok:
        print(f"FAIL {case_dir}: {len(got)} events, {len(wanted)} halves")
        for (t, d, _), (wt, wd) in zip(got, wanted):
            if t != wt or abs(d - wd) > 0.005 + 1e-9:
                print(f"  got {t} {d}, want {wt} {wd}")
                break
        sys.exit(1)
    if not wanted:
        sys.exit(f"FAIL {case_dir}: no halves in the weeks asked for")
    print(f"{case_dir}: {len(got)} reminders in {len(files)} files, as in table.txt")


main()
