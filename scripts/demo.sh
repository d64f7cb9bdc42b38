#!/usr/bin/env bash
# The main job on a sample installation into an embedded SQLite target.
set -euo pipefail
BUILD=$1; shift
exec "$BUILD/cvsqlbuilder" --help
