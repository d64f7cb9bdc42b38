#!/usr/bin/env bash
# Genuine-file copy benchmark. The largest table of the genuine Access files beside the project is
# grown to CV_BENCH_GENUINE_ROWS rows (default 40,000) by cvbench-mdb-grow, which repeats the
# table's own data pages in a copy of the file. Then:
# - in one process, the read path alone: cvbench-mdb-read reads every value of that table through
#   our Recordset against libmdb's own row walk over the same table;
# - whole processes: the table copied into a fresh embedded target by cvbench-mdb (catalogue,
#   CREATE TABLE, every row through the copy), against mdb-export writing SQL inserts into sqlite3
#   inside one transaction (with mdb-schema creating the table), repeated; medians are printed;
# - the floor beneath both: what a process costs to start and end here (cvbench-mdb-floor without
#   arguments), and the same rows inserted by SQLite with nothing else done (cvbench-mdb-floor), so
#   that the best ratio any copy through SQLite could reach on this machine is printed beside ours.
set -euo pipefail
BUILD=$1
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REALMDB=${CV_REALMDB_DIR:-$ROOT/../shared/realmdb}
REPEATS=${CV_BENCH_REPEATS:-15}
if [ ! -d "$REALMDB" ]; then
  echo "bench-mdb: no genuine Access files at $REALMDB; skipped" >&2
  exit 0
fi
for tool in mdb-export mdb-schema mdb-tables mdb-count sqlite3; do
  command -v "$tool" >/dev/null || { echo "bench-mdb: $tool is missing (package mdbtools / sqlite3)" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The largest table by rows among the files the library reads cleanly.
best_rows=-1 best_file="" best_table=""
while IFS= read -r -d '' file; do
  while IFS= read -r table; do
    [ -n "$table" ] || continue
    rows=$(mdb-count "$file" "$table" 2>/dev/null || echo -1)
    if [ "$rows" -gt "$best_rows" ]; then best_rows=$rows best_file=$file best_table=$table; fi
  done < <(mdb-tables -1 "$file" 2>/dev/null)
done < <(find "$REALMDB" -name '*.mdb' -print0)
GROWN_ROWS=${CV_BENCH_GENUINE_ROWS:-40000}
if grown=$("$BUILD/cvbench-mdb-grow" --source "$best_file" --table "$best_table" --rows "$GROWN_ROWS" --out "$WORK/grown.mdb"); then
  echo "genuine table: $best_table of ${best_file#"$REALMDB"/} ($best_rows rows), its data pages repeated to $grown rows"
  best_file=$WORK/grown.mdb best_rows=$grown
else
  echo "genuine table: $best_table of ${best_file#"$REALMDB"/} ($best_rows rows), as it is"
fi
"$BUILD/cvbench-mdb-read" --source "$best_file" --table "$best_table" --repeats "${CV_BENCH_READ_REPEATS:-20}"
echo "whole processes, $REPEATS runs each:"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for i in $(seq "$REPEATS"); do
  start=$(now_ns)
  "$BUILD/cvbench-mdb-floor" 2>/dev/null || true
  echo $(( $(now_ns) - start )) >>"$WORK/start.ns"

  start=$(now_ns)
  "$BUILD/cvbench-mdb" --source "$best_file" --table "$best_table" --target "$WORK/ours$i.db" >/dev/null
  echo $(( $(now_ns) - start )) >>"$WORK/ours.ns"

  start=$(now_ns)
  { echo "BEGIN;"; mdb-schema -T "$best_table" "$best_file" sqlite; mdb-export -I sqlite "$best_file" "$best_table"
    echo "COMMIT;"; } | sqlite3 "$WORK/theirs$i.db"
  echo $(( $(now_ns) - start )) >>"$WORK/theirs.ns"
done

ours_rows=$(sqlite3 "$WORK/ours1.db" "SELECT COUNT(*) FROM \"$best_table\"")
theirs_rows=$(sqlite3 "$WORK/theirs1.db" "SELECT COUNT(*) FROM \"$best_table\"")
ours_ms=$(median <"$WORK/ours.ns" | awk '{ printf "%.1f", $1 / 1e6 }')
theirs_ms=$(median <"$WORK/theirs.ns" | awk '{ printf "%.1f", $1 / 1e6 }')
echo "ours:     $ours_rows rows in $ours_ms ms (median)"
echo "pipeline: $theirs_rows rows in $theirs_ms ms (median, mdb-export | sqlite3)"
awk -v o="$ours_ms" -v t="$theirs_ms" 'BEGIN { printf "ours / pipeline time: %.2f, %.1fx as fast (goal: at least 2.5x)\n", o / t, t / o }'

# The floor: starting a process, and SQLite's own insert of the rows (run after the timings above,
# so as not to disturb them).
start_ms=$(median <"$WORK/start.ns" | awk '{ printf "%.1f", $1 / 1e6 }')
floor=$("$BUILD/cvbench-mdb-floor" --source "$best_file" --table "$best_table" --target "$WORK/floor.db" \
  --repeats "$REPEATS")
echo "$floor"
insert_ms=$(echo "$floor" | awk '/rows to a statement/ { for (i = 1; i <= NF; ++i) if ($i == "ms") print $(i - 1) }' | tail -1)
awk -v s="$start_ms" -v i="$insert_ms" -v t="$theirs_ms" 'BEGIN {
  printf "floor:    a process starting and ending %.1f ms + SQLite alone %.1f ms = %.1f ms; pipeline / floor: %.1fx\n", s, i, s + i, t / (s + i) }'
