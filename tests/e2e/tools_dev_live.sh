#!/bin/bash
# Live authoring in the Linux player's developer mode under Xvfb, on a copy of
# the sources it watches (content's keys, text and score files, the shaders):
#  (a) paused at a beat at 320x180, a saved key value of a track written by
#      its name (scene 5's haze, `fade-to-white`) is packed and shown: the
#      frame at that beat changes without a restart (the program prints how
#      long after the save it was on screen);
#  (b) a faulty key line, a key added to the track (a shape the show fixes)
#      and the track's stored uniform name written for its name each print
#      one line with file, line and reason, naming the track as written, and
#      the frame stays as it was; the good text saved again gives the same
#      frame back;
#  (c) playing, a faulty score prints the compiler's file and line and keeps
#      the old song, and so does a note more in a lane (a shape the song
#      fixes); a moved note renders in the background while the old
#      song plays on, and when it is ready the song's digest differs and the
#      beat goes on from where it was.
# Frames are read with --frame-file: SIGUSR1 writes the next frame drawn.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 640x360
e2e_start_pulse
SRC=$(cd "$(dirname "$0")/../.." && pwd)
TREE=$E2E_TMP/tree
mkdir -p "$TREE/content" || e2e_fail "cannot make the copy"
for f in keys.cpp show_record.h font_text.cpp composition.cpp composition.h score_format.h instruments.h; do
  cp "$SRC/content/$f" "$TREE/content/" || e2e_fail "cannot copy content/$f"
done
cp -r "$SRC/shaders" "$TREE/shaders" || e2e_fail "cannot copy the shaders"
KEYS=$TREE/content/keys.cpp
SCORE=$TREE/content/composition.cpp
OUT=$E2E_TMP/app.out
FRAME=$E2E_TMP/frame.ppm

# The score library is built in a folder under TMPDIR: ours, removed at the end.
TMPDIR=$E2E_TMP SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --dev --windowed --size 320x180 --start 100 \
  --content "$TREE/content" --shaders "$TREE/shaders" --frame-file "$FRAME"
e2e_wait_for_window 600 e2e_player_window

# The first line after line $1 of the output that matches $2, waiting up to
# $3 seconds.
line_after() {
  local from=$1 pattern=$2 seconds=${3:-120} found
  local deadline=$((SECONDS + seconds))
  while :; do
    found=$(tail -n +"$((from + 1))" "$OUT" | grep -m 1 -E -- "$pattern")
    [ -n "$found" ] && { echo "$found"; return 0; }
    e2e_app_running || { e2e_app_tail; e2e_fail "the player ended while waiting for /$pattern/"; }
    [ $SECONDS -lt "$deadline" ] || { tail -n 5 "$OUT" >&2; e2e_fail "no line /$pattern/ within ${seconds}s"; }
    sleep 0.2
  done
}
# The song reload's refusal after line $1, waiting up to $2 seconds; fails at
# once on a reload that went through instead.
song_refused_after() {
  local found
  found=$(line_after "$1" '^dev: song (not )?reloaded: ' "$2") || { echo "$found" >&2; exit 1; }
  case $found in
  "dev: song not reloaded: "*) echo "$found" ;;
  *) e2e_fail "(c) a song reload expected to be refused went through: $found" >&2 ;;
  esac
}
lines() { wc -l <"$OUT"; }
beat_of() { sed -n 's/.*beat \([0-9.]*\).*/\1/p' <<<"$1" | head -n 1; }
near() { awk -v a="$1" -v b="$2" -v e="$3" 'BEGIN { d = a - b; exit !(d <= e && d >= -e) }'; }
press() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
  xdotool key --clearmodifiers "$1"
}
# Writes the next frame drawn to $1.
frame() {
  local mark
  mark=$(lines)
  rm -f "$FRAME"
  kill -USR1 "$E2E_APP_PID"
  line_after "$mark" '^dev: frame at beat [0-9.]+ written' 120 >/dev/null
  cp "$FRAME" "$1" || e2e_fail "no frame file"
}
# Saves a file with new text; the modification time always moves on.
save() {
  cat >"$1.new" && mv "$1.new" "$1"
}
# The track edited: scene 5's haze, by its name in a city scene.
TRACK=fade-to-white
# Line number of the track's line in scene 5 of the keys, and its index.
track_line() {
  awk -v name="$TRACK" '/^scene 5 / { s = 1; next } /^scene / { s = 0 }
    s && $1 == name { print NR, t; exit } s && /^[A-Za-z]/ { t++ }' "$KEYS"
}

