#!/bin/bash
# demo.exe's sound server pauses for 3 s mid-show (SIGSTOP, then SIGCONT to
# the PulseAudio daemon): while the wave-out position stands still the
# picture waits at its beat (the frame loop goes on drawing it), follows the
# sound again once the position moves, and the last frame comes within a
# second of the sound reaching beat 560; the beat drawn never goes back. The
# exe takes no options, so it plays the whole show (192 s), in a small screen
# so that the frames are quick. Then a second run: Escape typed while the
# picture waits for the stopped sound ends the exe within a second with
# code 0.
#
# The exe reports nothing: the clock is read from Wine's traces, each line
# stamped with Wine's clock. "opengl" gives the timeline time each pass of a
# frame uploads (glUniform1f is called for aI alone), "pulse" every position
# the wave-out device reports, in bytes of the song.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_wine_small_prefix
e2e_start_xvfb 320x180
e2e_start_pulse

WINEDEBUG=-all,+timestamp,trace+opengl,trace+pulse e2e_start_app wine "$E2E_EXE"
# The beat of the latest frame (the trace grows by megabytes: read its end).
trace_beat() {
  tail -c 100000 "$E2E_TMP/app.err" | awk '/:trace:opengl:glUniform1f location/ {b = $NF} END {print b + 0}'
}
e2e_wait_for 600 eval 'e2e_ge "$(trace_beat)" 280' || { e2e_app_tail; e2e_fail "the show did not reach beat 280"; }
timeout 10 pactl list short sink-inputs | grep -q . || e2e_fail "no stream plays on the sound server"

e2e_stop_sound 2
e2e_log "sound server continued at beat $(trace_beat)"
e2e_continue_sound

e2e_app_exit_code 400
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc"; }
# One line per frame (seconds, beat, -) and per device report (seconds, -, byte).
awk -F: '
  /:trace:opengl:glUniform1f location/ { n = split($0, w, " "); if (w[n] != beat) { beat = w[n]; print $1, beat, "-" } }
  /:trace:pulse:pulse_get_position .*Position:/ { n = split($0, w, " "); print $1, "-", w[n] }
' "$E2E_TMP/app.err" >"$E2E_TMP/clock.txt"
# Every timeline time uploaded from 1 s to 3 s into the stop.
held=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/:trace:opengl:glUniform1f location/ {print $NF}' | e2e_held_beat)
ok=$?
e2e_log "from 1 s to 3 s into the stop: $held"
[ "$ok" -eq 0 ] || e2e_fail "the picture did not wait at one beat while the device stood still"
e2e_clock_check "$E2E_TMP/clock.txt" || e2e_fail "the picture left the music"

# Escape while the clock waits for the stopped sound: the beat drawn holds
# from 1 s to 3 s into the stop, then the key.
WINEDEBUG=-all,+timestamp,trace+opengl,trace+pulse e2e_start_app wine "$E2E_EXE"
e2e_wait_for_window 600 e2e_wine_exe_window
e2e_wait_for 600 eval 'e2e_ge "$(trace_beat)" 8' || { e2e_app_tail; e2e_fail "the show did not reach beat 8"; }
e2e_stop_sound 2
held=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/:trace:opengl:glUniform1f location/ {print $NF}' | e2e_held_beat)
ok=$?
e2e_log "the second stop, from 1 s to 3 s: $held"
[ "$ok" -eq 0 ] || { e2e_continue_sound; e2e_fail "the picture did not wait at one beat before Escape"; }
e2e_escape_and_time "$E2E_WINDOW" 1
rc=$?
e2e_continue_sound
e2e_log "Escape while the picture waits: exit code $rc after ${E2E_ESCAPE_MS} ms (sending the key ${E2E_ESCAPE_SEND_MS} ms)"
# The second runs from the key's sending: xdotool's own start-up on a loaded
# machine is not the program's answer.
answer_ms=$((E2E_ESCAPE_MS - E2E_ESCAPE_SEND_MS))
[ "$answer_ms" -le 1000 ] || e2e_fail "Escape while waiting: the program ended ${answer_ms} ms after the key was sent, not within a second"
[ "$rc" -eq 0 ] || e2e_fail "Escape while waiting: exit code $rc"
e2e_log "PASS: the exe's picture waits for a paused sound and ends with it, and Escape ends the wait"
