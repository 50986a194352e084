#!/usr/bin/env bash
# The real binary's --help, --version, usage error and report for scripts: the
# streams and exit codes a script relies on, and (under strace) that none of
# them opens the terminal, changes its modes or starts a thread (the sound device's).
# Usage: check-command-line.sh TALLYVOX_BINARY VERSION
set -euo pipefail

binary=$1 version=$2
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
for arguments in "-h" "--verbose" "ANSWERS.TXT" "--help extra"; do
    # shellcheck disable=SC2086  # the cases are split into arguments on purpose
    run $arguments
    [[ $status -eq 2 && -z "$out" && "$err" == "tallyvox: "* ]] ||
        fail "'$arguments': exit $status, stdout '$out', stderr '$err'"
done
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
