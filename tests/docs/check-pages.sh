#!/usr/bin/env bash
# Checks the manual pages and the manual against the programs they describe.
#
#   check-pages.sh man SOURCE_DIR PROGRAM...
#       man/ holds a page for each program and ferrund(7), and no other; every
#       page renders with man -l and with groff's warnings on without a
#       complaint, has the usual sections, names the version, the options and
#       the functions of its program, and the example of sorvik(1) runs.
#   check-pages.sh manual SOURCE_DIR PROGRAM...
#       docs/manual.md names every function of each program, every option,
#       every setting and connection fact, every datatype and every internal
#       error with its message.
#   check-pages.sh tests SOURCE_DIR BUILDS PROGRAM...
#       the table of tests/README.md has a column for each build and a row for
#       each function some build registers, and no other; each cell names
#       scripts that exist and call the function, or - where the build has no
#       such function. BUILDS lists the builds, one a line: name, prefix, ...
# PROGRAM... are the programs of every build.
set -uo pipefail

mode=$1 source=$(realpath "$2")
shift 2
if [ "$mode" = tests ]; then
  builds=$1
  shift
fi
declare -A program=()
names=()
for path in "$@"; do
  names+=("$(basename "$path")")
  program[$(basename "$path")]=$(realpath "$path")
done
manual=$source/docs/manual.md

