#!/usr/bin/env bash
# The web edition's core evaluates the timeline with the native build's bits.
#   timeline_bits.sh NATIVE_PROGRAM WEB_PROGRAM.js
# Exits 77 (skipped) when the web program is not built (scripts/build-web.sh).
set -euo pipefail
native=$1 web=$2
if [ ! -f "$web" ]; then
  echo "no $web: build the web edition with scripts/build-web.sh"
  exit 77
fi
a=$("$native")
b=$(node "$web")
echo "native: $a"
echo "web:    $b"
[ "$a" = "$b" ]
