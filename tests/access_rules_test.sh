#!/usr/bin/env bash
# The old table.txt's owner, group, mode, access control lists and user attributes on the
# new one, as root and as an ordinary user, read back through the extended attributes' own
# calls; where any of them cannot be given, no plan and the old one kept. And every other
# step that can fail after the plan is written: the mode, the folder's flush, descriptors
# running out.
# Usage: access_rules_test.sh PROGRAM PYTHON [SHIM]
# SHIM: plan_file_shim, preloaded to make a call on the unfinished plan fail.
set -u
program=$(realpath "$1")
python=$2
shim=${3:+$(realpath -m "$3")}
tests=$(cd "$(dirname "$0")" && pwd)
source "$tests/check.sh"

golden=$tests/golden/two-tablets-one-per-line
typed=$(answers_file --file "$golden/answers")
old_plan="an old plan"
nobody=65534

# rules FILE: its mode, owner, group and extended attributes (but an SELinux label, which
# is the folder's), one to a line, the values in hex.
rules() {
  "$python" - "$1" <<'PY'
import os, sys
path = sys.argv[1]
info = os.stat(path)
print(oct(info.st_mode & 0o7777), info.st_uid, info.st_gid)
for name in sorted(os.listxattr(path)):
    if not name.startswith('security.'):
        print(name, os.getxattr(path, name).hex())
PY
}

# set_rules FILE KIND: gives the old file the access rules of the case.
set_rules() {
  "$python" - "$1" "$2" <<'PY'
import os, struct, sys
path, kind = sys.argv[1:]
# A POSIX ACL as the kernel keeps it in system.posix_acl_access: version 2, then (tag,
# permissions, id) for the owner, named users, the group, the mask and the others.
def acl(*entries):
    return struct.pack('<I', 2) + b''.join(struct.pack('<HHI', *e) for e in entries)
USER_OBJ, USER, GROUP_OBJ, MASK, OTHER, ANY = 0x01, 0x02, 0x04, 0x10, 0x20, 0xFFFFFFFF
if kind == 'acl-deny':  # everyone may read it, but user 65533
    os.chmod(path, 0o644)
    os.setxattr(path, 'system.posix_acl_access',
                acl((USER_OBJ, 6, ANY), (USER, 0, 65533), (GROUP_OBJ, 4, ANY), (MASK, 4, ANY), (OTHER, 4, ANY)))
elif kind == 'acl-grant':  # nobody may read it, but user 65533
    os.chmod(path, 0o600)
    os.setxattr(path, 'system.posix_acl_access',
                acl((USER_OBJ, 6, ANY), (USER, 4, 65533), (GROUP_OBJ, 0, ANY), (MASK, 4, ANY), (OTHER, 0, ANY)))
elif kind == 'folder-default':  # a folder whose new files let user 65533 read and write them
    os.setxattr(path, 'system.posix_acl_default',
                acl((USER_OBJ, 7, ANY), (USER, 6, 65533), (GROUP_OBJ, 5, ANY), (MASK, 7, ANY), (OTHER, 5, ANY)))
elif kind == 'user-attribute':
    os.chmod(path, 0o640)
    os.setxattr(path, 'user.taper.note', 'план на декабрь'.encode())
else:
    os.chmod(path, 0o604)
PY
}

# Whether this file system keeps ACLs and user attributes at all.
fresh() { rm -rf "$work/run"; mkdir -p "$work/run"; chmod 755 "$work" "$work/run"; cd "$work/run" || exit 2; }
fresh
echo "$old_plan" >probe
if ! set_rules probe acl-grant 2>/dev/null || ! set_rules probe user-attribute 2>/dev/null; then
  echo "skipped: this file system ($(stat -f -c %T .)) keeps no ACLs or user attributes"
  report_checks
  exit
fi

as_user() { "$@"; }
users=(root)
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  users+=(nobody)
else
  echo "not checked: as another user (not root, or no setpriv)"
