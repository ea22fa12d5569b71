#!/bin/bash
# demotool with bad input: for every command, missing, malformed, huge and
# negative values and outputs that cannot be written, and for every numeric
# option its boundaries: the last valid value and the first invalid one on
# each side (for a decimal option, a small step past the bound). Each refusal
# must end with a non-zero code and one line on stderr that names the problem,
# before any slow work (song --wav prints no render result), and must leave no
# file behind: neither the output nor a temporary one beside it. An output that
# fails while it is written leaves an existing file as it was; one that
# succeeds replaces it whole (a new file renamed over it).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
TOOL=$E2E_LINUX_BUILD/demotool
[ -x "$TOOL" ] || e2e_fail "no demotool at $TOOL"
cd "$E2E_TMP" || exit 1
mkdir -p work/folder
echo keep >work/existing.raw
# What the working folder holds before and after every case.
expected_files=$'existing.raw\nfolder'
untouched() { [ "$(ls -A work)" = "$expected_files" ] && [ "$(cat work/existing.raw)" = keep ] && [ -z "$(ls -A work/folder)" ]; }

# One case per line: the words the message must contain (a grep pattern), a
# tab, then the command line (word-split; "" stands for an empty argument).
# The expectation "ok" instead means the command must succeed: the last valid
# value of an option, where the command runs in a moment. Where it would run
# for long, the last valid value is given with an output that cannot be
# written (for review, a song file that cannot be read), which the command
# checks after its options: the refusal must then name that file, so the value
# itself was accepted.
cases=$(cat <<'CASES'
unknown command	nosuch
needs a value	random-table --from
expects an integer	random-table --count abc
expects an integer	random-table --from 1e3
outside the table	random-table --from -1
outside the table	random-table --from 5 --count 9223372036854775807
expects an integer	random-table --count 99999999999999999999
unexpected argument	random-table extra
unknown option	random-table --bogus 1
ok	random-table --from 262143
ok	random-table --from 262144
outside the table	random-table --from 262145
ok	random-table --count 0
outside the table	random-table --count -1
ok	random-table --from 5 --count 262139
outside the table	random-table --from 5 --count 262140
outside the table	random-table --count 262145
unexpected argument	reverb-lengths extra
needs --instrument	voice --instrument 0 --pitch 60
instrument must be	voice --instrument 99 --pitch 60 --out v.raw
pitch must be	voice --instrument 0 --pitch -1 --out v.raw
frames must be	voice --instrument 0 --pitch 60 --frames 99999999999 --out v.raw
frames must be	voice --instrument 0 --pitch 60 --frames 0 --out v.raw
ok	voice --instrument 0 --pitch 0 --frames 1 --out v.raw
ok	voice --instrument 13 --pitch 127 --frames 1 --out v.raw
instrument must be	voice --instrument -1 --pitch 60 --out v.raw
instrument must be	voice --instrument 14 --pitch 60 --out v.raw
instrument must be	voice --instrument 14 --pitch 60 --frames 100 --out v.raw
pitch must be	voice --instrument 0 --pitch 128 --out v.raw
cannot write missing/v.raw	voice --instrument 13 --pitch 60 --frames 2424832 --out missing/v.raw
frames must be	voice --instrument 0 --pitch 60 --frames 2424833 --out v.raw
frames must be	voice --instrument 0 --pitch 60 --frames -1 --out v.raw
cannot write missing/v.raw	voice --instrument 0 --pitch 60 --frames 100 --out missing/v.raw
folder	voice --instrument 0 --pitch 60 --frames 100 --out folder
cannot write /proc/v.raw	voice --instrument 0 --pitch 60 --frames 100 --out /proc/v.raw
name is empty	voice --instrument 0 --pitch 60 --frames 100 --out ""
cannot write missing/s.wav	song --wav missing/s.wav
folder	song --wav folder
cannot write /proc/s.wav	song --wav /proc/s.wav
stem must be	song --stem 14
level must be	song --level fastest
stem must be	song --stem -3
expects a number	song --from nan
expects a number	song --to inf
expects a number	song --from 1e999
must lie before	song --from 1e300
must lie before	song --to -5
must lie before	song --from 10 --to 5
cannot write missing/s.wav	song --stem 0 --wav missing/s.wav
cannot write missing/s.wav	song --stem 13 --wav missing/s.wav
stem must be	song --stem -1
cannot write missing/s.wav	song --from 0 --to 572.1396 --wav missing/s.wav
must lie before	song --from -0.001
must lie before	song --to 572.1397
must lie before	song --to 1e300
cannot write missing/s.wav	song --from 572.1 --to 572.1001 --wav missing/s.wav
must lie before	song --from 10 --to 10
must lie before	song --from 10 --to 10.00001
needs --beat	keys
expects a number	keys --beat abc
finite	keys --beat 1e300
scene must be	keys --beat 10 --scene 26
scene must be	keys --beat 10 --scene -1
expects WxH	keys --beat 10 --size 0x5
expects WxH	keys --beat 10 --size 99999x5
expects WxH	keys --beat 10 --size -4x4
ok	keys --beat 0
ok	keys --beat 559.99994
beat must be	keys --beat -0.001
end of the show	keys --beat 560
ok	keys --beat 10 --scene 0
ok	keys --beat 10 --scene 25
ok	keys --beat -10 --scene 3
ok	keys --beat 10 --size 1x1
ok	keys --beat 10 --size 16384x16384
expects WxH	keys --beat 10 --size 16385x16
expects WxH	keys --beat 10 --size 16x16385
expects WxH	keys --beat 10 --size 5x0
exactly one expression	glsl
does not compile	glsl 1.+
unknown --type	glsl vec2(1) --type mat9
needs --out	textures
cannot create	textures --out missing/x/y
not a folder	textures --out existing.raw
cannot create	textures --out /proc/tex
expects WxH	textures --out tex --size 0x0
cannot create	textures --out /proc/tex --size 16384x16384
expects WxH	textures --out tex --size 16385x16
expects WxH	textures --out tex --size 16x0
needs --out	frame --beat 10
needs --beat	frame --out f.png
end of the show	frame --beat 600 --out f.png
beat must be	frame --beat -1 --out f.png
expects a number	frame --beat nan --out f.png
cannot write missing/f.png	frame --beat 10 --out missing/f.png
folder	frame --beat 10 --out folder
stage must be	frame --beat 10 --stage nope --out f.png
expects WxH	frame --beat 10 --size 3 --out f.png
cannot write missing/f.png	frame --beat 0 --out missing/f.png
cannot write missing/f.png	frame --beat 559.99994 --out missing/f.png
beat must be	frame --beat -0.001 --out f.png
end of the show	frame --beat 560 --out f.png
cannot write missing/f.png	frame --beat 10 --size 16384x16384 --out missing/f.png
expects WxH	frame --beat 10 --size 16385x16 --out f.png
expects WxH	frame --beat 10 --size 16x0 --out f.png
needs --out	storyboard
every must be	storyboard --out s.png --every 0
every must be	storyboard --out s.png --every -3
too small	storyboard --out s.png --every 1e-9
cannot write missing/s.png	storyboard --out missing/s.png
cannot write missing/s.png	storyboard --out missing/s.png --every 0.13671875 --size 1x1
too small	storyboard --out s.png --every 0.1367187 --size 1x1
cannot write missing/s.png	storyboard --out missing/s.png --every 1e300
expects a number	storyboard --out s.png --every 1e999
cannot write missing/s.png	storyboard --out missing/s.png --every 560 --size 8188x8188
too large	storyboard --out s.png --every 560 --size 8189x8188
expects WxH	storyboard --out s.png --size 16385x16
expects WxH	storyboard --out s.png --size 16x0
needs --out	capture
fps must be	capture --out c.mp4 --fps 0
expects an integer	capture --out c.mp4 --fps 99999999999999999999
from and --to	capture --out c.mp4 --from 5 --to 5
from and --to	capture --out c.mp4 --from -1
crf must be	capture --out c.mp4 --crf 60
exclude each other	capture --out c.mp4 --crf 10 --lossless
even width	capture --out c.mp4 --size 33x20
cannot write missing/c.mp4	capture --out missing/c.mp4
folder	capture --out folder
cannot write missing/c.mp4	capture --out missing/c.mp4 --fps 1
cannot write missing/c.mp4	capture --out missing/c.mp4 --fps 1000
fps must be	capture --out c.mp4 --fps 1001
fps must be	capture --out c.mp4 --fps -1
cannot write missing/c.mp4	capture --out missing/c.mp4 --crf 0
cannot write missing/c.mp4	capture --out missing/c.mp4 --crf 51
crf must be	capture --out c.mp4 --crf -1
crf must be	capture --out c.mp4 --crf 52
cannot write missing/c.mp4	capture --out missing/c.mp4 --from 0 --to 560
cannot write missing/c.mp4	capture --out missing/c.mp4 --from 559.9999 --to 560
from and --to	capture --out c.mp4 --from -0.001
from and --to	capture --out c.mp4 --to 560.001
must lie before	capture --out c.mp4 --from 559.99999 --to 560
cannot write missing/c.mp4	capture --out missing/c.mp4 --size 16384x16384
cannot write missing/c.mp4	capture --out missing/c.mp4 --size 33x21 --lossless
expects WxH	capture --out c.mp4 --size 16386x16
expects WxH	capture --out c.mp4 --size 16x0
needs --beat	profile
repeat must be	profile --beat 10 --repeat 0
expects an integer	profile --beat 10 --repeat 1e9
beat must be	profile --beat 600
ok	profile --beat 559.99994 --size 1x1 --repeat 1
beat must be	profile --beat -0.001
beat must be	profile --beat 560
repeat must be	profile --beat 10 --repeat 1001
repeat must be	profile --beat 10 --repeat -1
expects WxH	profile --beat 10 --size 16385x16
expects WxH	profile --beat 10 --size 16x0
cannot read missing.wav	review --ocr-every 0 --song missing.wav
cannot read missing.wav	review --ocr-every 0 --song missing.wav --size 1280x720
must not exceed	review --ocr-every 0 --song missing.wav --size 1281x720
must not exceed	review --ocr-every 0 --song missing.wav --size 1280x721
expects WxH	review --ocr-every 0 --song missing.wav --size 16x0
cannot read missing.wav	review --ocr-every 0 --song missing.wav --from 0 --to 560
need 0 <= --from	review --ocr-every 0 --song missing.wav --from -0.001
need 0 <= --from	review --ocr-every 0 --song missing.wav --from 5 --to 5
cannot read missing.wav	review --ocr-every 0 --song missing.wav --every 0.13671875 --offset 0
more than 4096	review --ocr-every 0 --song missing.wav --every 0.1367187 --offset 0
need 0 <= --from	review --ocr-every 0 --song missing.wav --every 0
cannot read missing.wav	review --ocr-every 0 --song missing.wav --offset 559.99
no beat	review --ocr-every 0 --song missing.wav --offset 560
need 0 <= --from	review --ocr-every 0 --song missing.wav --offset -0.001
need 0 <= --from	review --ocr-every -0.001 --song missing.wav
cannot write missing/m.png	mix --plot missing/m.png --stems 0,6,12,13
stems	mix --plot m.png --stems 0,6,12,14
stems	mix --plot m.png --stems -1,0,6,12
must include	mix --plot m.png --stems 0,6
expects WxH	startup --size 0x0
expects WxH	startup --size 16385x16
unexpected argument	startup extra
CASES
)

