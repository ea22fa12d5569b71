#!/bin/bash
# Closing the Linux player's window (the WM_DELETE_WINDOW request a window
# manager sends when the user closes it) ends the player with code 0.
# Xvfb runs no window manager, so a small Xlib program sends the request.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_need cc
cat >"$E2E_TMP/close.c" <<'C'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
/* Sends WM_DELETE_WINDOW to the window whose id is argv[1]. */
int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (argc != 2 || !display) return 1;
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
C
cc -o "$E2E_TMP/close" "$E2E_TMP/close.c" -lX11 2>"$E2E_TMP/cc.err" || e2e_skip "cannot build the Xlib helper: $(head -n 1 "$E2E_TMP/cc.err")"

e2e_start_xvfb 1280x720
e2e_no_audio_server
e2e_start_app "$E2E_EXE" --stats
e2e_wait_for_window 600 e2e_player_window
e2e_wait_for_picture 600 "$E2E_TMP/first.png"
"$E2E_TMP/close" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_app_exit_code 120
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after the window was closed"; }
grep -q 'ended by window closed' "$E2E_TMP/app.err" || { e2e_app_tail; e2e_fail "the run did not end by the close request"; }
e2e_log "PASS: closing the window ends the player with code 0"
