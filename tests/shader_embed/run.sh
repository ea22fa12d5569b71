#!/bin/bash
# Runs the shader generator on the small trees in fixtures/: the good tree must
# give expected.txt (the texts), expected_h.txt (their declarations),
# expected_files.txt (the file table) and expected_source.txt (the texts as
# constant expressions) byte for byte (parts expanded where
# included and never stored alone, files in (group, name) order, other files
# ignored) and leave unchanged outputs untouched, so that the build recompiles
# nothing; every
# faulty tree must end with a non-zero code and one line naming the file, and
# leave the output as it was: absent, or the previous file, with no temporary
# file beside it.
# usage: run.sh <shader_embed binary>
set -u
GEN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# gen TREE TEXTS: the generator with the declarations and the file table beside the texts.
gen() { "$GEN" "$1" "$2" "$(dirname "$2")/shader_text.h" "$(dirname "$2")/shader_files.cpp"; }

out=$TMP/generated/shader_text.cpp  # its folder does not exist yet
if ! gen "$HERE/fixtures/good" "$out"; then
  fail "good: non-zero exit"
else
  for pair in expected.txt:shader_text.cpp expected_h.txt:shader_text.h expected_files.txt:shader_files.cpp \
    expected_source.txt:shader_source.h; do
    if ! cmp "$HERE/${pair%%:*}" "$TMP/generated/${pair#*:}"; then
      diff "$HERE/${pair%%:*}" "$TMP/generated/${pair#*:}"
      fail "good: ${pair#*:} differs from ${pair%%:*}"
    fi
  done
fi
touch -d '2001-01-01 00:00' "$TMP"/generated/*
before=$(stat -c %Y "$out")
gen "$HERE/fixtures/good" "$out" || fail "good, second run: non-zero exit"
for f in "$TMP"/generated/*; do
  [ "$(stat -c %Y "$f")" = "$before" ] || fail "good, second run: the unchanged $(basename "$f") was rewritten"
done

# One case per line: the fixture, a tab, the words the message must contain.
while IFS=$'\t' read -r fixture words; do
  for previous in absent present; do
    target=$TMP/$fixture-$previous/shader_text.cpp
    mkdir -p "$(dirname "$target")"
    if [ $previous = present ]; then
      cp "$out" "$target"
      touch -d '2001-01-01 00:00' "$target"
    fi
    gen "$HERE/fixtures/$fixture" "$target" 2>"$TMP/stderr" >/dev/null
    code=$?
    message=$(cat "$TMP/stderr")
    [ $code -ne 0 ] || fail "$fixture ($previous output): exit 0"
    [ "$(wc -l <"$TMP/stderr")" = 1 ] && grep -q -- "$words" "$TMP/stderr" ||
      fail "$fixture ($previous output): message '$message' is not one line with '$words'"
    if [ $previous = absent ]; then
      [ -z "$(ls -A "$(dirname "$target")")" ] || fail "$fixture: wrote $(ls "$(dirname "$target")")"
    else
      cmp -s "$out" "$target" && [ "$(stat -c %Y "$target")" = "$before" ] &&
        [ "$(ls "$(dirname "$target")")" = shader_text.cpp ] || fail "$fixture: the previous output was changed"
    fi
  done
done <<'CASES'
missing_include	missing_include/image/grade.glsl: cannot read the included file .*/image/parts/curve.glsl
glued	glued/image/fxaa.glsl: compaction would glue
delimiter	delimiter/image/text.glsl: .*closing delimiter
no_such_tree	no_such_tree: 
CASES

[ $failures = 0 ] && echo "shader_embed: all cases as expected"
exit $((failures > 0))
