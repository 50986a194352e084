#!/usr/bin/env bash
# The real binary's --help, --version, usage error and report for scripts: the
# streams and exit codes a script relies on (a table of command lines as
# getopt_long takes them, closed streams, a pipe whose reader goes, escapes,
# Unix text), and (under strace) that none of them opens the terminal, changes
# its modes or starts a thread (the sound device's).
# Usage: check-command-line.sh TALLYVOX_BINARY VERSION
set -euo pipefail

binary=$(realpath "$1") version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the binary with its standard input closed off; sets status, out, err.
run() {
    status=0
    "$binary" "$@" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    out=$(cat "$scratch/out") err=$(cat "$scratch/err")
}

run --help
[[ $status -eq 0 && "$out" == "Usage: tallyvox"* && -z "$err" ]] || fail "--help: exit $status, stderr '$err'"
run --version
[[ $status -eq 0 && "$out" == "tallyvox $version" && -z "$err" ]] || fail "--version: exit $status, '$out', stderr '$err'"
for arguments in "--verbose" "-x" "ANSWERS.TXT" "--" "--count ANSWERS.TXT"; do
    # shellcheck disable=SC2086  # the cases are split into arguments on purpose
    run $arguments
    [[ $status -eq 2 && -z "$out" && "$err" == "tallyvox: "* ]] ||
        fail "'$arguments': exit $status, stdout '$out', stderr '$err'"
done

# The command line as getopt_long takes it: a table of arguments, the exit
# code, and the beginning of standard output or of standard error.
printf 'From: A\r\n09-01-90\r\nFrom: B\r\n07-01-90\r\nFrom: SMITH, JOHN\r\n08-02-90\r\n' >"$scratch/ANSWERS.TXT"
printf 'From: A\r\n09-01-90\r\n' >"$scratch/-h"
cd "$scratch"
while IFS='|' read -r arguments want_status want_out want_err; do
    # shellcheck disable=SC2086  # the cases are split into arguments on purpose
    run $arguments
    [[ $status -eq $want_status && "$out" == $want_out && "$err" == $want_err ]] ||
        fail "'$arguments': exit $status (want $want_status), stdout '${out:0:60}', stderr '${err:0:120}'"
done <<'TABLE'
--help|0|Usage: tallyvox*|
--he|0|Usage: tallyvox*|
--h|0|Usage: tallyvox*|
-h|0|Usage: tallyvox*|
--vers|0|tallyvox *|
-V|0|tallyvox *|
--since=08-01-90 --help|0|Usage: tallyvox*|
ANSWERS.TXT --since=13-13-13 --help|0|Usage: tallyvox*|
--help extra|0|Usage: tallyvox*|
--version --help|0|tallyvox *|
--bogus --help|2||tallyvox: unrecognized option '--bogus'*
--since=08-01-90 --c ANSWERS.TXT|0|2|tallyvox: ANSWERS.TXT: entry 2 ("From: SMITH"): the date line "JOHN" is not a date; a comma in the From line ends the item
--si=08-01-90 --fo=csv ANSWERS.TXT|0|from,date*|tallyvox: ANSWERS.TXT: entry 2*
-s 08-01-90 -c ANSWERS.TXT|0|2|tallyvox: ANSWERS.TXT: entry 2*
-cs08-01-90 ANSWERS.TXT|0|2|*
ANSWERS.TXT -c -s 1990-08-01|0|2|*
--since=08-01-90 -- -h|0|From: A 09-01-90|
--since=08-01-90 -c -- ANSWERS.TXT|0|2|*
--since=02-29-92 -c ANSWERS.TXT|0|1|*
--since=2000-02-29 -c ANSWERS.TXT|0|1|*
--since=12-31-68 -c ANSWERS.TXT|0|1|*
--since=1990-13-01 ANSWERS.TXT|2||tallyvox: invalid date '1990-13-01' for '--since': the month 13 is not 01 to 12*
--since=00-00-00 ANSWERS.TXT|2||tallyvox: invalid date '00-00-00' for '--since': the month 00*
--since=2000-02-30 ANSWERS.TXT|2||tallyvox: invalid date '2000-02-30' for '--since': February 2000 has no day 30*
--since=02-29-01 ANSWERS.TXT|2||tallyvox: invalid date '02-29-01' for '--since': February 2001 has no day 29*
--since=90-08-01 ANSWERS.TXT|2||tallyvox: invalid date '90-08-01' for '--since': the month 90 is not 01 to 12 (expected MM-DD-YY or YYYY-MM-DD)*
--since=8-1-90 ANSWERS.TXT|2||tallyvox: invalid date '8-1-90' for '--since': expected MM-DD-YY or YYYY-MM-DD*
--since ANSWERS.TXT|2||tallyvox: invalid date 'ANSWERS.TXT'*
--since|2||tallyvox: option '--since' requires an argument*
--count=yes --since=08-01-90 ANSWERS.TXT|2||tallyvox: option '--count' doesn't allow an argument*
--since=08-01-90 --format=xml ANSWERS.TXT|2||tallyvox: invalid argument 'xml' for '--format'*
--since=08-01-90 ANSWERS.TXT ANSWERS.TXT|2||tallyvox: extra operand 'ANSWERS.TXT'*
TABLE
cd - >/dev/null

# Text from outside reaches standard error with its control characters escaped.
run --since=08-01-90 $'\e[31mRED\a'
[[ $status -eq 1 && "$err" == 'tallyvox: \e[31mRED\a: File not found' ]] || fail "an escape in a file name: exit $status, '$err'"
run $'--\e]0;owned\a'
[[ $status -eq 2 && "$err" == "tallyvox: unrecognized option '--\\e]0;owned\\a'"* ]] || fail "an escape in an option: '$err'"
run $'\x9b2J'
[[ $status -eq 2 && "$err" == "tallyvox: unexpected argument '\\x9B2J'"* ]] || fail "a C1 control in an argument: '$err'"

