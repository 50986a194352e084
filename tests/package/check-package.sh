#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks it with lintian,
# unpacks it into a scratch root and runs the installed program there: its
# --version and a scripted scan of the installed example answer file. Also
# checks that cmake --install honours the prefix and DESTDIR. A cross build's
# package is run through the emulator its build names (qemu for arm64).
# Usage: check-package.sh CPACK BUILD_DIR VERSION SOURCE_DIR [EMULATOR]
set -euo pipefail

cpack=$1 build=$2 version=$3 source=$4 emulator=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
installed=(${emulator:+"$emulator"} "$scratch/root/usr/bin/tallyvox")
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack did not build the package" >&2
    exit 1
}
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "FAIL: expected one .deb, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The control fields: the project's version, and dependencies: those that
# dpkg-shlibdeps found in the binary, and the two libraries the program loads
# while it runs, which cmake/run_time_libraries.cmake names.
[[ "$(dpkg-deb -f "$deb" Package)" == tallyvox ]] || fail "package name"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version-1" ]] || fail "version $(dpkg-deb -f "$deb" Version), expected $version-1"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libcups2; do
    [[ "$depends" == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done

# lintian: no error, and no warning beyond the one a package made outside
# Debian's archive always has (its first changelog entry closes no ITP bug).
lintian_output=$(lintian --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' || true)
unexpected=$(grep -E '^[EW]: ' <<<"$lintian_output" | grep -v ' initial-upload-closes-no-bugs ' || true)
[[ -z "$unexpected" ]] || fail "lintian: $unexpected"

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/tallyvox usr/share/man/man1/tallyvox.1.gz usr/share/doc/tallyvox/copyright \
    usr/share/doc/tallyvox/changelog.Debian.gz usr/share/doc/tallyvox/examples/ANSWERS.TXT; do
    [[ -f "$root/$file" ]] || fail "the package lacks /$file"
done
# The copyright file names the MIT licence (Expat is Debian's name for it)
# and carries the same words as LICENSE at the root of the source tree.
copyright=$root/usr/share/doc/tallyvox/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
licence_words() { grep -v -e '^MIT License$' -e '^Copyright' -e '^Format:' -e '^Upstream' -e '^Files:' -e '^License:' -e '^Comment:' "$1" | tr -s ' \n.' ' '; }
[[ "$(licence_words "$copyright")" == "$(licence_words "$source/LICENSE")" ]] || fail "the copyright file's licence text is not LICENSE's"
gzip -t "$root/usr/share/man/man1/tallyvox.1.gz" || fail "the man page is not a valid gzip file"
readelf -S "$root/usr/bin/tallyvox" | grep -q '\.symtab' && fail "the installed binary is not stripped"
[[ -x "$root/usr/bin/tallyvox" ]] || fail "the installed binary is not executable"

version_text=$("${installed[@]}" --version) || fail "--version exited with $?"
[[ "$version_text" == "tallyvox $version" ]] || fail "--version printed '$version_text'"

# A scripted View run from the installed example, headless (no controlling
# terminal, no sound device). One carriage return more ends the pause after
# the first page of twelve entries.
examples=$root/usr/share/doc/tallyvox/examples
status=0
printf 'ANSWERS.TXT\r08-01-90\rV\r\r' |
    (cd "$examples" && SDL_AUDIODRIVER=dummy timeout 30 setsid -w "${installed[@]}") >"$scratch/report" 2>"$scratch/stderr" ||
    status=$?
[[ $status -eq 0 ]] || fail "the scripted run exited with $status"
[[ ! -s "$scratch/stderr" ]] || fail "the scripted run wrote to standard error: $(cat "$scratch/stderr")"
report=$(tr -d '\r' <"$scratch/report" | LC_ALL=C tr -c '\n -~' '#')
listed=$(grep -c '^From: ' <<<"$report" || true)
[[ $listed -eq 23 ]] || fail "the report lists $listed entries, not 23"
grep -qx 'From: SMITH JOHN' <<<"$report" || fail "the entry From: SMITH, JOHN is not listed as two items"
grep -qx 'From: KAREN IVERSEN 08-23-90 06:45' <<<"$report" || fail "the first entry on or after 08-01-90 is not listed"
grep -qx 'Hit Enter to Continue' <<<"$report" || fail "no pause after the first page"
grep -qx ' 23  Users have answered since 08-01-90' <<<"$report" || fail "no count line of 23 entries in the report"
grep -qx 'Game Over Man! Game Over!' <<<"$report" || fail "no closing message in the report"

# cmake --install with a prefix and DESTDIR puts the same files under both.
DESTDIR=$scratch/destdir cmake --install "$build" --prefix /opt/tallyvox >/dev/null
for file in bin/tallyvox share/man/man1/tallyvox.1.gz share/doc/tallyvox/copyright share/doc/tallyvox/examples/ANSWERS.TXT; do
    [[ -f "$scratch/destdir/opt/tallyvox/$file" ]] || fail "cmake --install put no $file under DESTDIR/prefix"
done
[[ ! -e "$scratch/destdir/opt/tallyvox/share/doc/tallyvox/changelog.Debian.gz" ]] ||
    fail "a plain install put the Debian changelog"

[[ $failures -eq 0 ]] && echo "package: built, lintian clean, installed and run in a scratch root"
exit $((failures > 0))
