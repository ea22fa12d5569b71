#!/usr/bin/env bash
# Formats every shaders/**/*.glsl in place with clang-format 14 and the style in
# shaders/.clang-format; with --check, changes nothing and fails when a file is
# not in that style (the test command runs it so). clang-format picks the
# language by extension and formats .glsl as C++, which is what the style wants;
# the files are named one by one because it does not search folders itself.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format-shaders: clang-format is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi
mapfile -t files < <(find shaders -name '*.glsl' | sort)
if [ "${1:-}" = --check ]; then
  if ! "$format" --dry-run --Werror "${files[@]}"; then
    echo "format-shaders: run scripts/format-shaders.sh to format the files above" >&2
    exit 1
  fi
else
  "$format" -i "${files[@]}"
fi