first=$(line_after 0 '^dev: beat ' 600)
e2e_log "first status: $first"
DIGEST=$(line_after 0 '^dev: song sha256 [0-9a-f]{64}$' 5 | awk '{print $4}')
mark=$(lines)
press space
P=$(beat_of "$(line_after "$mark" '^dev: paused at beat ')")
e2e_log "paused at beat $P"
frame "$E2E_TMP/f0.ppm"

# (a) a key value: scene 5's haze.
read -r L T <<<"$(track_line)"
[ -n "$L" ] && [ -n "$T" ] || e2e_fail "no $TRACK line in scene 5 of the keys"
old=$(sed -n "${L}p" "$KEYS")
value=$(sed -E -n "s/^$TRACK +[-0-9.]+: *([-0-9.]+).*/\1/p" <<<"$old")
[ -n "$value" ] || e2e_fail "no value on line $L: $old"
new_value=0.5
[ "$value" != 0.5 ] || new_value=0.375
good=$(sed -E "s/^($TRACK +[-0-9.]+: *)[-0-9.]+/\1$new_value/" <<<"$old")
mark=$(lines)
sed "${L}s/.*/$good/" "$KEYS" | save "$KEYS"
reloaded=$(line_after "$mark" '^dev: reloaded keys: ' 120)
e2e_log "(a) $reloaded"
frame "$E2E_TMP/f1.ppm"
cmp -s "$E2E_TMP/f0.ppm" "$E2E_TMP/f1.ppm" && e2e_fail "(a) $TRACK $value -> $new_value: the frame at beat $P did not change"
status=$(line_after "$(lines)" '^dev: beat .*\[paused\]' 30)
near "$(beat_of "$status")" "$P" 0.001 || e2e_fail "(a) the beat moved: $status"
e2e_log "(a) $TRACK $value -> $new_value at line $L: the frame at beat $P changed, no restart"
# The title: the beat, the scene with its kind and name, the last reload.
title_has() {  # pattern, seconds
  local deadline=$((SECONDS + $2)) name
  while :; do
    name=$(xdotool getwindowname "$E2E_WINDOW" 2>/dev/null)
    grep -q -E -- "$1" <<<"$name" && { echo "$name"; return 0; }
    [ $SECONDS -lt "$deadline" ] || { e2e_log "title: $name"; e2e_fail "no title /$1/ within $2 s"; }
    sleep 0.5
  done
}
scene_name=$(awk '/kScenes\[\] = \{/ { s = 1 } s && /^ *\{/ && n++ == 5 { split($0, q, "\""); print q[2]; exit }' \
  "$TREE/content/show_record.h")
[ -n "$scene_name" ] || e2e_fail "no name of scene 5 in the show record"
name_re=$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$scene_name")
title=$(title_has "^demo --dev \| beat ${P%%.*}\.[0-9]{2} \| scene 5 city: $name_re \[paused\] \| last reload: keys ok " 30)
e2e_log "(a) title: $title"

# (b) a faulty key line, a key added to the track, the uniform's stored name
# for the track's: one line each, the frame unchanged.
check_refused() {  # the faulty line, the reason expected
  local mark report
  mark=$(lines)
  sed "${L}s/.*/$1/" "$KEYS" | save "$KEYS"
  report=$(line_after "$mark" '^dev: keys not reloaded: ' 120)
  e2e_log "(b) $report"
  grep -q -F -x -- "dev: keys not reloaded: $KEYS:$L: $2; the last good keys stay" <<<"$report" ||
    e2e_fail "(b) expected $KEYS:$L: $2, got: $report"
  [ "$(tail -n +"$((mark + 1))" "$OUT" | grep -c '^dev: keys not reloaded: ')" = 1 ] || e2e_fail "(b) more than one line"
  frame "$E2E_TMP/f2.ppm"
  cmp -s "$E2E_TMP/f1.ppm" "$E2E_TMP/f2.ppm" || e2e_fail "(b) the frame changed after a refused edit ($1)"
}
check_refused "$(sed -E "s/^($TRACK +[-0-9.]+: *)[-0-9.]+/\1x/" <<<"$good")" "expected a key value"
check_refused "$good; 64: $new_value" "scene 5 track $T ($TRACK) component 0 has 2 keys where the show has 1"
check_refused "$(sed -E "s/^$TRACK /AD /" <<<"$good")" \
  "unknown track \`AD\` for a city scene; tracks are written by name: in a city scene \`AD\` is \`$TRACK\`"
mark=$(lines)
sed "${L}s/.*/$good/" "$KEYS" | save "$KEYS"
line_after "$mark" '^dev: reloaded keys: ' 120 >/dev/null
frame "$E2E_TMP/f3.ppm"
cmp -s "$E2E_TMP/f1.ppm" "$E2E_TMP/f3.ppm" || e2e_fail "(b) the good keys saved again draw another frame"
e2e_log "(b) all three refused with file, line and reason; the frame kept; the good keys back"

