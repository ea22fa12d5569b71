# lib.sh: shared helpers for the end-to-end tests (sourced, not run).
#
# Each test runs the real program in its own X server (Xvfb) and, where sound
# is wanted, its own PulseAudio daemon with a null sink, all under a private
# temporary directory. Every process a test starts is recorded and killed by
# process id when the test exits; every wait has a bound, so a test fails
# instead of hanging. Exit codes: 0 pass, 1 fail, 77 skip (ctest's skip code).
#
# Usage in a test:  source "$(dirname "$0")/lib.sh"; e2e_init "$@"
#   $1 the Linux build folder, $2 the Windows build folder.

set -u

E2E_NAME=$(basename "$0" .sh)
E2E_PIDS=()
E2E_WINE_STARTED=0

e2e_log() { printf '[%s %s] %s\n' "$E2E_NAME" "$(date +%H:%M:%S)" "$*"; }
e2e_fail() {
  e2e_log "FAIL: $*"
  exit 1
}
# A missing tool or build skips the test on a developer's machine; in CI
# (CI=true) it fails, so that a missing install step cannot pass unseen.
e2e_skip() {
  [ "${CI:-}" != true ] || e2e_fail "$* (required in CI)"
  e2e_log "SKIP: $*"
  exit 77
}

e2e_cleanup() {
  local pid
  # Newest first: the program, then the servers it talked to.
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null
  done
  if [ "$E2E_WINE_STARTED" = 1 ]; then
    # The wine server of our own prefix ends every Windows process it runs.
    timeout 20 wineserver -k 2>/dev/null
    timeout 20 wineserver -w 2>/dev/null
  fi
  for pid in "${E2E_PIDS[@]}"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null
  done
  if [ -n "${E2E_TMP:-}" ] && [ -d "$E2E_TMP" ]; then
    if [ "${E2E_KEEP:-0}" = 1 ]; then
      e2e_log "kept $E2E_TMP"
    else
      rm -rf "$E2E_TMP"
    fi
  fi
}

e2e_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
}

