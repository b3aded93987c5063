#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test program on a fresh X server (Xvfb, 1280 x 1000) under a real window manager
# (openbox), so that window frames and places are as on a desktop. Exits 77 (ctest: skipped) only
# when Xvfb cannot start; every other failure is the test's.
set -u
if ! command -v xvfb-run >/dev/null 2>&1 || ! xvfb-run -a true >/dev/null 2>&1; then
  echo "Xvfb cannot start here: skipped"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1000x24" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Until the window manager owns the screen.
  i=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $wm 2>/dev/null; then
      echo "openbox did not start"; kill $wm 2>/dev/null; exit 1
    fi
    sleep 0.1
  done
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  wait $wm 2>/dev/null
  exit $rc
' sh "$@"
