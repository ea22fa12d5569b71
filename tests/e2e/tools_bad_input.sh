#!/bin/bash
# demotool with bad input: for every command, missing, malformed, huge and
# negative values and outputs that cannot be written. Each case must end with
# a non-zero code and one line on stderr that names the problem, before any
# slow work (song --wav prints no render result), and must leave no file
# behind: neither the output nor a temporary one beside it. An output that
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
unexpected argument	reverb-lengths extra
needs --instrument	voice --instrument 0 --pitch 60
instrument must be	voice --instrument 99 --pitch 60 --out v.raw
pitch must be	voice --instrument 0 --pitch -1 --out v.raw
frames must be	voice --instrument 0 --pitch 60 --frames 99999999999 --out v.raw
frames must be	voice --instrument 0 --pitch 60 --frames 0 --out v.raw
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
needs --beat	keys
expects a number	keys --beat abc
finite	keys --beat 1e300
scene must be	keys --beat 10 --scene 26
scene must be	keys --beat 10 --scene -1
expects WxH	keys --beat 10 --size 0x5
expects WxH	keys --beat 10 --size 99999x5
expects WxH	keys --beat 10 --size -4x4
exactly one expression	glsl
does not compile	glsl 1.+
unknown --type	glsl vec2(1) --type mat9
needs --out	textures
cannot create	textures --out missing/x/y
not a folder	textures --out existing.raw
cannot create	textures --out /proc/tex
expects WxH	textures --out tex --size 0x0
needs --out	frame --beat 10
needs --beat	frame --out f.png
end of the show	frame --beat 600 --out f.png
beat must be	frame --beat -1 --out f.png
expects a number	frame --beat nan --out f.png
cannot write missing/f.png	frame --beat 10 --out missing/f.png
folder	frame --beat 10 --out folder
stage must be	frame --beat 10 --stage nope --out f.png
expects WxH	frame --beat 10 --size 3 --out f.png
needs --out	storyboard
every must be	storyboard --out s.png --every 0
every must be	storyboard --out s.png --every -3
too small	storyboard --out s.png --every 1e-9
cannot write missing/s.png	storyboard --out missing/s.png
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
needs --beat	profile
repeat must be	profile --beat 10 --repeat 0
expects an integer	profile --beat 10 --repeat 1e9
beat must be	profile --beat 600
expects WxH	startup --size 0x0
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
  if [ "$rc" -eq 0 ] || [ "$rc" -ge 124 ]; then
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