# Sets E2E_LINUX_BUILD, E2E_WIN32_BUILD and a private E2E_TMP; installs cleanup.
e2e_init() {
  [ $# -ge 1 ] || { echo "usage: $0 <linux-build-dir> [win32-build-dir]" >&2; exit 2; }
  E2E_LINUX_BUILD=$(cd "$1" 2>/dev/null && pwd) || e2e_fail "no Linux build folder at $1"
  E2E_WIN32_BUILD=${2:-}
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/e2e-$E2E_NAME.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM
  # ImageMagick's own programs, by path: a stand-in of the same name may sit
  # earlier on PATH.
  E2E_CONVERT=/usr/bin/convert
  E2E_COMPARE=/usr/bin/compare
  E2E_IMPORT=/usr/bin/import
  [ -x "$E2E_CONVERT" ] && [ -x "$E2E_COMPARE" ] && [ -x "$E2E_IMPORT" ] || e2e_skip "ImageMagick is not installed"
}

# Polls a command until it succeeds; false after the given number of seconds.
e2e_wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while ! "$@"; do
    [ $SECONDS -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

# Starts a private X server of the given size; sets DISPLAY.
e2e_start_xvfb() {
  local size=${1:-1280x720}
  e2e_need Xvfb xdotool xwininfo
  local fdfile=$E2E_TMP/xvfb.display
  # -displayfd: the server picks a free display number and writes it to fd 3;
  # -br: a black root window, so that only the program's picture is lit.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -br -nolisten tcp -noreset 3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for 20 test -s "$fdfile" || e2e_fail "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
  export DISPLAY=:$(head -n 1 "$fdfile")
  e2e_wait_for 20 xdpyinfo_ok || e2e_fail "Xvfb on $DISPLAY does not answer"
  e2e_log "Xvfb on $DISPLAY ($size)"
}
xdpyinfo_ok() { xwininfo -root >/dev/null 2>&1; }

# Starts a private PulseAudio daemon with one null sink "e2e"; sets
# PULSE_SERVER so that every client of this test (SDL, Wine) plays into it.
e2e_start_pulse() {
  e2e_need pulseaudio pactl parec sox
  local dir=$E2E_TMP/pulse
  mkdir -p "$dir"
  export XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir
  export PULSE_SERVER=unix:$dir/native
  # No autospawn of a second daemon by a client that misses ours.
  printf 'autospawn = no\n' >"$dir/client.conf"
  export PULSE_CLIENTCONFIG=$dir/client.conf
  HOME=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --log-target=stderr -L "module-null-sink sink_name=e2e" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" >"$E2E_TMP/pulse.log" 2>&1 &
  E2E_PIDS+=($!)
  E2E_PULSE_PID=$!
  e2e_wait_for 20 pulse_ok || e2e_fail "PulseAudio did not start: $(tail -n 3 "$E2E_TMP/pulse.log")"
  e2e_log "PulseAudio at $PULSE_SERVER, null sink e2e"
}
pulse_ok() { timeout 5 pactl info >/dev/null 2>&1; }

# Stops the sound server (SIGSTOP) and marks the app's log from 1 s into the
# stop to 1 + $1 s, in E2E_HELD_FROM and E2E_HELD_TO (for e2e_err_between):
# the device may play out what it was given already, and the frame in flight
# read the clock before the stop. trace_beat is the script's own.
e2e_stop_sound() {
  kill -STOP "$E2E_PULSE_PID"
  e2e_log "sound server stopped at beat $(trace_beat)"
  sleep 1
  E2E_HELD_FROM=$(e2e_err_mark)
  sleep "$1"
  E2E_HELD_TO=$(e2e_err_mark)
}
e2e_continue_sound() { kill -CONT "$E2E_PULSE_PID" 2>/dev/null; }
# With the sound server stopped for good: the show must end within 120 s.
# The server goes on either way.
e2e_await_end_without_sound() {
  if ! e2e_wait_for 120 eval '! e2e_app_running'; then
    e2e_continue_sound
    e2e_app_tail
    e2e_fail "the show did not end within 120s of the stop"
  fi
  e2e_continue_sound
}

# Points audio clients at a server that does not exist: no device anywhere.
e2e_no_audio_server() {
  local dir=$E2E_TMP/nopulse
  mkdir -p "$dir"
  export XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir
  export PULSE_SERVER=unix:$dir/absent
  printf 'autospawn = no\n' >"$dir/client.conf"
  export PULSE_CLIENTCONFIG=$dir/client.conf
}

# Peak amplitude (0..1) of what the null sink plays during the given seconds.
e2e_sink_peak() {
  local seconds=${1:-2}
  local bytes=$((seconds * 176400))
  local raw=$E2E_TMP/sink.raw
  timeout $((seconds + 10)) parec -d e2e.monitor --raw --format=s16le --rate=44100 --channels=2 2>/dev/null |
    head -c "$bytes" >"$raw"
  [ -s "$raw" ] || { echo 0; return; }
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$raw" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}'
}

# Starts the program under test in the background: E2E_APP_PID, its output in
# $E2E_TMP/app.out and app.err.
e2e_start_app() {
  E2E_APP_START=$SECONDS
  "$@" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  E2E_APP_PID=$!
  E2E_PIDS+=("$E2E_APP_PID")
  e2e_log "started: $* (pid $E2E_APP_PID)"
}

e2e_app_running() { kill -0 "$E2E_APP_PID" 2>/dev/null; }

# The program's exit code once it has ended; fails after the given seconds.
e2e_app_exit_code() {
  local seconds=$1
  if ! e2e_wait_for "$seconds" eval '! e2e_app_running'; then
    e2e_fail "the program did not end within ${seconds}s"
  fi
  wait "$E2E_APP_PID"
}

e2e_app_tail() {
  echo "--- stderr:"
  tail -n 15 "$E2E_TMP/app.err"
}

# Screenshot of the whole X screen into the given PNG.
e2e_screenshot() { timeout 20 "$E2E_IMPORT" -window root "$1" 2>/dev/null; }

# Fraction (0..1) of pixels whose brightness exceeds 2 %.
e2e_lit_fraction() {
  "$E2E_CONVERT" "$1" -colorspace Gray -threshold 2% -format '%[fx:mean]' info: 2>/dev/null
}

# Standard deviation (0..1) of the brightness: near 0 for a flat fill such as
# an empty window or a desktop background, larger for a rendered picture.
e2e_spread() {
  "$E2E_CONVERT" "$1" -colorspace Gray -format '%[fx:standard_deviation]' info: 2>/dev/null
}

# Number of pixels that differ by more than 2 % between two screenshots.
e2e_changed_pixels() {
  "$E2E_COMPARE" -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | awk '{print int($1)}'
}

# Floating-point comparison: e2e_ge A B is true when A >= B.
e2e_ge() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 >= b + 0) }'; }

