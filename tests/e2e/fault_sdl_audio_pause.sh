#!/bin/bash
# The Linux player's sound server pauses for 3 s mid-show (SIGSTOP, then
# SIGCONT to the PulseAudio daemon): while the device stands still the picture
# waits at its beat (the frame loop goes on drawing it), follows the sound
# again once the device moves, and the last frame comes within a second of
# the sound reaching beat 560; the beat drawn never goes back. Then a second
# run: Escape typed while the picture waits for the stopped device ends the
# player within a second with code 0. Starts late (--start) in a small window
# so that the runs are short and the frames quick.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --windowed --size 320x180 --start 530 --stats --trace
e2e_wait_for_window 600 e2e_player_window
# demo: trace: <seconds> s beat <beat> device <byte> clock <source>
trace_beat() { awk '/^demo: trace:/ {b = $6} END {print b + 0}' "$E2E_TMP/app.err"; }
device_beat() { awk '/^demo: trace:.*clock device$/ {b = $6} END {print b + 0}' "$E2E_TMP/app.err"; }
# A few beats on the device first (the device may take a moment to start).
e2e_wait_for 120 eval 'e2e_ge "$(device_beat)" 534' || { e2e_app_tail; e2e_fail "the device did not play to beat 534"; }
timeout 10 pactl list short sink-inputs | grep -q . || { e2e_app_tail; e2e_fail "no stream plays on the sound server"; }

e2e_stop_sound 2
e2e_log "sound server continued at beat $(trace_beat)"
e2e_continue_sound

e2e_app_exit_code 300
rc=$?
e2e_app_tail
[ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
held=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/^demo: trace:/ {print $6}' | e2e_held_beat)
ok=$?
e2e_log "from 1 s to 3 s into the stop: $held"
[ "$ok" -eq 0 ] || e2e_fail "the picture did not wait at one beat while the device stood still"
grep -q 'the audio device has not moved since byte .*; the picture waits for it' "$E2E_TMP/app.err" ||
  e2e_fail "no notice of the paused device"
grep -q 'the audio device plays again at byte .*; the picture follows it' "$E2E_TMP/app.err" ||
  e2e_fail "no notice of the device playing again"
! grep -q 'taken as gone' "$E2E_TMP/app.err" || e2e_fail "a 3 s pause was taken for a device that is gone"
grep -q 'ended by timeline end .*clock: device$' "$E2E_TMP/app.err" ||
  e2e_fail "the run did not end at the timeline's end on the device"
awk '/^demo: trace:/ {print $3, $6, $8}' "$E2E_TMP/app.err" >"$E2E_TMP/clock.txt"
e2e_clock_check "$E2E_TMP/clock.txt" || e2e_fail "the picture left the music"

# Escape while the clock waits for the stopped device.
SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --windowed --size 320x180 --start 530 --stats --trace
e2e_wait_for_window 600 e2e_player_window
e2e_wait_for 120 eval 'e2e_ge "$(device_beat)" 534' || { e2e_app_tail; e2e_fail "the device did not play to beat 534"; }
# The notice of this stop (the start-up may have printed one already).
stop_mark=$(e2e_err_mark)
kill -STOP "$E2E_PULSE_PID"
e2e_wait_for 20 eval 'tail -c +$((stop_mark + 1)) "$E2E_TMP/app.err" | grep -q "the picture waits for it"' ||
  { e2e_continue_sound; e2e_app_tail; e2e_fail "the picture did not wait for the stopped device"; }
sleep 0.5
key_mark=$(e2e_err_mark)
e2e_escape_and_time "$E2E_WINDOW" 1
rc=$?
e2e_continue_sound
# Frames drawn after the key went out: one or two when the program answers at
# its next Escape test; many when the key reached it late.
frames_after=$(tail -c +$((key_mark + 1)) "$E2E_TMP/app.err" | grep -c '^demo: trace:')
e2e_log "Escape while the picture waits: exit code $rc after ${E2E_ESCAPE_MS} ms (sending the key ${E2E_ESCAPE_SEND_MS} ms); the last frames $(awk '/^demo: trace:/ {n++; t[n] = $3} END {if (n > 2) printf "%.3f s and %.3f s", t[n-1] - t[n-2], t[n] - t[n-1]}' "$E2E_TMP/app.err") apart, $frames_after drawn after the key"
# The second runs from the key's sending: xdotool's own start-up on a loaded
# machine is not the program's answer.
answer_ms=$((E2E_ESCAPE_MS - E2E_ESCAPE_SEND_MS))
[ "$answer_ms" -le 1000 ] || {
  e2e_app_tail
  e2e_fail "Escape while waiting: the program ended ${answer_ms} ms after the key was sent, not within a second"
}
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "Escape while waiting: exit code $rc"; }
grep -q 'ended by escape' "$E2E_TMP/app.err" || { e2e_app_tail; e2e_fail "the run did not end by Escape"; }
e2e_log "PASS: the picture waits for a paused sound and ends with it, and Escape ends the wait"
