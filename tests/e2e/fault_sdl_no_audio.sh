#!/bin/bash
# The Linux player without a working audio device plays to the end of the
# timeline by itself and exits with code 0: with no sound server at all, and
# with an audio driver that does not exist (both on the fallback clock, with
# one notice on stderr), and with SDL's dummy driver (a device that plays
# nothing but consumes the song at its rate). Starts late (--start) so each
# run is short.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_no_audio_server

# $1 the SDL audio driver, $2 the clock --stats must report, $3 the number of
# fallback notices expected.
run_case() {
  local driver=$1 clock=$2 notices=$3
  SDL_AUDIODRIVER=$driver e2e_start_app "$E2E_EXE" --start 545 --stats
  e2e_app_exit_code 600
  local rc=$?
  [ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "$driver: exit code $rc"; }
  local stats
  stats=$(grep '^demo: stats: ended by' "$E2E_TMP/app.err") || { e2e_app_tail; e2e_fail "$driver: no statistics"; }
  e2e_log "$driver: $stats"
  [[ $stats == *"ended by timeline end"*"clock: $clock" ]] || e2e_fail "$driver: not ended at the timeline's end on the $clock"
  local seen
  seen=$(grep -c 'playing silently' "$E2E_TMP/app.err")
  [ "$seen" -eq "$notices" ] || e2e_fail "$driver: $seen fallback notices, not $notices"
}

run_case pulseaudio "system clock" 1
run_case bogus "system clock" 1
run_case dummy device 0
e2e_log "PASS: without a sound device the show still plays to its end"