# Waits (up to the given seconds, while the program runs) until the given
# command prints a window id; sets E2E_WINDOW. The song is rendered before the
# window opens, so this covers most of the start-up.
e2e_wait_for_window() {
  local seconds=$1 finder=$2
  local deadline=$((SECONDS + seconds))
  E2E_WINDOW=
  while [ -z "$E2E_WINDOW" ]; do
    e2e_app_running || { e2e_app_tail; e2e_fail "the program ended before its window opened"; }
    [ $SECONDS -lt "$deadline" ] || { e2e_app_tail; e2e_fail "no window within ${seconds}s"; }
    sleep 1
    E2E_WINDOW=$($finder)
  done
  e2e_log "window after $((SECONDS - E2E_APP_START))s"
}

# Waits (up to the given seconds, while the program runs) until the screen
# shows a picture: at least 5 % of it lit (the show has dark scenes, and its
# lower half may be black fog) and not one flat colour (an empty window or
# the desktop). Leaves the shot in $2.
e2e_wait_for_picture() {
  local seconds=$1 shot=$2
  local deadline=$((SECONDS + seconds))
  while :; do
    e2e_app_running || { e2e_app_tail; e2e_fail "the program ended before it drew a picture"; }
    if e2e_screenshot "$shot"; then
      local lit
      lit=$(e2e_lit_fraction "$shot")
      local spread
      spread=$(e2e_spread "$shot")
      if [ -n "$lit" ] && e2e_ge "$lit" 0.05 && e2e_ge "${spread:-0}" 0.01; then
        e2e_log "picture after $((SECONDS - E2E_APP_START))s (lit fraction $lit, spread $spread)"
        return 0
      fi
    fi
    [ $SECONDS -lt "$deadline" ] || { e2e_app_tail; e2e_fail "no picture within ${seconds}s"; }
    sleep 2
  done
}

# Waits until the screen differs from the shot $1 (the clock advances and the
# program draws); leaves the new shot in $2. A software-rendered frame of the
# full show may take seconds: look every 3 s for up to a minute.
e2e_wait_for_change() {
  local before=$1 after=$2
  local changed=0 since=$SECONDS
  while [ $((SECONDS - since)) -lt 60 ]; do
    sleep 3
    e2e_app_running || { e2e_app_tail; e2e_fail "the program ended while playing"; }
    e2e_screenshot "$after" || e2e_fail "no screenshot"
    changed=$(e2e_changed_pixels "$before" "$after")
    [ "${changed:-0}" -lt 1000 ] || break
  done
  e2e_log "pixels changed after $((SECONDS - since))s: $changed"
  [ "${changed:-0}" -ge 1000 ] || e2e_fail "the picture stands still (the clock does not advance)"
}

# The checks every playing program must pass: a lit picture, a picture that
# moves on (the clock advances), and lit pixels across the window's area
# (W H, default the whole 1280x720 screen). A window that failed to cover the
# screen shows up as a narrow or short lit box. The show's scenes may leave
# their lower part black, so across the two shots the lit box must span 90 %
# of the width and 40 % of the height, and never exceed the window.
e2e_check_playing() {
  local want_w=${1:-1280} want_h=${2:-720}
  local first=$E2E_TMP/first.png second=$E2E_TMP/second.png
  e2e_wait_for_picture "${E2E_PICTURE_TIMEOUT:-900}" "$first"
  e2e_wait_for_change "$first" "$second"
  local extent
  extent=$("$E2E_CONVERT" "$first" "$second" -compose lighten -composite -colorspace Gray -threshold 2% \
    -bordercolor black -border 1 -trim -format '%w %h' info: 2>/dev/null)
  set -- $extent
  e2e_log "lit box ${1:-0}x${2:-0}"
  [ "${1:-0}" -ge $((want_w * 9 / 10)) ] && [ "${1:-0}" -le "$want_w" ] &&
    [ "${2:-0}" -ge $((want_h * 4 / 10)) ] && [ "${2:-0}" -le "$want_h" ] ||
    e2e_fail "the lit picture spans ${1:-0}x${2:-0}, which does not fill ${want_w}x${want_h}"
  # Kept beside the build for a person to look at.
  cp "$second" "$E2E_LINUX_BUILD/e2e-$E2E_NAME.png" 2>/dev/null || true
}

