#!/bin/bash
# The Linux player's sound server stops answering mid-show for good (SIGSTOP
# to the PulseAudio daemon): the picture waits at its beat for 5 s, then the
# device is taken as gone and the clock runs on from its last position on the
# monotonic counter, so the show still plays to its end and the program exits
# with code 0. The last frame comes within a second of where the counter puts
# beat 560: 5 s after the device's last position was first read, plus the
# time the rest of the show takes. Starts late (--start) in a small window so
# that the run is short and the frames quick.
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
e2e_wait_for 120 eval 'e2e_ge "$(device_beat)" 534' || { e2e_app_tail; e2e_fail "the device did not play to beat 534"; }
# The song is being played into the sound server (look for the stream: its
# last bars may be quiet).
timeout 10 pactl list short sink-inputs | grep -q . || { e2e_app_tail; e2e_fail "no stream plays on the sound server"; }

# Waiting: checked from 1 s into the stop to 4 s.
e2e_stop_sound 3
# 26 beats are 8.9 s of show, after a wait of 5 s.
e2e_await_end_without_sound
wait "$E2E_APP_PID"
rc=$?
e2e_app_tail
[ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
held=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/^demo: trace:/ {print $6}' | e2e_held_beat)
ok=$?
e2e_log "from 1 s to 4 s into the stop: $held"
[ "$ok" -eq 0 ] || e2e_fail "the picture did not wait at one beat while the device stood still"
grep -q 'the audio device has not moved for 5 s since byte .*; taken as gone' "$E2E_TMP/app.err" ||
  e2e_fail "no notice of the device taken as gone"
grep -q 'ended by timeline end .*clock: system clock, the device gone$' "$E2E_TMP/app.err" ||
  e2e_fail "the run did not end at the timeline's end on the counter"
# Where the counter puts beat 560: the device's last position, first read at
# `seen`, plus 5 s, plus the bytes to beat 560 at the song's byte rate.
awk -v target=$((560 * 60480 - 8192)) -v name="$E2E_NAME" '
  /^demo: trace:/ {
    if ($8 != device) { device = $8; seen = $3; seenBeat = $6 }
    if (n++ > 0 && $6 + 0 < beat) back++
    t = $3; beat = $6 + 0
  }
  END {
    end = seen + 5 + (target - device) / 176400
    printf "[%s] the device last moved to beat %.3f at %.3f s; last frame at beat %.3f at %.3f s; the counter at beat 560 at %.3f s (%+.3f s); %d steps back\n", name, seenBeat, seen, beat, t, end, t - end, back + 0
    exit !(back == 0 && beat >= 559 && t - end <= 1 && end - t <= 1)
  }' "$E2E_TMP/app.err" || e2e_fail "the show did not end where the counter puts beat 560"
e2e_log "PASS: a sound server stopped for good: the picture waits 5 s, then plays to its end"
