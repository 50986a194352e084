#!/usr/bin/env bash
# Runs the report for scripts of two builds on the differential tests' answer
# files and compares everything each run gives, byte for byte: standard
# output, standard error and the exit code, in every format and with --count.
# The second build may run through an emulator (qemu for an arm64 build).
# Usage: compare-report.sh WRITER JOBS REFERENCE_BINARY OTHER_BINARY [EMULATOR]
set -euo pipefail

writer=$1 jobs=$2 reference=$3 other=$4 emulator=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$writer" "$scratch/files"

# One run: its output, errors and exit code in OUT_FOLDER/FILE.VARIANT.*
# Usage: run_one OUT_FOLDER COMMAND... FILE VARIANT
run_one() {
    local out_folder=$1 file=${*: -2:1} variant=${*: -1}
    local -a command=("${@:2:$#-3}") arguments
    case $variant in
        text) arguments=(--since=01-01-90) ;;
        csv) arguments=(--since=01-01-90 --format=csv) ;;
        json) arguments=(--since=01-01-90 --format=json) ;;
        count) arguments=(--since=08-15-90 --count) ;;
    esac
    local name status=0
    name=$(basename "$file")
    "${command[@]}" "${arguments[@]}" "$file" </dev/null >"$out_folder/$name.$variant.out" \
        2>"$out_folder/$name.$variant.err" || status=$?
    echo "$status" >"$out_folder/$name.$variant.code"
}
export -f run_one

runs() {  # OUT_FOLDER COMMAND...
    mkdir -p "$1"
    for file in "$scratch"/files/*.TXT; do
        for variant in text csv json count; do printf '%s\0%s\0' "$file" "$variant"; done
    done | xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$@"' run_one "$@"
}

runs "$scratch/reference" "$reference"
runs "$scratch/other" ${emulator:+"$emulator"} "$other"

files=$(find "$scratch/files" -name '*.TXT' | wc -l)
outputs=$(find "$scratch/reference" -name '*.out' | wc -l)
entries=$(cat "$scratch"/reference/*.text.out | grep -c '^From: ' || true)
failures=$(grep -L '^0$' "$scratch"/reference/*.code | wc -l)
if ! diff -r "$scratch/reference" "$scratch/other" >"$scratch/differences"; then
    echo "FAIL: the report differs between the builds:" >&2
    head -40 "$scratch/differences" >&2
    exit 1
fi
[[ $outputs -eq $((files * 4)) && $entries -gt 10000 ]] ||
    { echo "FAIL: $outputs runs, $entries entries: the files hold less than the comparison is about" >&2; exit 1; }
echo "report: $files files, $outputs runs ($failures of them failing runs), $entries entries in text; the same in both builds, byte for byte"
