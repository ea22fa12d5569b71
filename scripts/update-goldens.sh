#!/usr/bin/env bash
# Renews the golden digests after a deliberate change to the synthesizer, the
# score or the show's keys: runs the golden tests with DEMO_UPDATE_GOLDENS=1
# (they write the digests they compute into tests/goldens/synth.txt instead of
# comparing), copies the song's digest into README.md and shows the diff to
# review before committing. Renders the whole song twice (about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build -j2 --target test_host > /dev/null
DEMO_UPDATE_GOLDENS=1 ./build/tests/test_host --gtest_brief=1 \
  --gtest_filter='SynthVoice.GoldenVoicesOfTheSongInstruments:ShowDataGoldens.*:SongLong.*'
digest=$(sed -n 's/^song: //p' tests/goldens/synth.txt)
[[ $digest =~ ^[0-9a-f]{64}$ ]] || { echo "no song digest in tests/goldens/synth.txt" >&2; exit 1; }
sed -i -E "s/(sha256: )[0-9a-f]{64}/\1$digest/" README.md
git --no-pager diff --stat -- tests/goldens/synth.txt README.md
git --no-pager diff -- tests/goldens/synth.txt README.md
git diff --quiet -- tests/goldens/synth.txt README.md && echo "every golden digest is as committed"
exit 0
