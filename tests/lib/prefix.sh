# shellcheck shell=bash
# Shell functions for the tests (sourced): a script written for one build of
# a back-end, rewritten for another.
#
#   rewrite_prefix WRITTEN PREFIX FUNCTIONS FILE
#
# writes FILE to standard output with the names it writes with the prefix
# WRITTEN given the prefix PREFIX: the functions named in the file FUNCTIONS
# (a build's names that take its prefix, written by entry_points), the status
# stem, the default stem and the default connection. With PREFIX equal to
# WRITTEN, FILE as it is.
rewrite_prefix() {
  local written=$1 prefix=$2 functions
  if [ "$prefix" = "$written" ]; then cat "$4"; return; fi
  functions=$(paste -sd'|' "$3")
  sed -E -e "s/\b$written($functions)\b/$prefix\1/gI" -e "s/\b${written}CA\./${prefix}CA./gI" \
         -e "s/\b$written\./$prefix./gI" -e "s/'$written'/'$prefix'/g" -e "s/\"$written\"/\"$prefix\"/g" "$4"
}
