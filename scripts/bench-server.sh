#!/usr/bin/env bash
# Server-path benchmark: the NEWMAIN copy of a CV_BENCH_ROWS-row sample (default 1,000,000) into a
# private PostgreSQL server through our odbc engine, against psql's \copy of the same rows from a
# CSV (the server's own bulk path) and against today's row-by-row autocommit inserts
# (CV_BENCH_ROW_BY_ROW rows, default 20,000), on a server with its default durability. The server
# lives in a temporary folder, listens on a free loopback port only, and is stopped and removed at
# the end.
set -euo pipefail
BUILD=$1; shift
ROWS=${CV_BENCH_ROWS:-1000000}
SINGLE=${CV_BENCH_ROW_BY_ROW:-20000}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ] || [ ! -x "$BUILD/cvbench" ]; then
  echo "bench-server: needs PostgreSQL (postgresql) and cvbench" >&2
  exit 1
fi
WORK=$(mktemp -d)
PASSWORD=582916
as_owner() { if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
stop() {
  as_owner "$PGBIN/pg_ctl" stop -s -D "$WORK/pg/data" -m immediate >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap stop EXIT
mkdir -p "$WORK/pg"
echo "$PASSWORD" >"$WORK/pg/pw"
if [ "$(id -u)" -eq 0 ]; then chmod 0711 "$WORK"; chown -R nobody "$WORK/pg"; fi
as_owner "$PGBIN/initdb" -D "$WORK/pg/data" -U cvSuper --pwfile="$WORK/pg/pw" -A scram-sha-256 -E UTF8 --locale=C --no-sync >/dev/null
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# The server keeps its default durability, as a production server does: every commit waits for its
# log to reach the disk, which is what makes one statement a row in autocommit slow on a real
# server. CV_BENCH_PG_FSYNC=off runs it without (fsync, synchronous_commit and full-page writes off).
DURABILITY=""
[ "${CV_BENCH_PG_FSYNC:-on}" = off ] && DURABILITY="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
echo "server path: the server's fsync is ${CV_BENCH_PG_FSYNC:-on}" >&2
as_owner "$PGBIN/pg_ctl" start -s -w -D "$WORK/pg/data" -l "$WORK/pg/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $PORT -c unix_socket_directories= $DURABILITY" >/dev/null
PSQL=(env PGPASSWORD=$PASSWORD "$PGBIN/psql" -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PORT" -U cvSuper)
"${PSQL[@]}" -d postgres -c "CREATE DATABASE bench"

"$BUILD/cvsqlbuilder" sample-dataset "$WORK/sample" --rows "$ROWS" 2>/dev/null
SOURCE=$(find "$WORK/sample" -iname taldb.mdb | head -n 1)
echo "server path: $ROWS rows into PostgreSQL on 127.0.0.1:$PORT" >&2
OUT=$(CV_BENCH_SOURCE_PASSWORD=$PASSWORD CV_BENCH_TARGET_PASSWORD=$PASSWORD "$BUILD/cvbench" --source "$SOURCE" \
  --login "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$PORT;Database=bench" \
  --row-by-row-rows "$SINGLE" 2>"$WORK/cvbench.err") || { tail -n 20 "$WORK/cvbench.err" >&2; exit 1; }
echo "$OUT" | grep -v '^copy seconds:'
COPY_SECONDS=$(echo "$OUT" | sed -n 's/^copy seconds: //p')

# The server's own bulk path on the very rows the copy wrote.
LINES=$("${PSQL[@]}" -d bench -c "SELECT count(*) FROM \"NEWMAIN\"")
"${PSQL[@]}" -d bench -c "\\copy \"NEWMAIN\" TO '$WORK/newmain.csv' WITH (FORMAT csv)"
"${PSQL[@]}" -d bench -c "TRUNCATE \"NEWMAIN\""
START=$(date +%s.%N)
"${PSQL[@]}" -d bench -c "\\copy \"NEWMAIN\" FROM '$WORK/newmain.csv' WITH (FORMAT csv)"
END=$(date +%s.%N)
python3 - "$START" "$END" "$LINES" "$COPY_SECONDS" <<'PY'
import sys
start, end, rows, ours = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
bulk = end - start
print(f"\\copy:        {rows} rows in {bulk:.2f} s, {rows / bulk:.0f} rows/s")
print(f"copy / \\copy: {ours / bulk:.1f}x the time (goal: at most 3x)")
PY
