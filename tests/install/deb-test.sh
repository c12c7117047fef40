#!/usr/bin/env bash
# Makes the Debian packages of a build, checks that apt can install them on
# this system, unpacks them into a throwaway root (dpkg --root, no maintainer
# scripts: the root has no shell of its own) and runs scripts with what they
# installed: the SQLite script under the installed sorvik and under plain
# regina with the installed package library (both must print the same), every
# program's function table, libferrund's SONAME link and the man pages.
#   deb-test.sh BUILD_DIR BUILDS
# BUILDS lists the builds, one a line (tests/CMakeLists.txt writes it): each
# has its program, package library and man page in its component's package.
set -uo pipefail
build=$(realpath "$1")
builds=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/debtest.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
complain() { echo "$*"; fail=1; }

command -v dpkg-deb >/dev/null || { echo "SKIPPED: no dpkg-deb"; exit 77; }
if ! (cd "$build" && cpack -G DEB -B "$work/debs") > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "cpack failed"; exit 1
fi
mapfile -t programs < <(awk '{print $1}' "$builds")
debs=("$work"/debs/*.deb)
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
wanted=$({ awk '{print $6}' "$builds"; echo dabrel-doc; echo libferrund1; } | sort -u | tr '\n' ' ')
[ "$names" = "$wanted" ] || complain "packages made: $names, expected: $wanted"

# Each binary package names the Debian runtime packages it needs: the
# interpreter's library, and those of the libraries its package libraries
# and libferrund need (the engines' client libraries, the C library).
depends() { dpkg-deb -f "$work"/debs/"$1"_*.deb Depends; }
owner() {  # owner FILE LIBRARY: the Debian package of the library FILE needs, as the loader finds it
  local path candidate
  path=$(ldd "$1" | awk -v lib="$2" '$1 == lib {print $3} $1 ~ "/" lib "$" {print $1}')
  [ -n "$path" ] || return
  # dpkg knows a file by the name its package gave it, with or without /usr
  for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr$path"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
  done
}
needs=()
for name in "${programs[@]}"; do
  component=$(awk -v name="$name" '$1 == name {print $6}' "$builds")
  library=$(find "$build" -name "lib$name.so" -not -path '*/CMakeFiles/*' -print -quit)
  needs+=("$component libregina3")
  for needed in $(objdump -p "$library" | awk '$1 == "NEEDED" {print $2}'); do
    package=$(owner "$library" "$needed")
    [ -n "$package" ] || { complain "lib$name.so: no Debian package has $needed"; continue; }
    needs+=("$component ${package%%:*}")
  done
done
needs+=("libferrund1 libc6")
for need in "${needs[@]}"; do
  set -- $need
  depends "$1" | grep -q "\b$2\b" || complain "$1 does not depend on $2: $(depends "$1")"
done

# apt resolves them against this system, as `apt install ./file.deb` would.
if command -v apt-get >/dev/null; then
  (cd "$work/debs" && apt-get install -s $(printf './%s ' *.deb)) > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; complain "apt-get cannot install the packages"; }
fi

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null --unpack "${debs[@]}" > "$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; echo "dpkg could not unpack the packages"; exit 1; }
files=(usr/lib/libferrund.so.1 usr/share/man/man7/ferrund.7 usr/share/doc/dabrel/manual.md)
for name in "${programs[@]}"; do files+=("usr/bin/$name" "usr/lib/lib$name.so" "usr/share/man/man1/$name.1"); done
for file in "${files[@]}"; do
  [ -e "$root/$file" ] || complain "not installed: /$file"
done

# The SQLite script both ways.
for way in program regina; do
  mkdir -p "$work/$way" && cp "$here/package-sqlite.rexx" "$work/$way/run.rexx"
done
(cd "$work/program" && "$root/usr/bin/sorvik" run.rexx > out.txt 2> err.txt) || complain "sorvik exit $?"
(cd "$work/regina" && LD_LIBRARY_PATH=$root/usr/lib regina ./run.rexx > out.txt 2> err.txt) || complain "regina exit $?"
diff -u "$work/program/out.txt" "$work/regina/out.txt" || complain "sorvik and regina with libsorvik differ"
grep -q '^query 0 2 one two$' "$work/program/out.txt" || complain "the script did not run: $(cat "$work/program/out.txt" "$work/program/err.txt")"

# Every program knows its functions without a server: those of its table,
# whose entry points its package library exports.
for name in "${programs[@]}"; do
  exports=$(find "$build" -name "$name.exports" -not -path '*/CMakeFiles/*' -print -quit)
  want=$(grep -c '^    [A-Za-z_][A-Za-z0-9_]*;$' "$exports")
  count=$("$root/usr/bin/$name" -u 2>&1 | grep -c "^Deregistering")
  if [ "$count" -ne "$want" ] || [ "$want" -le 20 ]; then complain "$name -u withdrew $count functions, expected $want"; fi
done

# libferrund is found by its SONAME.
soname=$(objdump -p "$root/usr/lib/libferrund.so.1" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libferrund.so.1 ] || complain "libferrund's SONAME: $soname"

pages=()
for name in "${programs[@]}"; do pages+=("man1/$name.1"); done
for page in "${pages[@]}" man7/ferrund.7; do
  MANWIDTH=80 man -l "$root/usr/share/man/$page" 2>&1 > /dev/null | grep . && complain "man $page warns"
done
exit $fail