fi
for user in "${users[@]}"; do
  if [ "$user" = nobody ]; then
    as_user() { setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"; }
  fi
  # In a plain folder, and in one whose default ACL lets user 65533 into every new file: the
  # new plan has the old file's rules and no entry of the folder's, so 65533 reads it only
  # where the old file let it.
  for folder in plain default-acl; do
    for kind in acl-deny acl-grant user-attribute none; do
      name="$kind, as $user, $folder folder"
      fresh
      echo "$old_plan" >table.txt
      [ "$user" = nobody ] && chown $nobody:$nobody . table.txt
      set_rules table.txt "$kind"
      [ "$folder" = default-acl ] && set_rules . folder-default
      rules table.txt >"$work/before"
      as_user "$program" <"$typed" >/dev/null 2>"$work/err"
      check "$name: status 0" test $? = 0
      check "$name: the plan" cmp -s table.txt "$golden/table.txt"
      rules table.txt >"$work/after"
      check "$name: the same rules" diff "$work/before" "$work/after"
      if [ "${users[1]:-}" = nobody ]; then
        case $kind in acl-grant | none) may=yes ;; *) may=no ;; esac
        if setpriv --reuid=65533 --regid=65533 --clear-groups cat table.txt >/dev/null 2>&1; then
          read_it=yes
        else
          read_it=no
        fi
        check "$name: user 65533 reads it only where it read the old one" test "$read_it" = "$may"
      fi
    done
  done
done

# Tried before the first question, the old file's rules are taken back again: while the
# questions are asked and the plan written, the unfinished file is its owner's alone.
for kind in acl-deny acl-grant user-attribute; do
  fresh
  echo "$old_plan" >table.txt
  set_rules table.txt "$kind"
  rm -f in && mkfifo in
  "$program" <in >out 2>err &
  pid=$!
  exec 3>in
  for _ in $(seq 400); do [ -s out ] && break; sleep 0.05; done
  check "$kind: asked" test -s out
  check "$kind: the unfinished file its owner's alone while asked" \
    test "$(rules .table.txt.taper-unfinished)" = "0o600 $(id -u) $(id -g)"
  cat "$typed" >&3
  exec 3>&-
  wait "$pid"
  check "$kind: then the plan" cmp -s table.txt "$golden/table.txt"
done

# What cannot be given to the new file: another's group, as an ordinary user, refused before
# the first question; the old plan and its rules kept.
if [ "${users[1]:-}" = nobody ]; then
  fresh
  chown $nobody .
  echo "$old_plan" >table.txt
  set_rules table.txt acl-deny
  chown $nobody:0 table.txt
  rules table.txt >"$work/before"
  as_user "$program" <"$typed" >"$work/out" 2>"$work/err"
  check "another's group: status 1" test $? = 1
  check "another's group: nothing asked" test ! -s "$work/out"
  check "another's group: said in one line" grep -qx 'taper: не удалось перенести с прежнего table.txt на новый владельца и группу: .*; записать новый план нельзя, table.txt не изменён' "$work/err"
  check "another's group: the old plan" test "$(cat table.txt)" = "$old_plan"
  rules table.txt >"$work/after"
  check "another's group: its rules" diff "$work/before" "$work/after"
  check "another's group: nothing unfinished left" test -z "$(ls -A | grep -v '^table.txt$')"

  # The same through a link: root's file at its end, which the user may write but could not
  # give a new file of, tried beside it before the first question.
  fresh
  chown $nobody .
  echo "$old_plan" >theirs.txt
  chmod 666 theirs.txt
  ln -s theirs.txt table.txt && chown -h $nobody table.txt
  as_user "$program" <"$typed" >"$work/out" 2>"$work/err"
  check "a link to another's file: status 1" test $? = 1
  check "a link to another's file: nothing asked" test ! -s "$work/out"
  check "a link to another's file: said in one line" grep -qx 'taper: не удалось перенести с прежнего table.txt на новый владельца и группу: .*; записать новый план нельзя, table.txt не изменён' "$work/err"
  check "a link to another's file: the old plan" test "$(cat theirs.txt)" = "$old_plan"
  check "a link to another's file: nothing unfinished left" \
    test -z "$(ls -A | grep -v -x -e table.txt -e theirs.txt)"
fi

# Each call that gives the rules, made to fail: all are tried before the first question (a
# new file's own mode once the plan is written); the folder's flush once it is in place,
# which is said as it is.
if [ -n "$shim" ] && [ ! -f "$shim" ]; then
  echo "not checked: failing calls (the preloaded shim is not built: only the program was)"
