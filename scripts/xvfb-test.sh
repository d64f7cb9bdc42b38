#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb), so tests can create and list real X11
# windows without a desktop. The display is chosen free (-a) and removed when the command ends.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-test: xvfb-run is not installed" >&2
  exit 1
fi
# CV_XVFB_SCREEN sets the screen (WIDTHxHEIGHTxDEPTH), e.g. larger for a run at QT_SCALE_FACTOR=2.
exec xvfb-run -a -s "-screen 0 ${CV_XVFB_SCREEN:-1280x1024x24} -dpi 96" "$@"
