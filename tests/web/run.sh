#!/usr/bin/env bash
# The web edition's browser test (tests/web/run.js) on the built site.
#   run.sh BUILD SITE   (SITE: scripts/build-web.sh's build-web/site)
# Exits 77 (skipped) when the web edition or the test's packages are not there.
set -euo pipefail
build=$1 site=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/index.html" ] || [ ! -f "$site/demo.wasm" ]; then
  echo "no web edition in $site: build it with scripts/build-web.sh"
  exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "the test's packages are missing: npm ci --prefix tests/web (scripts/install-deps.sh does it)"
  exit 77
fi
exec node "$here/run.js" "$site" "$build/demotool" "$build/web-test"
