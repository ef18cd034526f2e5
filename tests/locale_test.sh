#!/usr/bin/env bash
# Numbers are read and written with a decimal point whatever locale the environment names:
# under a Russian locale, whose decimal separator is a comma, the bytes stay the same; only
# the system's reasons for a failure follow it.
# Usage: locale_test.sh PROGRAM GOLDEN_DIR
set -u
program=$(realpath "$1")
case_dir=$(realpath "$2")/two-tablets-one-per-line
source "$(dirname "$0")/check.sh"
typed=$(answers_file --file "$case_dir/answers")

# A private locale directory: nothing on the machine is changed.
mkdir -p "$work/locales"
if ! localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8" 2>"$work/localedef.err"; then
  echo "cannot build the ru_RU.UTF-8 locale (is Debian's locales package installed?)"
  cat "$work/localedef.err"
  exit 1
fi
export LOCPATH=$work/locales
if [ "$(LC_ALL=ru_RU.UTF-8 locale decimal_point)" != "," ]; then
  echo "the generated locale does not use a decimal comma"
  exit 1
fi

for setting in "LC_ALL=ru_RU.UTF-8" "LC_NUMERIC=ru_RU.UTF-8" "LC_MESSAGES=ru_RU.UTF-8" \
  "LANG=ru_RU.UTF-8"; do
  rm -rf "$work/run" && mkdir "$work/run" && cd "$work/run" || exit 1
  env -u LC_ALL -u LC_NUMERIC -u LANG "$setting" "$program" <"$typed" >console 2>err
  check "$setting: status 0" test $? = 0
  check "$setting: table.txt" same_bytes table.txt "$case_dir/table.txt" CP1251
  check "$setting: console" same_bytes console "$(cp866_of "$case_dir/console.txt")" CP866
  check "$setting: nothing on standard error" test ! -s err
done
# The system's reason for a failure in the locale's language (Debian's libc-l10n has it).
rm -rf "$work/run" && mkdir -p "$work/run/table.txt" && cd "$work/run" || exit 1
env -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 "$program" </dev/null >console 2>err
check "Russian reason: status 1" test $? = 1
check "Russian reason: the line" \
  test "$(cat err)" = "taper: не удалось открыть table.txt для записи: Это каталог"
report_checks
