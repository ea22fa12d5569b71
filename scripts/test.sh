#!/usr/bin/env bash
# Installs what is missing, builds both build folders and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2 --timeout 1500
# Checked code: sanitizers on the host tests, static analysis.
bash scripts/check.sh
