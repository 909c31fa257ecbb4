#!/usr/bin/env bash
# Runs one command inside an X server of its own (Xvfb) with openbox as window manager, so that
# window tests running side by side never share focus, input or the clipboard.
# QV_X11_NO_WM=1 leaves the window manager out; QV_X11_SCREEN sets the screen (default 1280x1024x24).
set -u
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;   # test discovery needs no display
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-x11.XXXXXX")
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 "${QV_X11_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
x_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$x_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.025
done
[ -s "$work/display" ] || { echo "x11-run: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
if [ -z "${QV_X11_NO_WM:-}" ]; then
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # A window mapped before the manager owns the screen would be left unmanaged.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.025
  done
fi
"$@"
rc=$?
exit $rc
