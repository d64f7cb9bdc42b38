#!/usr/bin/env bash
# Copy benchmark: a full transfer of a NEWMAIN of CV_BENCH_ROWS rows (default 1,000,000) into the
# embedded target, against a plain prepared-insert loop, the two in turn CV_BENCH_PAIRS times
# (default 5) into fresh targets; prints each pair's ratio and their median. See docs/benchmarks.md.
set -euo pipefail
BUILD=$1; shift
ROWS=${CV_BENCH_ROWS:-1000000}
PAIRS=${CV_BENCH_PAIRS:-5}
if [ ! -x "$BUILD/cvbench" ]; then
  echo "bench: cvbench was not built (is libbenchmark-dev installed?)" >&2
  exit 1
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

if "$BUILD/cvsqlbuilder" --help 2>/dev/null | grep -q "sample-dataset"; then
  # The sample installation's main database, written by the product's own generator.
  "$BUILD/cvsqlbuilder" sample-dataset "$WORK/sample" --rows "$ROWS" 2>/dev/null
  SOURCE=$(find "$WORK/sample" -iname taldb.mdb | head -n 1)
  # The sample's main database carries the data set password; cvbench reads it from the environment.
  export CV_BENCH_SOURCE_PASSWORD=${CV_BENCH_SOURCE_PASSWORD:-582916}
  "$BUILD/cvbench" --source "$SOURCE" --pairs "$PAIRS" "$@"
else
  # No generator in this build: cvbench writes its own NEWMAIN.
  "$BUILD/cvbench" --rows "$ROWS" --pairs "$PAIRS" "$@"
fi
