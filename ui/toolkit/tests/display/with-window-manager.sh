#!/bin/sh
# Runs a test program on a fresh virtual X display with a window manager (focus and activation
# need one). Fails, never skips, when the virtual display or the window manager is missing.
# The screen is 1280x1024 unless DRAVO_XVFB_SCREEN names another (such as 1024x768x24).
# The X server picks a free display number itself (-displayfd), so any number of these can start
# at the same time.
#   with-window-manager.sh <program> [arguments...]
set -u
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-window-manager.sh: $tool is missing (scripts/install-deps installs xvfb and openbox)" >&2
    exit 1
  fi
done
# Listing the test cases (test discovery, which runs one program after the other before the
# suite starts) shows no window: no display is started for it.
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done
# A private runtime directory keeps Qt quiet about a missing one.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/dravo-display-XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
# The server writes its display number to the file once it accepts clients (at most 20 s).
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${DRAVO_XVFB_SCREEN:-1280x1024x24}" 3>"$runtime/display" \
  >"$runtime/xvfb.log" 2>&1 &
xvfb=$!
tries=0
while ! grep -q '^[0-9][0-9]*$' "$runtime/display" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 400 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-window-manager.sh: Xvfb did not start:" >&2
    cat "$runtime/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    rm -rf "$runtime"
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(cat "$runtime/display")"
unset XAUTHORITY
# Windows mapped before the window manager manages the screen never get activated: wait
# (at most 10 s) until openbox has started and runs its start-up command.
ready="$runtime/wm-ready"
openbox --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
tries=0
while [ ! -e "$ready" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "with-window-manager.sh: openbox did not start" >&2
    kill "$xvfb" 2>/dev/null
    rm -rf "$runtime"
    exit 1
  fi
  sleep 0.05
done
# Under AddressSanitizer: libxkbcommon-x11 hands strndup a length-bounded buffer without a
# terminating NUL, which strict string checks report although the read stays in bounds.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
# No session bus on the virtual display: Qt's accessibility bridge would try one (and the
# D-Bus library keeps a buffer that leak checks report).
export DBUS_SESSION_BUS_ADDRESS=disabled:
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$runtime"
exit "$status"