# Focuses the given X window and types Escape.
e2e_send_escape() {
  local window=$1
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers Escape
}

# Focuses the given X window, types Escape and waits for the program to end
# (the shell's own wait on its child: no polling), at most the given seconds
# and ten more, after which it is killed. Sets E2E_ESCAPE_MS to the
# milliseconds from the start of the key's sending to the program's end (from
# bash's clock; the sending itself, xdotool's start-up included, counts), and
# E2E_ESCAPE_SEND_MS to the part of them xdotool took; returns the program's
# exit code.
e2e_escape_and_time() {
  local window=$1 seconds=$2
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep $((seconds + 10)) &
  local bound=$! ended rc from sent to
  from=${EPOCHREALTIME//[!0-9]/}
  xdotool key --clearmodifiers Escape
  sent=${EPOCHREALTIME//[!0-9]/}
  wait -n -p ended "$E2E_APP_PID" "$bound"
  rc=$?
  to=${EPOCHREALTIME//[!0-9]/}
  if [ "$ended" = "$bound" ]; then
    kill -9 "$E2E_APP_PID" 2>/dev/null
    e2e_continue_sound
    e2e_app_tail
    e2e_fail "the program did not end within $((seconds + 10))s of Escape"
  fi
  kill "$bound" 2>/dev/null
  wait "$bound" 2>/dev/null
  E2E_ESCAPE_MS=$(((to - from) / 1000))
  E2E_ESCAPE_SEND_MS=$(((sent - from) / 1000))
  return "$rc"
}

# Checks a clock trace of lines "seconds beat device-byte", in time order,
# where either the beat (a device report) or the byte (a frame) may be "-".
# The beat drawn must never go back, the show must reach its end (beat 559 or
# later: the last frame is drawn just before the clock reads 560), and the
# last frame must come within a second of the sound reaching beat 560: the
# first report of the device at the position of beat 560 (the clock runs 8192
# bytes ahead of it), or, if the program ended before the device got there,
# the time the device would need from its last report at the song's byte rate.
e2e_clock_check() {
  awk -v target=$((560 * 60480 - 8192)) -v name="$E2E_NAME" '
    NF < 3 { next }
    $2 != "-" {
      n++
      if (n > 1 && $2 + 0 < beat) { back++; if (beat - $2 > worst) worst = beat - $2 }
      t = $1; beat = $2 + 0
    }
    $3 != "-" {
      td = $1; device = $3 + 0
      if (sound == "" && device >= target) sound = td
    }
    END {
      if (n == 0 || td == "") { print "[" name "] no frames or no device reports in the clock trace"; exit 1 }
      if (sound == "") sound = td + (target - device) / 176400
      printf "[%s] %d frames; last frame at beat %.3f at %.3f s; the sound at beat 560 at %.3f s (%+.3f s); %d steps back (largest %.4f beats)\n", name, n, beat, t, sound, t - sound, back + 0, worst + 0
      exit !(back == 0 && beat >= 559 && t - sound <= 1 && sound - t <= 1)
    }' "$1"
}

# A mark in the program's stderr: its size in bytes so far. The program's
# traces are written unbuffered, so the text between two marks is what it
# wrote between the two moments; a mark may cut a line, so the first and the
# last line between them are left out.
e2e_err_mark() { stat -c %s "$E2E_TMP/app.err"; }
e2e_err_between() { tail -c +$(($1 + 1)) "$E2E_TMP/app.err" | head -c $(($2 - $1)) | sed '1d;$d'; }

# Reads beats drawn, one a line, and checks that they are all one beat and
# that there is at least one (the frame loop went on drawing); prints what
# it saw.
e2e_held_beat() {
  awk '{ n++; if (n == 1 || $1 + 0 < lo) lo = $1 + 0; if (n == 1 || $1 + 0 > hi) hi = $1 + 0 }
    END {
      if (n == 0) { print "no frame drawn"; exit 1 }
      printf "%d readings, beat %.4f to %.4f\n", n, lo, hi
      exit !(lo == hi)
    }'
}

# --- Wine ---------------------------------------------------------------------

# Prepares the shared Wine prefix under the Linux build folder (created once,
# then reused) and takes the lock that keeps Wine tests from running at the
# same time: they would share one wine server and its desktop.
e2e_wine_setup() {
  e2e_need wine wineserver wineboot flock
  export WINEPREFIX=$E2E_LINUX_BUILD/e2e-wineprefix
  export WINEARCH=win32
  export WINEDEBUG=-all
  # No Mono or Gecko installers: the show needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  exec 9>"$E2E_LINUX_BUILD/e2e-wine.lock"
  e2e_log "waiting for the Wine lock"
  flock -w 1400 9 || e2e_fail "the Wine lock was not free within 1400s"
  E2E_WINE_STARTED=1
  # The marker names the settings below; a prefix made with older ones is
  # made again.
  local ready=$WINEPREFIX/.e2e-ready-2
  if [ ! -f "$ready" ]; then
    e2e_log "creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot failed: $(tail -n 3 "$E2E_TMP/wineboot.log")"
    # A virtual desktop of 1280x720 for every program: without a window
    # manager a window created maximized at 0x0 would stay 1x1 on the X server.
    wine_reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
    wine_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x720 /f
    # A crash ends the process instead of opening the debugger's dialog.
    wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # A black desktop, so that only the program's picture is lit.
    wine_reg add 'HKCU\Control Panel\Colors' /v Background /d '0 0 0' /f
    timeout 60 wineserver -w
    touch "$ready"
  fi
}
wine_reg() { timeout 120 wine reg "$@" >>"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wine reg $* failed"; }

# Switches to a prefix of its own without a virtual desktop (created once,
# then reused), after e2e_wine_setup: in a small Xvfb screen the exe's request
# for 1280x720 fails and the show renders at the screen's size, so that its
# frames are quick.
e2e_wine_small_prefix() {
  export WINEPREFIX=$E2E_LINUX_BUILD/e2e-wineprefix-small
  if [ ! -f "$WINEPREFIX/.e2e-ready" ]; then
    e2e_log "creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || e2e_fail "wineboot failed: $(tail -n 3 "$E2E_TMP/wineboot.log")"
    wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    timeout 60 wineserver -w
    touch "$WINEPREFIX/.e2e-ready"
  fi
}

# Sets E2E_EXE to the Windows build's demo.exe (skips the test without one).
e2e_wine_exe() {
  E2E_EXE=$E2E_WIN32_BUILD/demo.exe
  [ -n "$E2E_WIN32_BUILD" ] && [ -f "$E2E_EXE" ] || e2e_skip "no Windows build at ${E2E_WIN32_BUILD:-(none)}/demo.exe"
}

# The X window of Wine's virtual desktop.
e2e_wine_desktop_window() { xdotool search --name 'Wine desktop' 2>/dev/null | head -n 1; }
# The exe's own window where no virtual desktop holds it (the small prefix):
# it has no title, and Wine names its X class after the program.
e2e_wine_exe_window() { xdotool search --onlyvisible --class '^demo\.exe$' 2>/dev/null | head -n 1; }

# --- Linux player -------------------------------------------------------------

# Sets E2E_EXE to the Linux player.
e2e_linux_player() {
  E2E_EXE=$E2E_LINUX_BUILD/demo
  [ -x "$E2E_EXE" ] || e2e_fail "no Linux player at $E2E_EXE"
}

# The X window of the Linux player (its title is "demo").
e2e_player_window() { xdotool search --name '^demo( .*)?$' 2>/dev/null | head -n 1; }
