#!/usr/bin/env bash
# Makes the Debian packages of a build, checks that apt can install them on
# this system, unpacks them into a throwaway root (dpkg --root, no maintainer
# scripts: the root has no shell of its own) and runs scripts with what they
# installed: the SQLite script under the installed sorvik and under plain
# regina with the installed package library (both must print the same), the
# MySQL and PostgreSQL programs' function tables, libferrund's SONAME link and the man pages.
#   deb-test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/debtest.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
complain() { echo "$*"; fail=1; }

command -v dpkg-deb >/dev/null || { echo "SKIPPED: no dpkg-deb"; exit 77; }
if ! (cd "$build" && cpack -G DEB -B "$work/debs") > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "cpack failed"; exit 1
fi
debs=("$work"/debs/*.deb)
names=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[ "$names" = "dabrel dabrel-doc libferrund1 pelmar sorvik " ] || complain "packages made: $names"

# Each binary package names the Debian runtime packages it needs.
depends() { dpkg-deb -f "$work"/debs/"$1"_*.deb Depends; }
for need in "sorvik libregina3" "sorvik libsqlite3-0" "dabrel libregina3" "dabrel libmariadb3" "pelmar libregina3" "pelmar libpq5" "libferrund1 libc6"; do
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
for file in usr/bin/sorvik usr/bin/dabrel usr/bin/tamvor usr/bin/pelmar usr/lib/libsorvik.so usr/lib/libdabrel.so \
            usr/lib/libtamvor.so usr/lib/libpelmar.so usr/lib/libferrund.so.1 usr/share/man/man1/pelmar.1 usr/share/man/man1/sorvik.1 usr/share/man/man1/dabrel.1 \
            usr/share/man/man1/tamvor.1 usr/share/man/man7/ferrund.7 usr/share/doc/dabrel/manual.md; do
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

# The MySQL and PostgreSQL programs know their functions without a server.
for name in dabrel tamvor pelmar; do
  count=$("$root/usr/bin/$name" -u 2>&1 | grep -c "^Deregistering")
  [ "$count" -eq 22 ] || complain "$name -u withdrew $count functions, expected 22"
done

# libferrund is found by its SONAME.
soname=$(objdump -p "$root/usr/lib/libferrund.so.1" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libferrund.so.1 ] || complain "libferrund's SONAME: $soname"

for page in man1/sorvik.1 man1/dabrel.1 man1/tamvor.1 man1/pelmar.1 man7/ferrund.7; do
  MANWIDTH=80 man -l "$root/usr/share/man/$page" 2>&1 > /dev/null | grep . && complain "man $page warns"
done
exit $fail
