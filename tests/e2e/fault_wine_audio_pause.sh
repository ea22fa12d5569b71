#!/bin/bash
# demo.exe's sound server pauses for 3 s mid-show (SIGSTOP, then SIGCONT to
# the PulseAudio daemon): the picture goes on on the counter while the
# wave-out position stands still, waits for the sound once the position moves
# again, and the last frame comes within a second of the sound reaching beat
# 560; the beat drawn never goes back. The exe takes no options, so it plays
# the whole show (192 s), in a small screen so that the frames are quick.
#
# The exe reports nothing: the clock is read from Wine's traces, each line
# stamped with Wine's clock. "opengl" gives the timeline time each pass of a
# frame uploads (glUniform1f is called for aI alone), "pulse" every position
# the wave-out device reports, in bytes of the song.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
# A prefix of its own without a virtual desktop: in Xvfb's one small mode the
# exe's request for 1280x720 fails and the show renders at the screen's size.
export WINEPREFIX=$E2E_LINUX_BUILD/e2e-wineprefix-small
if [ ! -f "$WINEPREFIX/.e2e-ready" ]; then
  e2e_log "creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  timeout 300 wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot failed: $(tail -n 3 "$E2E_TMP/wineboot.log")"
  wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  timeout 60 wineserver -w
  touch "$WINEPREFIX/.e2e-ready"
fi
e2e_start_xvfb 320x180
e2e_start_pulse
pulse_pid=${E2E_PIDS[-1]}

WINEDEBUG=-all,+timestamp,trace+opengl,trace+pulse e2e_start_app wine "$E2E_EXE"
# The beat of the latest frame (the trace grows by megabytes: read its end).
trace_beat() {
  tail -c 100000 "$E2E_TMP/app.err" | awk '/:trace:opengl:glUniform1f location/ {b = $NF} END {print b + 0}'
}
e2e_wait_for 600 eval 'e2e_ge "$(trace_beat)" 280' || { e2e_app_tail; e2e_fail "the show did not reach beat 280"; }
timeout 10 pactl list short sink-inputs | grep -q . || e2e_fail "no stream plays on the sound server"

kill -STOP "$pulse_pid"
e2e_log "sound server stopped at beat $(trace_beat)"
sleep 3
kill -CONT "$pulse_pid"
e2e_log "sound server continued at beat $(trace_beat)"

e2e_app_exit_code 400
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc"; }
# One line per frame (seconds, beat, -) and per device report (seconds, -, byte).
awk -F: '
  /:trace:opengl:glUniform1f location/ { n = split($0, w, " "); if (w[n] != beat) { beat = w[n]; print $1, beat, "-" } }
  /:trace:pulse:pulse_get_position .*Position:/ { n = split($0, w, " "); print $1, "-", w[n] }
' "$E2E_TMP/app.err" >"$E2E_TMP/clock.txt"
e2e_clock_check "$E2E_TMP/clock.txt" || e2e_fail "the picture left the music"
e2e_log "PASS: the exe's picture waits for the sound after a pause and ends with it"
