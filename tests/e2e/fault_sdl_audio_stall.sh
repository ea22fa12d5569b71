#!/bin/bash
# The Linux player's sound server stops answering mid-show (SIGSTOP to the
# PulseAudio daemon): the device position stops moving, and after a second the
# clock goes on from the monotonic counter, so the show still plays to its end
# and the program exits with code 0. Starts late in the show (--start) so the
# run is short.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse
pulse_pid=${E2E_PIDS[-1]}

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --start 500 --stats
e2e_wait_for_window 600 e2e_player_window
e2e_wait_for_picture 600 "$E2E_TMP/first.png"
# The song is being played into the sound server (its last bars may be quiet,
# so look for the stream, not for sound).
timeout 10 pactl list short sink-inputs | grep -q . || { e2e_app_tail; e2e_fail "no stream plays on the sound server"; }

kill -STOP "$pulse_pid"
e2e_log "sound server stopped (pid $pulse_pid)"
# 60 beats are 20.6 s of show; frames of a software renderer take seconds.
if ! e2e_wait_for 180 eval '! e2e_app_running'; then
  kill -CONT "$pulse_pid"
  e2e_app_tail
  e2e_fail "the show did not end within 180s of the stall"
fi
kill -CONT "$pulse_pid"
wait "$E2E_APP_PID"
rc=$?
e2e_app_tail
[ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
grep -q 'the audio device stopped at byte' "$E2E_TMP/app.err" || e2e_fail "no notice of the stalled device"
grep -q 'ended by timeline end .*clock: system clock after a stall' "$E2E_TMP/app.err" ||
  e2e_fail "the run did not end at the timeline's end on the counter"
e2e_log "PASS: a stalled sound server does not stop the show from reaching its end"