work=$(mktemp -d "${TMPDIR:-/tmp}/docpages.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0 checks=0
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
contains() { grep -qF -- "$2" "$1"; }
known_page() { [ -f "$source/man/$1" ] || [ "$1" = regina.1 ]; }

# The functions a program registers, from its -u report.
functions_of() {
  "${program[$1]}" -u 2>&1 | sed -n 's/^Deregistering\.\.\.\([A-Z]*\) - .*/\1/p'
}
# The option letters of the usage text: those bracketed together, then h and f,
# which have brackets of their own.
options_of() {
  { "${program[$1]}" -h 2>&1 | sed -n 's/.*\[-\([a-zA-Z]*\)\].*/\1/p' | fold -w1; echo h; echo f; } | sort -u
}

case "$mode" in
  man)
    pages=("$source"/man/*.[1-9])
    expected_pages=$(printf '%s.1\n' "${names[@]}"; echo ferrund.7)
    check "a manual page for each program and ferrund.7, no other" \
      [ "$(printf '%s\n' "${pages[@]##*/}" | sort)" = "$(sort <<< "$expected_pages")" ]
    for page in "${pages[@]}"; do
      name=$(basename "$page")
      section=${name##*.}
      title=${name%.*}
      groff -man -Tutf8 -ww -z "$page" 2> "$work/groff.err"
      check "$name: groff -man -ww renders it without warnings" [ ! -s "$work/groff.err" ]
      [ -s "$work/groff.err" ] && cat "$work/groff.err"
      MANWIDTH=80 man -l "$page" > "$work/page.txt" 2> "$work/man.err"
      check "$name: man -l renders it" [ $? -eq 0 ]
      check "$name: man -l writes no complaint" [ ! -s "$work/man.err" ]
      [ -s "$work/man.err" ] && cat "$work/man.err"
      check "$name: the rendered page has its title" contains "$work/page.txt" "${title^^}($section)"
      wanted=(NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
      [ "$section" = 1 ] && wanted+=(OPTIONS)
      for heading in "${wanted[@]}"; do
        check "$name: section $heading" grep -qx "$heading" "$work/page.txt"
      done
      # Every page it refers to is one of these, or the interpreter's own.
      for ref in $(grep -o '^\.BR [a-z0-9]* ([0-9])' "$page" | sed 's/^\.BR \([a-z0-9]*\) (\([0-9]\))/\1.\2/'); do
        check "$name: refers to $ref, a page that exists" known_page "$ref"
      done
    done

    for p in "${names[@]}"; do
      page=$source/man/$p.1
      MANWIDTH=200 man -l "$page" > "$work/$p.txt" 2>/dev/null
      version=$("${program[$p]}" -h 2>&1 | sed -n 's/^Version: \([a-z]*\) \([0-9.]*\) .*/\1 \2/p')
      check "$p.1: the header names the version the program reports ($version)" \
        grep -q "^\.TH [A-Z]* 1 .*\"$version\"" "$page"
      # The OPTIONS section: one .TP entry per option, led by the option.
      sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$page" | grep -A1 '^\.TP$' \
        | sed -n 's/^\.[BRI]* *\\-\([a-zA-Z?]\).*/\1/p' > "$work/$p.options"
      for letter in $(options_of "$p"); do
        check "$p.1: option -$letter is described" grep -qx -- "$letter" "$work/$p.options"
      done
      check "$p.1: no option beyond the program's" \
        [ -z "$(grep -vxF -e '?' $(options_of "$p" | sed 's/^/-e /') "$work/$p.options")" ]
      while read -r f; do
        check "$p.1: names $f" grep -qw "$f" "$work/$p.txt"
      done < <(functions_of "$p")
      check "$p.1: DABREL_DEBUG" grep -q 'DABREL_DEBUG' "$work/$p.txt"
    done

    # The example of sorvik(1) runs.
    sed -n '/^\.SH EXAMPLES/,/^\.SH/p' "$source/man/sorvik.1" | sed -n '/^\.RS/,/^\.RE/p' | sed -e '/^\.R[SE]/d' -e 's/\\-/-/g' \
      > "$work/example.rexx"
    check "sorvik.1: the example has a script" [ -s "$work/example.rexx" ]
    (cd "$work" && "${program[sorvik]}" example.rexx > example.out 2> example.err)
    check "sorvik.1: its example runs" [ $? -eq 0 ]
    check "sorvik.1: its example writes no error" [ ! -s "$work/example.err" ]
    check "sorvik.1: its example says what it found" grep -qx '1 bird: wren' "$work/example.out"
    ;;

  manual)
    for p in "${names[@]}"; do
      count=0
      while read -r f; do
        count=$((count + 1))
        check "the manual names $p's $f" grep -qw "$f" "$manual"
      done < <(functions_of "$p")
      check "$p has functions to look for" [ $count -gt 20 ]
      for letter in $(options_of "$p"); do
        check "the manual's option table has -$letter" grep -q "^| \`-$letter" "$manual"
      done
    done
    # The settings, as the package installs them (seen in the internal trace).
    for p in "${names[@]}"; do
      "${program[$p]}" -D <(echo 'exit 0') 2> "$work/trace.txt" > /dev/null
      settings=$(sed -n 's/^>>>> Call InstallSQLVariable([^,]*,\([A-Z]*\),.*/\1/p' "$work/trace.txt")
      check "$p installs settings" [ -n "$settings" ]
      for s in $settings; do
        check "the manual's settings table has $s ($p)" grep -q "^| $s |" "$manual"
      done
    done
    # The facts of a connection, and the datatypes bind values accept.
    echo "call LITECONNECT 'c', , , ':memory:'; say LITEGETINFO(, 'DATATYPES')" > "$work/info.rexx"
    (cd "$work" && "${program[sorvik]}" -D info.rexx 2> trace.txt > types.txt)
    facts=$(sed -n 's/^>>>> Call InstallSQLVariable([^,]*,\([A-Z]*\),.*/\1/p' "$work/trace.txt" | sort -u)
    for s in $facts; do
      grep -q "^| $s |" "$manual" || check "the manual's tables have $s" grep -q "^| $s |" "$manual"
    done
    check "sorvik reports datatypes" [ -s "$work/types.txt" ]
    # Datatype names may hold blanks (INTEGER PRIMARY KEY): compare the
    # manual's list as words, in order.
    manual_types=$(grep '^| DATATYPES |' "$manual" | cut -d'|' -f3 | tr -d '`,' | xargs)
    check "the manual's SQLite datatypes are sorvik's" [ "$manual_types" = "$(xargs < "$work/types.txt")" ]
    # Every internal error with each fixed part of its message.
    while IFS='|' read -r number format; do
      check "the manual's error table has $number" grep -q "^| $number |" "$manual"
      while IFS= read -r part; do
        [ ${#part} -ge 4 ] || continue
        check "the manual has error $number's text '$part'" \
          grep -q "^| $number |.*$(printf '%s' "$part" | sed 's/[][\.*^$/]/\\&/g')" "$manual"
      done < <(printf '%s\n' "$format" | sed 's/%[0-9]*[sd]/\n/g')
    done < <(sed -n 's/.*ErrorText k[A-Za-z]*{\([0-9]*\), "\(.*\)"};.*/\1|\2/p' "$source/general/status.h" | sed 's/\\"/"/g')
    ;;
  tests)
    readme=$source/tests/README.md
    declare -A prefix_of=() registered=() rows=()
    while read -r name prefix _; do prefix_of[$name]=$prefix; done < "$builds"
    # Each build's functions without its prefix; MYGETINSERTID, the name every
    # MySQL build gives its insert-id function, bears another build's.
    for p in "${names[@]}"; do
      while read -r f; do
        bare=${f#"${prefix_of[$p]}"}
        if [ "$bare" = "$f" ]; then
          for other in "${prefix_of[@]}"; do bare=${bare#"$other"}; done
        fi
        registered[$bare,$p]=1 registered[$bare]=1
      done < <(functions_of "$p")
    done
    trim() { trimmed=${1#"${1%%[! ]*}"}; trimmed=${trimmed%"${trimmed##*[! ]}"}; }
    # The scripts of a cell, a name without a folder in the folder of the one
    # before it: each exists and calls the function. Leaves their number in named.
    check_scripts() {  # check_scripts FUNCTION CELL
      local f=$1 folder='' script path
      named=0
      IFS=',' read -ra script <<< "$2"
      for script in "${script[@]}"; do
        trim "$script"
        [[ $trimmed == */* ]] && folder=${trimmed%/*}
        path=tests/$folder/${trimmed##*/}.rexx
        check "$f: $path exists" [ -f "$source/$path" ]
        [ -f "$source/$path" ] && check "$f: $path calls it" grep -qiw -- "[a-z]*$f" "$source/$path"
        named=$((named + 1))
      done
    }
    table=$(sed -n '/^| Function | Every build |/,/^[^|]/p' "$readme" | grep '^|')
    check "tests/README.md has the table of functions" [ -n "$table" ]
    # The build columns, headed "name (PREFIX)".
    IFS='|' read -ra cell <<< "$(head -1 <<< "$table")"
    columns=()
    for ((i = 3; i < ${#cell[@]}; i++)); do
      trim "${cell[i]}"
      columns[i]=${trimmed%% *}
      check "column '$trimmed' names a build and its prefix" \
        [ "$trimmed" = "${columns[i]} (${prefix_of[${columns[i]}]:-})" ]
    done
    check "a column for each build" [ "$(printf '%s\n' "${columns[@]}" | sort)" = "$(printf '%s\n' "${names[@]}" | sort)" ]
    while IFS='|' read -ra cell; do
      trim "${cell[1]}"
      f=$trimmed
      check "row $f: a function some build registers" [ -n "${registered[$f]:-}" ]
      check "row $f: once" [ -z "${rows[$f]:-}" ]
      rows[$f]=1
      check_scripts "$f" "${cell[2]}"
      every=$named
      for ((i = 3; i < ${#cell[@]}; i++)); do
        trim "${cell[i]}"
        p=${columns[i]:-}
        if [ "$trimmed" = — ]; then
          check "$f: $p has no such function" [ -z "${registered[$f,$p]:-}" ]
          continue
        fi
        check "$f: $p has the function" [ -n "${registered[$f,$p]:-}" ]
        if [ "$trimmed" = "only those of every build" ]; then
          check "$f: scripts of every build for $p" [ "$every" -gt 0 ]
        else
          check_scripts "$f" "$trimmed"
        fi
      done
    done < <(tail -n +3 <<< "$table")
    for key in "${!registered[@]}"; do
      [[ $key == *,* ]] || check "the table has a row for $key" [ -n "${rows[$key]:-}" ]
    done
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac

echo "$mode: $((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
