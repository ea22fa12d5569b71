#!/usr/bin/env bash
# The project's libraries hold no x87 transcendental instruction and call no
# C-library sine, cosine, power, exponential or logarithm: the last bit of
# those depends on the processor's maker or on the C library, and the song and
# the camera must be the same bits on every machine and in both builds.
#
#   check-transcendentals.sh LIB.a...          checks the libraries (objdump -d, nm -u)
#   check-transcendentals.sh --self-test CC... builds tiny libraries with each
#                                              compiler and checks that the check
#                                              catches an instruction and a call
set -euo pipefail

instructions='fsin|fcos|fsincos|fptan|fpatan|f2xm1|fyl2x|fyl2xp1'
functions='sin|cos|sincos|exp|exp2|log|log2|pow'  # and their long-double forms (suffix l)

# Prints one line per finding in library $1; the status says whether any.
findings() {
  local lib=$1 found=0
  # objdump -d names each member ("x.o:     file format ...") before its code.
  if objdump -d "$lib" | awk -v pattern="^($instructions)$" -v lib="$lib" '
      / file format / { member = $1 }
      { n = split($0, field, "\t"); if (n < 3) next
        split(field[3], word, " ")
        if (word[1] ~ pattern) { print lib " " member " " word[1]; bad = 1 } }
      END { exit bad }'; then :; else found=1; fi
  # nm -u lists undefined symbols; i686 names carry a leading underscore.
  local calls
  calls=$(nm -u "$lib" 2>/dev/null | awk '{print $NF}' | grep -E "^_?($functions)l?\$" | sort -u || true)
  if [ -n "$calls" ]; then
    echo "$calls" | sed "s|^|$lib calls |"
    found=1
  fi
  return $found
}

if [ "${1:-}" = "--self-test" ]; then
  shift
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cat > "$tmp/instruction.c" <<'C'
long double sineByInstruction(long double x) {
  long double r;
  __asm__("fsin" : "=t"(r) : "0"(x));
  return r;
}
C
  cat > "$tmp/call.c" <<'C'
#include <math.h>
long double powerByCall(long double x) { return exp2l(x); }
C
  cat > "$tmp/clean.c" <<'C'
long double square(long double x) { return x * x; }
C
  status=0
  for cc in "$@"; do
    for name in instruction call clean; do
      "$cc" -O2 -c "$tmp/$name.c" -o "$tmp/$name.o"
      rm -f "$tmp/lib$name.a"
      ar rcs "$tmp/lib$name.a" "$tmp/$name.o"
      if findings "$tmp/lib$name.a" > "$tmp/out"; then caught=no; else caught=yes; fi
      expected=yes
      [ $name = clean ] && expected=no
      if [ $caught != $expected ]; then
        echo "self-test with $cc: $name.c found: $caught (expected $expected)" >&2
        cat "$tmp/out" >&2
        status=1
      fi
    done
  done
  [ $status = 0 ] && echo "the check catches an x87 transcendental and a C-library call (compilers: $*)"
  exit $status
fi

[ $# -gt 0 ] || { echo "usage: $0 LIB.a... | --self-test CC..." >&2; exit 2; }
status=0
for lib in "$@"; do
  [ -f "$lib" ] || { echo "missing library: $lib" >&2; status=1; continue; }
  findings "$lib" || status=1
done
[ $status = 0 ] && echo "no x87 transcendental instruction and no C-library transcendental call in: $*"
exit $status
