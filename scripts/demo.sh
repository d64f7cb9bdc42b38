#!/usr/bin/env bash
# Builds a sample installation into an embedded SQLite target and summarises the result.
# Usage: scripts/demo.sh BUILD_DIR [SCRATCH_DIR]
set -euo pipefail
BUILD=$1
SCRATCH=${2:-$(mktemp -d "${TMPDIR:-/tmp}/cvsqlbuilder-demo.XXXXXX")}
CLI="$BUILD/cvsqlbuilder"
mkdir -p "$SCRATCH"

# The scratch folder serves as drive C: and holds everything the run writes.
export CV_DRIVE_C="$SCRATCH/c"
export XDG_DATA_HOME="$SCRATCH/xdg"
export CV_SETTINGS_FILE="$SCRATCH/settings.ini"
unset MANDISK MANNUM DISPLAY

TARGET="$SCRATCH/corvana.db"
echo "== sample installation in $CV_DRIVE_C"
"$CLI" sample-dataset "$CV_DRIVE_C" 2>/dev/null

echo "== Build Database into $TARGET"
status=0
"$CLI" build --login "Provider=SQLite;Data Source=$TARGET" \
  --history "$SCRATCH/history.tsv" --box-log "$SCRATCH/boxes.jsonl" --sql-log "$SCRATCH/sql.log" \
  --rejects "$SCRATCH/rejects.tsv" >"$SCRATCH/summary.txt" 2>"$SCRATCH/progress.txt" </dev/null || status=$?

echo
echo "== summary (exit status $status)"
awk -F'\t' 'NR > 1 && $4 == "Table Created" { n++ } END { printf "tables created: %d\n", n }' "$SCRATCH/history.tsv"
echo "rows per table (the build's own summary):"
sed 's/^/  /' "$SCRATCH/summary.txt"
echo "rows refused by the target: $(($(wc -l <"$SCRATCH/rejects.tsv") - 1)) (listed in $SCRATCH/rejects.tsv), by reason:"
awk -F'\t' 'NR > 1 { print $7 }' "$SCRATCH/rejects.tsv" | sort | uniq -c | sort -rn | sed 's/^/  /' || true
echo "transfer confirmations: $(grep -o '"text":"Press Ok to do transfer of [A-Z]*' "$SCRATCH/boxes.jsonl" | sed 's/.*of //' | tr '\n' ' ')"
echo "DBSOURCE stamped: $(sqlite3 "$TARGET" "SELECT 'NEWMAIN=' || group_concat(DISTINCT DBSOURCE) FROM [NEWMAIN]; SELECT 'NEWMAIN-ARCH=' || group_concat(DISTINCT DBSOURCE) FROM [NEWMAIN-ARCH]; SELECT 'NEWMAIN-SCAN=' || group_concat(DISTINCT DBSOURCE) FROM [NEWMAIN-SCAN];" | tr '\n' ' ')"
echo "tables in the result: $(sqlite3 "$TARGET" "SELECT group_concat(name, ' ') FROM sqlite_master WHERE type='table' AND name NOT LIKE '\_\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite%'")"
echo
echo "result:   $TARGET"
echo "history:  $SCRATCH/history.tsv   rejects: $SCRATCH/rejects.tsv   boxes: $SCRATCH/boxes.jsonl   SQL: $SCRATCH/sql.log   progress: $SCRATCH/progress.txt"
exit "$status"