# A standard stream the caller closed is a failure, not /dev/null.
status=0
"$binary" --since=08-01-90 --count "$scratch/ANSWERS.TXT" >&- 2>"$scratch/err" || status=$?
[[ $status -eq 1 && "$(cat "$scratch/err")" == "tallyvox: cannot write to standard output: Bad file descriptor" ]] ||
    fail "the report to a closed standard output: exit $status, '$(cat "$scratch/err")'"
status=0
"$binary" --since=08-01-90 --count - <&- >"$scratch/out" 2>"$scratch/err" || status=$?
[[ $status -eq 1 && ! -s "$scratch/out" && "$(cat "$scratch/err")" == "tallyvox: standard input: Bad file descriptor" ]] ||
    fail "the report from a closed standard input: exit $status, '$(cat "$scratch/err")'"
status=0
"$binary" --since=01-01-90 --count "$scratch/ANSWERS.TXT" <&- >"$scratch/out" 2>/dev/null || status=$?
[[ $status -eq 0 && "$(cat "$scratch/out")" == "3" ]] || fail "a named file with standard input closed: exit $status"
status=0
"$binary" --help >&- 2>"$scratch/err" || status=$?
[[ $status -eq 1 && -s "$scratch/err" ]] || fail "--help to a closed standard output: exit $status"

# A pipe whose reader has gone ends the report as it ends a filter: quietly,
# by SIGPIPE (141 in the shell), which pipefail sees.
for ((i = 0; i < 20000; i++)); do printf 'From: CALLER %d\r\n09-01-90\r\n' "$i"; done >"$scratch/BIG.TXT"
set +e  # the pipeline fails under this script's pipefail, as it should
"$binary" --since=08-01-90 "$scratch/BIG.TXT" 2>"$scratch/err" | head -1 >"$scratch/out"
statuses="${PIPESTATUS[*]}"
set -e
[[ "$statuses" == "141 0" && ! -s "$scratch/err" && "$(cat "$scratch/out")" == "From: CALLER 0 09-01-90" ]] ||
    fail "| head -1: statuses $statuses, stderr '$(cat "$scratch/err")'"
(set -o pipefail; "$binary" --since=08-01-90 "$scratch/BIG.TXT" 2>/dev/null | head -1 >/dev/null) &&
    fail "| head -1 under pipefail was taken for success"

# A Unix text file, from a file and from a pipe, lists what its CR LF form lists.
tr -d '\r' <"$scratch/ANSWERS.TXT" >"$scratch/A_LF.TXT"
[[ "$("$binary" --since=08-01-90 "$scratch/A_LF.TXT" 2>/dev/null)" == "$("$binary" --since=08-01-90 "$scratch/ANSWERS.TXT" 2>/dev/null)" ]] ||
    fail "the LF file lists other entries than the CR LF file"
[[ "$(printf 'From: A B\n09-01-90 10:00\n' | "$binary" --since=08-01-90 - 2>&1)" == "From: A B 09-01-90 10:00" ]] ||
    fail "an LF pipe: '$(printf 'From: A B\n09-01-90 10:00\n' | "$binary" --since=08-01-90 - 2>&1)'"

for option in --help --version; do
    status=0
    "$binary" "$option" >/dev/full 2>"$scratch/err" || status=$?
    [[ $status -eq 1 && -s "$scratch/err" ]] || fail "$option to a full disk: exit $status"
done

for option in --help --version; do
    # A sanitizer build's leak check cannot run under ptrace: it is left out here.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -e trace=open,openat,ioctl,clone,clone3,fork,vfork -o "$scratch/trace" \
        "$binary" "$option" >/dev/null </dev/null
    grep -E '/dev/(tty|snd|pts)' "$scratch/trace" && fail "$option opened a terminal or sound device"
    grep -E '(clone3?|v?fork)\(' "$scratch/trace" && fail "$option started a thread or a process"
    grep -E 'ioctl\(.*TC(SETS|SETSW|SETSF|FLSH)' "$scratch/trace" && fail "$option changed the terminal's modes"
done

# The report for scripts opens no terminal or sound device, changes no
# terminal mode, reads no standard input for a named file and starts no
# process; nor a thread for a file this small (a file longer than one piece of
# the read-ahead is read on a thread of its own, which the POSIX tests check).
printf 'From: A\r\n09-01-90\r\nFrom: B\r\n07-01-90\r\n' >"$scratch/ANSWERS.TXT"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=open,openat,ioctl,clone,clone3,fork,vfork,read,fcntl,dup,dup2,dup3 -o "$scratch/trace" \
    "$binary" --since=08-01-90 "$scratch/ANSWERS.TXT" >"$scratch/out" </dev/null
[[ "$(cat "$scratch/out")" == "From: A 09-01-90" ]] || fail "the report wrote '$(cat "$scratch/out")'"
grep -E '/dev/(tty|snd|pts)' "$scratch/trace" && fail "the report opened a terminal or sound device"
grep -E '(clone3?|v?fork)\(' "$scratch/trace" && fail "the report started a thread or a process"
grep -E 'ioctl\(.*TC(SETS|SETSW|SETSF|FLSH)' "$scratch/trace" && fail "the report changed a terminal's modes"
grep -E '^[0-9]+ +(read\(0,|fcntl\(0, F_DUPFD|dup[23]?\(0[,)])' "$scratch/trace" && fail "the report read its standard input"

[[ $failures -eq 0 ]] && echo "command line: --help, --version, usage errors and the report as documented"
exit $((failures > 0))
