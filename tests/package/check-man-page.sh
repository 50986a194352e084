#!/usr/bin/env bash
# The manual page renders without a warning in both formatters, carries the
# program's version, has every section a user looks for, and documents every
# environment variable and exit code that --help names.
# Usage: check-man-page.sh MAN_PAGE TALLYVOX_BINARY VERSION
set -euo pipefail

page=$1 binary=$2 version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

groff_messages=$(groff -ww -z -man "$page" 2>&1) || fail "groff exited with $?"
[[ -z "$groff_messages" ]] || fail "groff -ww warns: $groff_messages"
mandoc_messages=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint exited with $?"
[[ -z "$mandoc_messages" ]] || fail "mandoc -T lint warns: $mandoc_messages"

title=$(grep -m1 '^\.TH ' "$page")
[[ "$title" == *"\"tallyvox $version\""* ]] || fail "the .TH line does not name tallyvox $version: $title"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES NOTES BUGS "SEE ALSO"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "no section $section"
done

# The text of one section, from its .SH line to the next.
section_text() { awk -v name="$1" '/^\.SH/ { inside = ($0 == ".SH " name || $0 == ".SH \"" name "\"") ; next } inside' "$page"; }

help=$("$binary" --help)
environment=$(section_text ENVIRONMENT)
for variable in $(grep -oE '^  [A-Z][A-Z_]+ ' <<<"$help" | tr -d ' '); do
    grep -q "^\.B[R]* $variable\b" <<<"$environment" || fail "--help names $variable, the ENVIRONMENT section does not"
done
exit_status=$(section_text "EXIT STATUS")
codes=$(grep -oE '^  [0-9]+ ' <<<"$help" | tr -d ' ')
[[ -n "$codes" ]] || fail "no exit codes found in --help"
for code in $codes; do
    grep -qx "\.B $code" <<<"$exit_status" || fail "--help lists exit code $code, the EXIT STATUS section does not"
done

[[ $failures -eq 0 ]] && echo "man page: clean, $(wc -l <"$page") lines"
exit $((failures > 0))
