#!/bin/bash
# The Linux player under Xvfb with a PulseAudio null sink plays the whole show
# by itself: it draws, plays the song into the sound server, and at the end of
# the timeline (beat 560) exits with code 0 while the song still has about
# 12 beats to play. Records the start-up phase times and the frames drawn
# (--stats) in e2e-full_sdl.txt beside the build.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --stats
e2e_wait_for_window 600 e2e_player_window
e2e_wait_for_picture 600 "$E2E_TMP/first.png"
peak=$(e2e_sink_peak 2)
e2e_log "sound peak on the null sink: $peak"
e2e_ge "${peak:-0}" 0.01 || e2e_fail "nothing plays on the sound server"

# The show is 192 s long; add the start-up and slow software frames.
e2e_app_exit_code 700
rc=$?
e2e_app_tail
[ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
stats=$(grep '^demo: stats: ended by' "$E2E_TMP/app.err") || e2e_fail "no statistics on stderr"
[[ $stats == *"ended by timeline end"* ]] || e2e_fail "the run did not end at the end of the timeline"
[[ $stats == *"clock: device"* ]] || e2e_fail "the clock did not come from the audio device to the end"
position=$(sed -n 's/.*last position \([0-9]*\) bytes.*/\1/p' <<<"$stats")
# Beat 560 is byte 560 * 60480 - 8192 of the device; the song has 34603008.
[ "${position:-0}" -ge $((560 * 60480 - 8192)) ] || e2e_fail "ended at byte $position, before beat 560"
[ "${position:-0}" -lt 34603008 ] || e2e_fail "ended at byte $position, after the song had played out"
grep '^demo: stats:' "$E2E_TMP/app.err" >"$E2E_LINUX_BUILD/e2e-full_sdl.txt"
e2e_log "PASS: the whole show, ended by itself before the song's end"