failures=0
count=0
while IFS=$'\t' read -r expected line; do
  [ -n "$line" ] || continue
  count=$((count + 1))
  read -r -a args <<<"$line"
  for i in "${!args[@]}"; do [ "${args[$i]}" != '""' ] || args[$i]=; done
  (cd work && timeout 60 "$TOOL" "${args[@]}" >../case.out 2>../case.err)
  rc=$?
  problem=
  if [ "$expected" = ok ]; then
    if [ "$rc" -ne 0 ]; then
      problem="a valid value was refused: exit code $rc"
    elif [ -s case.err ]; then
      problem="a message on stderr"
    fi
    # What a valid case wrote goes before the next case.
    rm -rf work && mkdir -p work/folder && echo keep >work/existing.raw
  elif [ "$rc" -eq 0 ] || [ "$rc" -ge 124 ]; then
    problem="exit code $rc"
  elif [ "$(wc -l <case.err)" -ne 1 ]; then
    problem="$(wc -l <case.err) lines on stderr"
  elif ! grep -q "^demotool: .*$expected" case.err; then
    problem="the message does not say '$expected'"
  elif grep -q '^sha256:' case.out; then
    problem="the song was rendered before the failure"
  elif ! untouched; then
    problem="files left behind: $(ls -A work | tr '\n' ' ')"
  fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    e2e_log "FAIL: demotool $line: $problem; stderr: $(head -c 300 case.err)"
    rm -rf work && mkdir -p work/folder && echo keep >work/existing.raw
  fi
