#!/bin/bash
# demo.exe under Wine in Xvfb with a PulseAudio null sink plays the whole show
# by itself: it draws, plays the song into the sound server, and at the end of
# the timeline (beat 560, 191.95 s of sound) exits with code 0 while the song
# still plays (it lasts 196.16 s). Its peak working set stays far below what
# a 32-bit process can map.
#
# The exe has no log by contract, so everything is measured from outside on
# the system's uptime clock: the launch; the first trace line of Wine's "wgl"
# channel (pixel formats, i.e. the song is rendered and the window and context
# are being set up); the first buffer swap (the first frame; each swap is one
# trace line, so they also count the frames); the moment the song's stream
# appears on the sound server (playback start); the exit. Wine's "pulse"
# channel traces every position the wave-out device reports, in bytes of the
# song: the last one before the exit says how far the sound had got. On a
# loaded machine Wine's sound may play slower than the wall clock, and the
# show, which follows the device, takes as much longer. The figures go to
# e2e-full_wine.txt beside the build.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_start_pulse

uptime_now() { cut -d' ' -f1 /proc/uptime; }
# Everything the null sink plays, recorded from before the launch: its length
# measures time as the sound server plays it, which on a loaded machine may
# run slower than the wall clock.
recording=$E2E_TMP/played.raw
parec -d e2e.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=100 >"$recording" 2>/dev/null &
E2E_PIDS+=($!)
recorder=$!
launch=$(uptime_now)
WINEDEBUG=-all,+timestamp,trace+wgl,trace+pulse e2e_start_app wine "$E2E_EXE"

# Watches the run twice a second: when the stream appears, and the process's
# peak resident and virtual sizes (kB), which only grow.
monitor=$E2E_TMP/monitor
(
  while kill -0 "$E2E_APP_PID" 2>/dev/null; do
    if [ ! -s "$monitor.stream" ] && timeout 5 pactl list short sink-inputs 2>/dev/null | grep -q .; then
      uptime_now >"$monitor.stream"
      stat -c %s "$recording" >"$monitor.stream.bytes"
    fi
    awk '/^VmHWM:/ {h=$2} /^VmPeak:/ {p=$2} END {if (h) print h, p}' "/proc/$E2E_APP_PID/status" \
      >"$monitor.mem.new" 2>/dev/null && [ -s "$monitor.mem.new" ] && mv "$monitor.mem.new" "$monitor.mem"
    sleep 0.5
  done
) &
E2E_PIDS+=($!)

e2e_wait_for_window 120 e2e_wine_desktop_window
e2e_wait_for_picture 600 "$E2E_TMP/first.png"
peak=$(e2e_sink_peak 2)
e2e_log "sound peak on the null sink: $peak"
e2e_ge "${peak:-0}" 0.01 || e2e_fail "nothing plays on the sound server"

# Exit observed within half a second.
deadline=$((SECONDS + 720))
while e2e_app_running; do
  [ $SECONDS -lt $deadline ] || e2e_fail "the program did not end within 720s of its picture"
  sleep 0.5
done
ended=$(uptime_now)
ended_bytes=$(stat -c %s "$recording")
wait "$E2E_APP_PID"
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc"; }
kill "$recorder" 2>/dev/null
# Sound-server seconds from the stream's appearance to the exit.
played_s=$(awk -v a="$(cat "$monitor.stream.bytes" 2>/dev/null)" -v b="$ended_bytes" 'BEGIN {printf "%.2f", (b - a) / 176400}')

trace=$E2E_TMP/app.err
setup=$(awk -F: '/:trace:wgl:/ {print $1; exit}' "$trace")
first=$(awk -F: '/trace:wgl:glxdrv_wglSwapBuffers/ {print $1; exit}' "$trace")
frames=$(grep -c 'trace:wgl:glxdrv_wglSwapBuffers' "$trace")
stream=$(cat "$monitor.stream" 2>/dev/null)
position=$(grep 'trace:pulse:pulse_get_position' "$trace" | tail -n 1 | sed -n 's/.*Position: \([0-9]*\).*/\1/p')
read -r hwm vmpeak <"$monitor.mem" || e2e_fail "no memory figures"
[ -n "$setup" ] && [ -n "$first" ] && [ -n "$stream" ] && [ -n "$position" ] || e2e_fail "a start-up phase was not seen (setup '$setup', first frame '$first', stream '$stream', position '$position')"
report=$(awk -v l="$launch" -v s="$setup" -v f="$first" -v p="$stream" -v e="$ended" -v n="$frames" \
  -v h="$hwm" -v v="$vmpeak" -v ps="$played_s" -v pos="$position" 'BEGIN {
  printf "demo.exe: context set-up %.1f s, stream on the server %.1f s, first frame %.1f s, exit %.1f s after launch\n", s - l, p - l, f - l, e - l
  printf "demo.exe: %d frames; exit %.1f s after the stream appeared; %.2f s of sound server time; last device position %d bytes (beat %.3f); peak working set %d kB, peak virtual size %d kB\n", n, e - p, ps, pos, (pos + 8192) / 60480, h, v }')
printf '%s\n' "$report" | tee "$E2E_LINUX_BUILD/e2e-full_wine.txt"

# Beat 560 is device byte 560 * 60480 - 8192 (the clock runs 8192 bytes
# ahead); the song has 34603008 bytes. The last traced position can trail the
# exe's own last reading: on a loaded machine it was seen 11212 bytes (63 ms)
# short of the exit position while the exe ended on its own clock at beat 560.
# A tenth of a second (17640 bytes) is allowed for that; an exit a beat early
# (60480 bytes) still fails.
[ "$position" -ge $((560 * 60480 - 8192 - 17640)) ] || e2e_fail "the exe ended at device byte $position, before beat 560"
[ "$position" -lt 34603008 ] || e2e_fail "the exe ended at device byte $position, after the song had played out"
[ "$frames" -ge 2 ] || e2e_fail "only $frames frames drawn"
# A 32-bit process maps at most 2 GiB of user address space (without the
# large-address flag).
[ "$hwm" -lt $((2 * 1024 * 1024)) ] || e2e_fail "peak working set $hwm kB does not fit a 32-bit process"
e2e_log "PASS: the whole show, ended by itself before the song's end"