# (c) the score, playing.
mark=$(lines)
press space
line_after "$mark" '^dev: playing from beat ' >/dev/null
cp "$SCORE" "$E2E_TMP/composition.good"
# A faulty score: the compiler's file and line, the old song kept.
bad_line=$(($(wc -l <"$SCORE") + 1))
mark=$(lines)
{ cat "$E2E_TMP/composition.good"; echo 'this is not a note;'; } | save "$SCORE"
report=$(song_refused_after "$mark" 900) || exit 1
e2e_log "(c) $report"
grep -q -E "^dev: song not reloaded: $SCORE:$bad_line: .*; the old song plays on$" <<<"$report" ||
  e2e_fail "(c) expected $SCORE:$bad_line in: $report"
# From the start again, so that a slow build cannot reach the end of the show.
mark=$(lines)
press Home
line_after "$mark" '^dev: restart: ' >/dev/null
# The impact sweeps' beats: the first list of whole beats in the score.
impact=$(grep -n -m 1 -E 'for \(double beat : \{[0-9]+\.0, ' "$E2E_TMP/composition.good") ||
  e2e_fail "(c) the test's note edits find no impact list in the score"
impact_line=${impact%%:*}
first_beat=$(sed -E 's/.*\{([0-9]+)\.0, .*/\1/' <<<"${impact#*:}")
# A note more: a shape the song fixes, refused with the lane and the reason.
mark=$(lines)
sed -E "${impact_line}s/\{${first_beat}\.0, /{${first_beat}.0, $((first_beat + 2)).0, /" "$E2E_TMP/composition.good" |
  save "$SCORE"
report=$(song_refused_after "$mark" 900) || exit 1
e2e_log "(c) $report"
grep -q -E "^dev: song not reloaded: $SCORE: lane [0-9]+ \(instrument [0-9]+\) has [0-9]+ notes where the song has [0-9]+; the old song plays on$" <<<"$report" ||
  e2e_fail "(c) a note more: $report"
# A moved note: the first of the impact sweeps, half a beat later.
mark=$(lines)
sed -E '0,/(for \(double beat : \{[0-9]+)\.0, /s//\1.5, /' "$E2E_TMP/composition.good" | save "$SCORE"
line_after "$mark" '^dev: the score changed' 30 >/dev/null
# The old song plays on while the new one renders, its progress in the title.
title=$(title_has '\| song: rendering [0-9]+%$' 900)
e2e_log "(c) title: $title"
peak=$(e2e_sink_peak 2)
e2e_ge "${peak:-0}" 0.01 || e2e_fail "(c) no sound while the new song is built (peak $peak)"
done_line=$(line_after "$mark" '^dev: song reloaded: ' 900)
e2e_log "(c) $done_line"
before_status=$(tail -n +"$((mark + 1))" "$OUT" | sed -n "1,/^dev: song reloaded: /p" |
  grep -E '^dev: beat [0-9.]+  scene' | tail -n 1)
new_digest=$(sed -n 's/^dev: song reloaded: sha256 \([0-9a-f]*\) .*/\1/p' <<<"$done_line")
[ -n "$new_digest" ] && [ "$new_digest" != "$DIGEST" ] || e2e_fail "(c) the digest did not change: $done_line"
A=$(sed -n 's/.*playing on at beat \([0-9.]*\) (beat \([0-9.]*\) before.*/\1/p' <<<"$done_line")
B=$(sed -n 's/.*playing on at beat \([0-9.]*\) (beat \([0-9.]*\) before.*/\2/p' <<<"$done_line")
near "$A" "$B" 0.25 || e2e_fail "(c) the beat jumped at the change: $B -> $A"
# (The clock reads the device, which may have played a period or two of the
# new queue between the two readings.) The beat before the change follows the status lines, and the next status
# line follows it: no jump either side (a status line comes once a second,
# 2.9 beats; a loaded machine may draw slowly).
last=$(beat_of "$before_status")
e2e_ge "$B" "$last" && ! e2e_ge "$B" "$(awk -v b="$last" 'BEGIN { print b + 12 }')" ||
  e2e_fail "(c) beat $B at the change after the status at $last"
after_status=$(line_after "$(grep -n -F -x -- "$done_line" "$OUT" | cut -d: -f1)" '^dev: beat [0-9.]+  scene' 30)
C=$(beat_of "$after_status")
e2e_ge "$C" "$A" && ! e2e_ge "$C" "$(awk -v a="$A" 'BEGIN { print a + 12 }')" ||
  e2e_fail "(c) the status after the change reads $C, the change was at $A"
e2e_log "(c) digest $DIGEST -> $new_digest; beat $last, $B -> $A, then $C"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS"
