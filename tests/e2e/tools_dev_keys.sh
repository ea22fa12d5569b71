#!/bin/bash
# The Linux player's developer mode under Xvfb, driven with xdotool:
#  - --start B begins at beat B, and with --scale 0.5 the half-size picture is
#    stretched over the whole window;
#  - Space holds the beat (status lines repeat it) and the sound (the sound
#    server's null sink goes silent), and resumes;
#  - Right / Left move it by 4 beats, Page Down to the start of the next
#    scene, Page Up to the start of the previous one, Home to the start;
#  - R with a broken shader file prints the compile log and keeps drawing with
#    the old programs; R with the file mended rebuilds them;
#  - Escape ends the program with code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 640x360
e2e_start_pulse
cd "$E2E_TMP" || exit 1
cp -r "$(dirname "$0")/../../shaders" shaders || e2e_fail "cannot copy the shaders"
OUT=$E2E_TMP/app.out

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --dev --windowed --size 320x180 --scale 0.5 --start 100 --shaders "$E2E_TMP/shaders"
e2e_wait_for_window 600 e2e_player_window

# The first status line after line $1 of the output that matches $2; waits up
# to $3 seconds. Prints the line.
line_after() {
  local from=$1 pattern=$2 seconds=${3:-120} found
  local deadline=$((SECONDS + seconds))
  while :; do
    found=$(tail -n +"$((from + 1))" "$OUT" | grep -m 1 -E "$pattern")
    [ -n "$found" ] && { echo "$found"; return 0; }
    e2e_app_running || { e2e_app_tail; e2e_fail "the player ended while waiting for /$pattern/"; }
    [ $SECONDS -lt "$deadline" ] || { tail -n 5 "$OUT"; e2e_fail "no line /$pattern/ within ${seconds}s"; }
    sleep 0.5
  done
}
lines() { wc -l <"$OUT"; }
# The number of the last line of the output that is exactly $1.
line_no() { grep -n -F -x -- "$1" "$OUT" | tail -n 1 | cut -d: -f1; }
beat_of() { sed -n 's/.*beat \([0-9.]*\).*/\1/p' <<<"$1"; }
scene_of() { sed -n 's/.*scene \([0-9]*\) .*/\1/p' <<<"$1"; }
near() { awk -v a="$1" -v b="$2" -v e="${3:-0.002}" 'BEGIN { d = a - b; exit !(d <= e && d >= -e) }'; }
press() {
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
  xdotool key --clearmodifiers "$1"
}

first=$(line_after 0 '^dev: beat ' 300)
e2e_log "first status: $first"
b=$(beat_of "$first")
e2e_ge "$b" 100 && ! e2e_ge "$b" 130 || e2e_fail "--start 100 began at beat $b"

# --scale 0.5: the picture covers the window, not its lower-left quarter.
e2e_check_playing 320 180

peak=$(e2e_sink_peak 1)
e2e_ge "${peak:-0}" 0.01 || e2e_fail "nothing plays before the pause (peak $peak)"
mark=$(lines)
press space
paused=$(line_after "$mark" '^dev: paused at beat ')
P=$(beat_of "$paused")
s1=$(line_after "$(line_no "$paused")" '^dev: beat .*\[paused\]' 30)
s2=$(line_after "$(lines)" '^dev: beat .*\[paused\]' 30)
[ "$(beat_of "$s1")" = "$P" ] && [ "$(beat_of "$s2")" = "$P" ] || e2e_fail "paused at $P but the status reads $s1 / $s2"
peak=$(e2e_sink_peak 1)
! e2e_ge "${peak:-0}" 0.001 || e2e_fail "the sound goes on while paused (peak $peak)"
e2e_log "Space: held at beat $P, the sink silent"

check_seek() {  # key, line pattern, expected beat
  local mark
  mark=$(lines)
  press "$1"
  local got
  got=$(line_after "$mark" "$2")
  local beat
  beat=$(beat_of "$got")
  near "$beat" "$3" || e2e_fail "$1: beat $beat, expected $3 ($got)"
  local status
  status=$(line_after "$(line_no "$got")" '^dev: beat .*\[paused\]' 30)
  near "$(beat_of "$status")" "$3" || e2e_fail "$1: status $status, expected beat $3"
  LAST_STATUS=$status
  e2e_log "$1: $got"
}
check_seek Right '^dev: forward 4 beats: ' "$(awk -v p="$P" 'BEGIN { print p + 4 }')"
check_seek Left '^dev: back 4 beats: ' "$P"
check_seek Left '^dev: back 4 beats: ' "$(awk -v p="$P" 'BEGIN { print p - 4 }')"
scene=$(scene_of "$LAST_STATUS")
mark=$(lines)
press Next
got=$(line_after "$mark" '^dev: next scene: ')
status=$(line_after "$(line_no "$got")" '^dev: beat .*\[paused\]' 30)
[ "$(scene_of "$status")" = $((scene + 1)) ] && grep -q 'local 0\.000 ' <<<"$status" ||
  e2e_fail "Page Down from scene $scene: $status"
e2e_log "Page Down: $status"
mark=$(lines)
press Prior
got=$(line_after "$mark" '^dev: previous scene: ')
status=$(line_after "$(line_no "$got")" '^dev: beat .*\[paused\]' 30)
[ "$(scene_of "$status")" = "$scene" ] && grep -q 'local 0\.000 ' <<<"$status" ||
  e2e_fail "Page Up back to scene $scene: $status"
e2e_log "Page Up: $status"
check_seek Home '^dev: restart: ' 0.135  # byte 0: 8192 / 60480 beats

# A broken shader: the log, the old programs, the picture still drawn.
cp shaders/scenes/ring.glsl ring.glsl.good
printf '\nthis is not glsl;\n' >>shaders/scenes/ring.glsl
mark=$(lines)
press r
line_after "$mark" '^dev: shader rebuild failed; the previous programs stay' 300 >/dev/null
tail -n +"$((mark + 1))" "$OUT" | grep -q '^dev: program 3 does not build' || e2e_fail "no compile log for the ring program"
line_after "$(lines)" '^dev: beat ' 30 >/dev/null
e2e_log "R with a broken ring.glsl: old programs kept, still drawing"
cp ring.glsl.good shaders/scenes/ring.glsl
mark=$(lines)
press r
line_after "$mark" '^dev: rebuilt 16 programs' 300 >/dev/null
line_after "$(lines)" '^dev: beat ' 30 >/dev/null
e2e_log "R with the file mended: rebuilt"

mark=$(lines)
press space
line_after "$mark" '^dev: playing from beat ' >/dev/null
a=$(line_after "$(lines)" '^dev: beat [0-9.]+  scene [0-9]+ \([a-z]+\) local [0-9.]+  frame [0-9.]+ ms$' 30)
b=$(line_after "$(lines)" '^dev: beat [0-9.]+  scene [0-9]+ \([a-z]+\) local [0-9.]+  frame [0-9.]+ ms$' 30)
e2e_ge "$(beat_of "$b")" "$(awk -v a="$(beat_of "$a")" 'BEGIN { print a + 0.5 }')" || e2e_fail "after Space the beat stands: $a / $b"
e2e_log "Space again: playing ($(beat_of "$a") -> $(beat_of "$b"))"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS"
