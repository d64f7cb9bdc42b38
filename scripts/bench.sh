#!/usr/bin/env bash
# Benchmarks; see docs/benchmarks.md for what they measure.
set -euo pipefail
BUILD=$1; shift
if [ -x "$BUILD/cvbench" ]; then exec "$BUILD/cvbench" "$@"; fi
echo "no benchmarks built yet" >&2
