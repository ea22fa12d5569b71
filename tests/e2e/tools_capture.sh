#!/bin/bash
# demotool capture: a short range of the show as video with its soundtrack.
#  - without ffmpeg on PATH it stops at once with a one-line reason;
#  - the default capture is H.264 yuv420p at the asked size and frame rate,
#    with one frame per 1/fps second of the range and an AAC 44100 Hz stereo
#    track as long as the range (to within one AAC frame);
#  - a --lossless capture decodes to exactly the song's samples of the range
#    (as demotool song --wav cuts them) and its first frame is the picture
#    demotool frame renders at the range's first beat;
#  - two captures of one range give the same frames.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need ffmpeg ffprobe
TOOL=$E2E_LINUX_BUILD/demotool
[ -x "$TOOL" ] || e2e_fail "no demotool at $TOOL"
cd "$E2E_TMP" || exit 1

# Three beats at 30 frames per second: 3 x 60 / 175 s = 1.0285714 s, so 31
# frames (the 31st at 1.0 s) and 45360 song frames.
FROM=200 TO=203 SIZE=96x54 FPS=30 FRAMES=31 SAMPLES=45360

probe() { ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1"; }

# ffmpeg missing: a clear message before any work.
mkdir -p empty
if PATH=$E2E_TMP/empty "$TOOL" capture --out none.mp4 --from 0 --to 1 >missing.out 2>missing.err; then
  e2e_fail "capture succeeded without ffmpeg"
fi
[ "$(wc -l <missing.err)" -eq 1 ] && grep -q 'ffmpeg' missing.err || e2e_fail "unclear message without ffmpeg: $(cat missing.err)"
[ ! -e none.mp4 ] || e2e_fail "a file was written without ffmpeg"
e2e_log "without ffmpeg: $(cat missing.err)"

capture() {
  local out=$1
  shift
  timeout 600 "$TOOL" capture --out "$out" --size $SIZE --fps $FPS --from $FROM --to $TO "$@" >"$out.log" 2>&1 ||
    e2e_fail "capture $* failed: $(tail -n 5 "$out.log")"
}

# Default: H.264 yuv420p and AAC.
capture default.mp4
[ "$(probe default.mp4 v:0 codec_name)" = h264 ] || e2e_fail "video codec $(probe default.mp4 v:0 codec_name)"
[ "$(probe default.mp4 v:0 pix_fmt)" = yuv420p ] || e2e_fail "pixel format $(probe default.mp4 v:0 pix_fmt)"
[ "$(probe default.mp4 v:0 width)x$(probe default.mp4 v:0 height)" = $SIZE ] || e2e_fail "size is not $SIZE"
[ "$(probe default.mp4 v:0 r_frame_rate)" = $FPS/1 ] || e2e_fail "frame rate $(probe default.mp4 v:0 r_frame_rate)"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 default.mp4)
[ "$frames" = $FRAMES ] || e2e_fail "$frames frames decoded, not $FRAMES"
[ "$(probe default.mp4 a:0 codec_name)" = aac ] || e2e_fail "audio codec $(probe default.mp4 a:0 codec_name)"
[ "$(probe default.mp4 a:0 sample_rate)/$(probe default.mp4 a:0 channels)" = 44100/2 ] || e2e_fail "audio is not 44100 Hz stereo"
duration=$(probe default.mp4 a:0 duration)
awk -v d="$duration" -v n=$SAMPLES 'BEGIN { exit !(d * 44100 > n - 1024 && d * 44100 < n + 1024) }' ||
  e2e_fail "audio lasts $duration s, not $SAMPLES frames"
e2e_log "default: h264 yuv420p $SIZE $FPS fps $frames frames, aac 44100 Hz stereo $duration s"

# Lossless, twice: same frames; audio exactly the song's.
capture lossless1.mp4 --lossless
capture lossless2.mp4 --lossless
[ "$(probe lossless1.mp4 a:0 codec_name)" = flac ] || e2e_fail "lossless audio codec $(probe lossless1.mp4 a:0 codec_name)"
ffmpeg -v error -i lossless1.mp4 -map 0:v -f framemd5 frames1.md5 || e2e_fail "cannot decode lossless1.mp4"
ffmpeg -v error -i lossless2.mp4 -map 0:v -f framemd5 frames2.md5 || e2e_fail "cannot decode lossless2.mp4"
[ "$(grep -vc '^#' frames1.md5)" = $FRAMES ] || e2e_fail "lossless capture has $(grep -vc '^#' frames1.md5) frames"
cmp -s frames1.md5 frames2.md5 || e2e_fail "two captures of one range differ: $(diff frames1.md5 frames2.md5 | head -n 4)"
e2e_log "two lossless captures: the same $FRAMES frames"

timeout 600 "$TOOL" song --wav song.wav --from $FROM --to $TO >song.log 2>&1 || e2e_fail "song --wav failed: $(tail -n 3 song.log)"
tail -c +45 song.wav >song.raw
[ "$(stat -c %s song.raw)" = $((SAMPLES * 4)) ] || e2e_fail "song --wav gave $(stat -c %s song.raw) bytes"
ffmpeg -v error -i lossless1.mp4 -map 0:a -f s16le -acodec pcm_s16le captured.raw || e2e_fail "cannot decode the audio"
cmp -s song.raw captured.raw || e2e_fail "lossless audio ($(stat -c %s captured.raw) bytes) is not the song's samples"
e2e_log "lossless audio: the song's $SAMPLES frames exactly"

timeout 600 "$TOOL" frame --beat $FROM --size $SIZE --out frame.png >frame.log 2>&1 || e2e_fail "frame failed: $(cat frame.log)"
ffmpeg -v error -i lossless1.mp4 -frames:v 1 -y first.png || e2e_fail "cannot extract the first frame"
differ=$("$E2E_COMPARE" -metric AE first.png frame.png null: 2>&1)
[ "$differ" = 0 ] || e2e_fail "the first frame differs from demotool frame --beat $FROM in $differ pixels"
e2e_log "PASS: first frame is the picture at beat $FROM"