done <<<"$cases"
e2e_log "$count bad inputs, $failures failed"
[ "$failures" -eq 0 ] || e2e_fail "$failures of $count bad inputs were not refused cleanly"

# A write that fails half-way (the file size limit stops it) leaves neither
# a partial output nor a temporary file, and an existing output as it was.
( ulimit -f 8; trap '' XFSZ; cd work && "$TOOL" voice --instrument 0 --pitch 60 --frames 100000 --out existing.raw ) \
  >case.out 2>case.err && e2e_fail "a voice larger than the file size limit was written"
[ "$(wc -l <case.err)" -eq 1 ] && grep -q '^demotool: .*existing.raw' case.err ||
  e2e_fail "unclear message for a failed write: $(cat case.err)"
untouched || e2e_fail "a failed write left $(ls -A work | tr '\n' ' ') ($(head -c 20 work/existing.raw))"

# A successful write replaces the existing output whole, in one rename.
before=$(stat -c %i work/existing.raw)
(cd work && "$TOOL" voice --instrument 0 --pitch 60 --frames 100 --out existing.raw) >case.out 2>case.err ||
  e2e_fail "voice failed: $(cat case.err)"
[ "$(stat -c %s work/existing.raw)" -eq 800 ] || e2e_fail "the replaced output has $(stat -c %s work/existing.raw) bytes"
[ "$(stat -c %i work/existing.raw)" != "$before" ] || e2e_fail "the output was rewritten in place, not replaced"
[ "$(ls -A work)" = "$expected_files" ] || e2e_fail "files left behind: $(ls -A work | tr '\n' ' ')"
e2e_log "PASS: every bad input refused with one line, no file half-written"
