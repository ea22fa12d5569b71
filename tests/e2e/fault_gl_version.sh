#!/bin/bash
# A GL context without OpenGL 4.1 and the compatibility features (glRecti,
# GL_CLAMP) is refused with one line on stderr and a non-zero exit code, by
# the Linux player under Xvfb and by demotool on EGL. Mesa is told to hand out
# an older or a core-only (forward-compatible) context with
# MESA_GL_VERSION_OVERRIDE; a compatibility 4.5 context still works.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
tool=$E2E_LINUX_BUILD/demotool
[ -x "$tool" ] || e2e_fail "no demotool at $tool"

# Runs "$@" with the override $1; checks a non-zero exit and one line on
# stderr that names the missing capability ($2, a grep pattern).
expect_refusal() {
  local override=$1 pattern=$2
  shift 2
  MESA_GL_VERSION_OVERRIDE=$override timeout 600 "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  local rc=$?
  local lines
  lines=$(wc -l <"$E2E_TMP/err")
  e2e_log "$override: $(basename "$1") exit $rc: $(cat "$E2E_TMP/err")"
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] || e2e_fail "$(basename "$1") under $override: exit code $rc"
  [ "$lines" -eq 1 ] || e2e_fail "$(basename "$1") under $override: $lines lines on stderr, not one"
  grep -q "$pattern" "$E2E_TMP/err" || e2e_fail "$(basename "$1") under $override: the message does not say '$pattern'"
}

# demotool on EGL surfaceless.
expect_refusal 3.3 'OpenGL 4.1' "$tool" glsl '1.0'
expect_refusal 4.0COMPAT 'OpenGL 4.1' "$tool" glsl '1.0'
expect_refusal 4.5FC 'compatibility profile' "$tool" glsl '1.0'
value=$(MESA_GL_VERSION_OVERRIDE=4.5COMPAT timeout 120 "$tool" glsl '2.5') || e2e_fail "demotool refused a 4.5 compatibility context"
[ "$value" = 2.5 ] || e2e_fail "demotool under 4.5COMPAT printed '$value', not 2.5"

# The Linux player renders the song first, then opens the display and refuses.
e2e_start_xvfb 1280x720
e2e_no_audio_server
expect_refusal 3.3 'OpenGL 4.1' "$E2E_EXE"
expect_refusal 4.5FC 'compatibility profile' "$E2E_EXE"
e2e_log "PASS: contexts without 4.1 compatibility are refused with one line and a non-zero code"
