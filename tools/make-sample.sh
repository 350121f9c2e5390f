#!/usr/bin/env bash
# Rebuilds sample/db2.mdb (an SQLite database, despite its name) from sample/db2.sql.
# Needs the sqlite3 command (Debian: apt-get install sqlite3). Commit both files together.
set -euo pipefail
cd "$(dirname "$0")/.."

sql=sample/db2.sql
out=sample/db2.mdb
command -v sqlite3 >/dev/null || { echo "make-sample.sh: error: sqlite3 not found (apt-get install sqlite3)" >&2; exit 1; }

# Build beside the target and move into place, so a failed run never leaves half a file.
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
rm -f "$tmp"
sqlite3 -bail "$tmp" < "$sql"
# A rollback-journal file in one piece: no -wal/-shm companions to ship.
[ "$(sqlite3 "$tmp" 'PRAGMA journal_mode;')" = delete ]
[ "$(sqlite3 "$tmp" 'PRAGMA integrity_check;')" = ok ]
chmod 644 "$tmp"
mv -f "$tmp" "$out"
trap - EXIT
echo "make-sample.sh: wrote $out ($(sqlite3 "$out" 'SELECT count(*) FROM "1";') rows in table \"1\")"