elif [ -n "$shim" ]; then
  for call in chown xattr chmod; do
    for kind in user-attribute none; do
      fresh
      echo "$old_plan" >table.txt
      set_rules table.txt "$kind"
      TAPER_SHIM=fail-$call LD_PRELOAD=$shim "$program" <"$typed" >out 2>err
      status=$?
      name="failing $call ($kind)"
      if [ "$kind" = none ] && [ "$call" = xattr ]; then
        check "$name: no attribute to give, the plan" test "$status" = 0
        continue
      fi
      check "$name: status 1" test "$status" = 1
      check "$name: one line, no plan" grep -qx 'taper: не удалось перенести с прежнего table.txt на новый .*: Operation not permitted; записать новый план нельзя, table.txt не изменён' err
      check "$name: the old plan" test "$(cat table.txt)" = "$old_plan"
      check "$name: nothing asked" test ! -s out
      check "$name: nothing unfinished left" test -z "$(ls -A | grep -v -e '^table.txt$' -e '^out$' -e '^err$')"
    done
  done
  # No old file: the new one's own mode, which failing is a plan not written.
  fresh
  TAPER_SHIM=fail-chmod LD_PRELOAD=$shim "$program" <"$typed" >out 2>err
  check "failing chmod, no table.txt: status 1" test $? = 1
  check "failing chmod, no table.txt: said" grep -qx 'taper: не удалось записать table.txt: Operation not permitted; план не записан' err
  check "failing chmod, no table.txt: none made" test ! -e table.txt
  fresh
  echo "$old_plan" >table.txt
  TAPER_SHIM=fail-folder-flush LD_PRELOAD=$shim "$program" <"$typed" >out 2>err
  check "failing folder flush: status 1" test $? = 1
  check "failing folder flush: the plan in place, and said so" grep -qx 'taper: план записан в table.txt, но изменение каталога не удалось сохранить на диск: Input/output error; если вскоре пропадёт питание, в table.txt может оказаться прежний план' err
  check "failing folder flush: the plan" cmp -s table.txt "$golden/table.txt"
  # The plan in place is told of as any: its answers that look mistyped too.
  typos=$tests/golden/both-likely-typos
  TAPER_SHIM=fail-folder-flush LD_PRELOAD=$shim "$program" <"$(answers_file --file "$typos/answers")" >out 2>err
  check "failing folder flush, likely typos: status 1" test $? = 1
  check "failing folder flush, likely typos: the plan's warnings said" \
    test "$(grep -v 'изменение каталога' err)" = "$(cat "$typos/stderr.txt")"
else
  echo "not checked: failing calls (no shim in this build)"
fi

# Descriptors running out: the folder cannot be held, and the run says so before asking. The
# three standard streams and the held file take the four (any other this shell has open is
# closed for it, or sits above the limit).
if [ -n "${TAPER_SANITIZED:-}" ]; then
  echo "not checked: descriptors running out (the sanitizers' own checks need descriptors too)"
else
  fresh
  echo "$old_plan" >table.txt
  prlimit --nofile=4 "$program" <"$typed" >out 2>err 3>&- 4>&-
  check "four descriptors: status 1" test $? = 1
  check "four descriptors: nothing asked" test ! -s out
  check "four descriptors: said" grep -q '^taper: не удалось открыть table.txt для записи: Too many open files$' err
  check "four descriptors: the old plan" test "$(cat table.txt)" = "$old_plan"
  check "four descriptors: nothing unfinished left" test -z "$(ls -A | grep -v -e '^table.txt$' -e '^out$' -e '^err$')"
  # Five: the folder held, the plan written and put in place; its folder flushed through the
  # descriptor the run holds, not one opened anew, so that the plan in place is not said failed.
  fresh
  echo "$old_plan" >table.txt
  prlimit --nofile=5 "$program" <"$typed" >out 2>err 3>&- 4>&-
  check "five descriptors: status 0" test $? = 0
  check "five descriptors: nothing said on errors" test ! -s err
  check "five descriptors: the new plan" cmp -s table.txt "$golden/table.txt"
fi

report_checks
