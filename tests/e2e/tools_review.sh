#!/bin/bash
# demotool review: on a few beats of the drop, with a short test tone as the
# song, the report has its per-scene row, the dark-frame count, a block of the
# level table with its correlation and the OCR of the title page at 1280x720,
# and writes a contact sheet of one cell per measured beat; malformed options,
# a sheet too large to make and an unreadable song are refused with one line.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
TOOL=$E2E_LINUX_BUILD/demotool
[ -x "$TOOL" ] || e2e_fail "no demotool at $TOOL"
e2e_need sox tesseract
cd "$E2E_TMP" || exit 1

for bad in "--every 0" "--from 10 --to 5" "--size 2000x2000" "--size 1280x720 --every 0.5 --sheet big.png"; do
  # shellcheck disable=SC2086
  if "$TOOL" review $bad --ocr-every 0 >bad.out 2>bad.err; then e2e_fail "review accepted $bad"; fi
  [ "$(wc -l <bad.err)" -eq 1 ] || e2e_fail "$bad: $(cat bad.err)"
done
echo "not a wav" >broken.wav
if "$TOOL" review --from 300 --to 301 --ocr-every 0 --song broken.wav >bad.out 2>bad.err; then
  e2e_fail "review accepted a broken song"
fi
grep -q "not a WAV" bad.err || e2e_fail "broken song: $(cat bad.err)"

# Ten seconds of a tone cover the first three 8-beat blocks and part of the next.
sox -n -r 44100 -c 2 -b 16 tone.wav synth 10 sine 440 vol 0.5 || e2e_fail "sox could not make the tone"
timeout 900 "$TOOL" review --from 296 --to 300 --size 64x36 --ocr-every 16 --song tone.wav --sheet sheet.png \
  >review.out 2>review.err || e2e_fail "review failed: $(cat review.err)"
grep -qE '^review: 4 frames at 64x36, beats 296.5 to 299.5 every 1; 1 OCR frames at 1280x720$' review.out ||
  e2e_fail "header: $(head -n 1 review.out)"
grep -qE '^ +14 CITY +296-312 +4 ' review.out || e2e_fail "no row for scene 14: $(cat review.out)"
grep -qE '^dark frames outside scenes 0 and 1: [0-9]+ of 4 ' review.out || e2e_fail "no dark-frame count"
grep -qE '^ +37 296-304 +[0-9.]+ +-999.0$' review.out || e2e_fail "block 37 lies after the tone: $(grep -E '^ +37 ' review.out)"
grep -qE '^correlation of block luma with block RMS: 0.000 over 1 blocks$' review.out || e2e_fail "correlation line"
grep -qE '^296.5 +14 +0 +[0-5]/5 ' review.out || e2e_fail "no OCR of the title page at 296.5"
grep -qE '^page 0: [01] of 1 beats' review.out || e2e_fail "no OCR summary for page 0"
size=$("$E2E_CONVERT" sheet.png -format '%wx%h' info: 2>/dev/null) || e2e_fail "sheet.png is not a picture"
[ "$size" = "$((2 + 4 * 66))x$((2 + 38))" ] || e2e_fail "sheet size $size"
e2e_log "PASS"
