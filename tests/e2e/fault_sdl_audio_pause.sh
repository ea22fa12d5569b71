#!/bin/bash
# The Linux player's sound server pauses for 3 s mid-show (SIGSTOP, then
# SIGCONT to the PulseAudio daemon): the picture goes on on the counter while
# the device stands still, waits for the sound once the device moves again,
# and the show ends within a second of the sound reaching beat 560; the beat
# drawn never goes back. Starts late (--start) in a small window so that the
# run is short and the frames quick.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse
pulse_pid=${E2E_PIDS[-1]}

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --windowed --size 320x180 --start 530 --stats --trace
e2e_wait_for_window 600 e2e_player_window
# A few beats on the device first (the device may take a moment to start).
trace_beat() { awk '/^demo: trace:/ {b = $6} END {print b + 0}' "$E2E_TMP/app.err"; }
device_beat() { awk '/^demo: trace:.*clock device$/ {b = $6} END {print b + 0}' "$E2E_TMP/app.err"; }
e2e_wait_for 120 eval 'e2e_ge "$(device_beat)" 534' || { e2e_app_tail; e2e_fail "the device did not play to beat 534"; }
timeout 10 pactl list short sink-inputs | grep -q . || { e2e_app_tail; e2e_fail "no stream plays on the sound server"; }

kill -STOP "$pulse_pid"
e2e_log "sound server stopped at beat $(trace_beat)"
sleep 3
kill -CONT "$pulse_pid"
e2e_log "sound server continued at beat $(trace_beat)"

e2e_app_exit_code 300
rc=$?
e2e_app_tail
[ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
grep -q 'the audio device stopped at byte' "$E2E_TMP/app.err" || e2e_fail "no notice of the stalled device"
grep -q 'the audio device plays again at byte' "$E2E_TMP/app.err" || e2e_fail "no notice of the device playing again"
grep -q 'ended by timeline end .*clock: device$' "$E2E_TMP/app.err" ||
  e2e_fail "the run did not end at the timeline's end on the device"
# demo: trace: <seconds> s beat <beat> device <byte> clock <source>
awk '/^demo: trace:/ {print $3, $6, $8}' "$E2E_TMP/app.err" >"$E2E_TMP/clock.txt"
grep -q 'clock waiting for the device' "$E2E_TMP/app.err" || e2e_log "note: the device caught up at once"
e2e_clock_check "$E2E_TMP/clock.txt" || e2e_fail "the picture left the music"
e2e_log "PASS: the show waits for the sound after a pause and ends with it"
