#!/usr/bin/env bash
# Runs a command on a private virtual X display (Xvfb), so tests can create and list real X11
# windows without a desktop. The display is chosen free (-a) and removed when the command ends.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-test: xvfb-run is not installed" >&2
  exit 1
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$@"
