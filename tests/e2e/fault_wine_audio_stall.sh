#!/bin/bash
# demo.exe's sound server stops answering late in the show for good (SIGSTOP
# to the PulseAudio daemon): the picture waits at its beat for 5 s while the
# wave-out position stands still, then the device is taken as gone and the
# clock runs on from its last position on the performance counter, so the show
# still plays to its end and the exe exits with code 0. The last frame comes
# within a second of where the counter puts beat 560 (the frame after it
# reads 560 and ends the show): 5 s after the held beat was first drawn, plus
# the time the rest of the show takes. The exe takes no
# options, so it plays the whole show, in a small screen so that the frames
# are quick; its clock is read from Wine's traces ("opengl" gives the
# timeline time each pass uploads, each line stamped with Wine's clock).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_wine_small_prefix
e2e_start_xvfb 320x180
e2e_start_pulse

WINEDEBUG=-all,+timestamp,trace+opengl e2e_start_app wine "$E2E_EXE"
# The beat of the latest frame (the trace grows by megabytes: read its end).
trace_beat() {
  tail -c 100000 "$E2E_TMP/app.err" 2>/dev/null | awk '/:trace:opengl:glUniform1f location/ {b = $NF} END {print b + 0}'
}
e2e_wait_for 900 eval 'e2e_ge "$(trace_beat)" 540' || { e2e_app_tail; e2e_fail "the show did not reach beat 540"; }
timeout 10 pactl list short sink-inputs | grep -q . || e2e_fail "no stream plays on the sound server"

# Waiting: checked from 1 s into the stop to 4 s.
e2e_stop_sound 3
# 20 beats are 6.9 s of show, after a wait of 5 s.
e2e_await_end_without_sound
wait "$E2E_APP_PID"
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc"; }
held=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/:trace:opengl:glUniform1f location/ {print $NF}' | e2e_held_beat)
ok=$?
e2e_log "from 1 s to 4 s into the stop: $held"
[ "$ok" -eq 0 ] || e2e_fail "the picture did not wait at one beat while the device stood still"
held_beat=$(e2e_err_between "$E2E_HELD_FROM" "$E2E_HELD_TO" | awk '/:trace:opengl:glUniform1f location/ {b = $NF} END {print b}')
# Each new beat drawn, with the time it was first uploaded. The counter
# starts 5 s after the held beat was first drawn, from that beat.
awk -F: '/:trace:opengl:glUniform1f location/ { n = split($0, w, " "); if (w[n] != beat) { beat = w[n]; print $1, beat } }' \
  "$E2E_TMP/app.err" >"$E2E_TMP/beats.txt"
awk -v held="$held_beat" -v name="$E2E_NAME" '
  $2 == held && seen == "" { seen = $1 }
  seen != "" && moved == "" && $2 != held { moved = $1 }
  { if (n++ > 0 && $2 + 0 < beat) back++; t = $1; beat = $2 + 0 }
  END {
    if (seen == "") { print "[" name "] the held beat is not in the trace"; exit 1 }
    end = seen + 5 + (560 - held) * 60480 / 176400
    printf "[%s] held at beat %.3f from %.3f s for %.3f s; last frame at beat %.3f at %.3f s; the counter at beat 560 at %.3f s (%+.3f s); %d steps back\n", name, held, seen, moved - seen, beat, t, end, t - end, back + 0
    exit !(back == 0 && t - end <= 1 && end - t <= 1)
  }' "$E2E_TMP/beats.txt" || e2e_fail "the show did not end where the counter puts beat 560"
e2e_log "PASS: the exe's sound server stopped for good: the picture waits 5 s, then plays to its end"
