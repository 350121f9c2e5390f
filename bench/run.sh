#!/usr/bin/env bash
# Runs every benchmark against its baseline and prints one Markdown table.
# Builds nothing: configure with -DROADFINDER_BENCH=ON, build target roadfinder_bench_all first.
#
#   bench/run.sh BUILD_DIR [BIG_MDB]
#
# BIG_MDB (the argument, or the variable) is a large Access file whose table "1" starts with the
# sample's six roads, e.g. the 200,000-row one; without it the two Access rows are skipped.
# Environment: ROUNDS (default 25) hyperfine rounds per pair, RUNS (default 2) runs per command
# and round, MEM_RUNS (default 5) runs under /usr/bin/time per command, IDLE_SECONDS (default
# 10) the idle window's time.
# Progress goes to stderr, the table to stdout.
set -euo pipefail

SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: bench/run.sh BUILD_DIR [BIG_MDB]}" && pwd)
ROUNDS=${ROUNDS:-25}
RUNS=${RUNS:-2}
MEM_RUNS=${MEM_RUNS:-5}
BIG_MDB=${2:-${BIG_MDB:-}}
if [[ -n $BIG_MDB && ! -f $BIG_MDB ]]; then
    echo "run.sh: $BIG_MDB does not exist" >&2
    exit 1
fi
SMALL_MDB=$SRC/tests/data/access/db2-access2000.mdb

CLI=$BUILD/cli/roadfinder-cli
WINDOW=$BUILD/app/roadfinder
CORE=$BUILD/bench/bench_core
BASE_SQL=$BUILD/bench/bench_baseline_sql
BASE_SQL_GUI=$BUILD/bench/bench_baseline_sql_gui
BASE_WINDOW=$BUILD/bench/bench_baseline_window
for program in "$CLI" "$WINDOW" "$CORE" "$BUILD/bench/bench_refresh" "$BASE_SQL" "$BASE_SQL_GUI" "$BASE_WINDOW" "$BUILD/libexec/roadfinder/roadfinder-mdb-reader"; do
    [[ -x $program ]] || { echo "run.sh: $program is not built (target roadfinder_bench_all)" >&2; exit 1; }
done
for tool in hyperfine sqlite3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done

WORK=$(mktemp -d)
PG_DIR=/tmp/roadfinder-bench-pg-$$  # short: a Unix socket's path is limited to 107 bytes
cleanup() {
    "$SRC/tests/pg_server.sh" stop "$PG_DIR" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT
# The same settings for ours and the baselines: no display but a 1920 x 1080 screen (the
# offscreen default, 800 x 800, is smaller than the window, which then starts in scroll bars),
# and the window ends once shown.
echo '{"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1}]}' \
    > "$WORK/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$WORK/screen.json" ROADFINDER_QUIT_AFTER_SHOW=1 XDG_RUNTIME_DIR=$WORK
export LC_ALL=C.UTF-8

ROWS=()  # the table's lines, printed at the end

# row MEASURE OURS BASELINE RATIO TARGET MET
row() { ROWS+=("| $1 | $2 | $3 | $4 | $5 | $6 |"); }

# The six-row sample and its 1,000,000-row twin: the same first six rows, then filler roads.
make_sqlite_fixtures() {
    echo "making the SQLite fixtures in $WORK" >&2
    sqlite3 "$WORK/six.db" < "$SRC/sample/db2.sql"
    sqlite3 "$WORK/big.db" < "$SRC/sample/db2.sql"
    sqlite3 "$WORK/big.db" "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
        INSERT INTO \"1\" SELECT i, '道路' || i, i % 9, i % 5, 10 + i % 50, 10 + i % 70 FROM n;"
    local count
    count=$(sqlite3 "$WORK/big.db" 'SELECT count(*) FROM "1";')
    [[ $count == 1000000 ]] || { echo "run.sh: big.db has $count rows" >&2; exit 1; }
}

# The core, per criterion: Google Benchmark's median of 10 repetitions. Judged on wall time; the
# CPU time beside it shows how much of that other processes took.
bench_core() {
    echo "core: Google Benchmark" >&2
    local csv
    csv=$("$CORE" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
                  --benchmark_format=csv 2>/dev/null) || true
    local criterion label ns cpu
    for criterion in length traffic time; do
        case $criterion in
            length) label="core: complete query, 最佳路徑長度" ;;
            traffic) label="core: complete query, 考慮車流量之最短路徑" ;;
            time) label="core: complete query, 依時性虛擬最短路徑" ;;
        esac
        ns= cpu=
        read -r ns cpu < <(awk -F, -v name="\"BM_CompleteQuery/${criterion}_median\"" \
                              '$1 == name && $5 == "ns" { print $3, $4 }' <<<"$csv") || true
        [[ -n ${ns:-} ]] || { row "$label" "failed" "—" "—" "< 2 µs" "no"; continue; }
        row "$label" "$(awk -v t="$ns" -v c="$cpu" 'BEGIN { printf "%.2f µs (CPU %.2f µs)", t / 1000, c / 1000 }')" \
            "—" "—" "< 2 µs" \
            "$(awk -v t="$ns" 'BEGIN { print (t < 2000 ? "yes" : "no") }')"
    done
}

# The window's start against the floor of any window that shows Chinese (an empty window with one
# label of Chinese text: fontconfig, FreeType, a CJK font), and that floor against an empty window.
bench_window_start() {
    time_row "window, start to first show (offscreen) vs empty window with Chinese text" \
        "'$WINDOW' --db '$WORK/six.db'" "'$BASE_WINDOW' --chinese" 1.25
    memory_row "window, peak memory vs empty window with Chinese text" 1.2 --chinese "$WINDOW" --db "$WORK/six.db"
    time_row "(why) empty window with one label of Chinese text vs empty window" \
        "'$BASE_WINDOW' --chinese" "'$BASE_WINDOW'" -
    memory_row "(why) the same, peak memory" - "" "$BASE_WINDOW" --chinese
}

# The sample moved to a throwaway local server (Unix socket), against the same rows in a file.
bench_server() {
    local label="CLI \`route\`, local PostgreSQL server vs SQLite file" uri
    if ! uri=$("$SRC/tests/pg_server.sh" start "$PG_DIR" 2>"$WORK/pg.err"); then
        row "$label" "skipped ($(tail -n 1 "$WORK/pg.err"))" "—" "—" "≤ 1.5" "—"
        return
    fi
    "$CLI" --db "$WORK/six.db" convert "$uri" >&2
    time_row "$label" "'$CLI' --db '$uri' $1" "'$CLI' --db '$WORK/six.db' $1" 1.5
    "$SRC/tests/pg_server.sh" stop "$PG_DIR"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# time_pair OURS BASELINE: median seconds of each, as "ours baseline". Each round runs both back
# to back (alternating which goes first) and the medians of the rounds' medians are compared.
# Many short rounds keep the two commands close in time: the machine's slow spells, seconds long,
# then fall on both alike rather than on one command's block of runs (with 5 rounds of 10 runs the
# same build's window ratio ranged 1.19-1.67 in eight tries, with 25 rounds of 2 runs 1.09-1.21).
time_pair() {
    local ours=$1 base=$2 round csv
    local ours_times=() base_times=()
    for ((round = 0; round < ROUNDS; round++)); do
        csv=$WORK/round.csv
        local first=$ours second=$base
        ((round % 2)) && { first=$base; second=$ours; }
        hyperfine -N --style none --warmup 1 --runs "$RUNS" --export-csv "$csv" "$first" "$second" >/dev/null 2>&1 ||
            { echo failed; return; }
        ours_times+=("$(awk -F, -v c="$ours" 'NR > 1 && $1 == c { print $4 }' "$csv")")
        base_times+=("$(awk -F, -v c="$base" 'NR > 1 && $1 == c { print $4 }' "$csv")")
    done
    echo "$(printf '%s\n' "${ours_times[@]}" | median) $(printf '%s\n' "${base_times[@]}" | median)"
}

# time_row MEASURE OURS BASELINE LIMIT: a row comparing two commands' wall times. LIMIT "-":
# a row that explains another, with no target of its own.
time_row() {
    echo "timing: $1" >&2
    local result
    result=$(time_pair "$2" "$3")
    if [[ $result == failed ]]; then
        row "$1" "failed" "—" "—" "≤ $4" "no"
        return
    fi
    ROWS+=("$(awk -v m="$1" -v lim="$4" -v pair="$result" 'BEGIN {
        split(pair, t, " "); r = t[1] / t[2]
        target = lim == "-" ? "—" : "≤ " lim
        met = lim == "-" ? "—" : (r <= lim ? "yes" : "no")
        printf "| %s | %.1f ms | %.1f ms | %.2f | %s | %s |", m, t[1] * 1000, t[2] * 1000, r, target, met
    }')")
}

# Peak resident memory in kB, median of MEM_RUNS runs.
peak_kb() {
    local i kb=()
    for ((i = 0; i < MEM_RUNS; i++)); do
        /usr/bin/time -f %M -o "$WORK/mem" "$@" >/dev/null 2>&1 || { echo failed; return; }
        kb+=("$(tail -n 1 "$WORK/mem")")
    done
    printf '%s\n' "${kb[@]}" | median
}

# memory_row MEASURE LIMIT BASELINE_FLAGS OURS...: peak memory of OURS against the empty window
# run with BASELINE_FLAGS ("" or --chinese).
memory_row() {
    echo "memory: $1" >&2
    local ours base
    ours=$(peak_kb "${@:4}")
    # shellcheck disable=SC2086 # the flags are words
    base=$(peak_kb "$BASE_WINDOW" $3)
    [[ $ours == failed || $base == failed ]] && { row "$1" "failed" "—" "—" "≤ $2" "no"; return; }
    ROWS+=("$(awk -v m="$1" -v lim="$2" -v o="$ours" -v b="$base" 'BEGIN {
        r = o / b
        target = lim == "-" ? "—" : "≤ " lim
        met = lim == "-" ? "—" : (r <= lim ? "yes" : "no")
        printf "| %s | %.1f MB | %.1f MB | %.2f | %s | %s |", m, o / 1024, b / 1024, r, target, met
    }')")
}

# The command line for scripts: 100,000 queries through one `batch` against one `route` process,
# and `route --json` against `route`. hyperfine runs without a shell, so batch's input comes
# through a shell script (about 1 ms, against a budget of 20 route starts).
bench_batch() {
    local queries=$WORK/queries.tsv
    awk 'BEGIN {
        split("中山路 中正路 民生路 民權路 忠孝路 仁愛路", road, " "); srand(12)
        for (i = 0; i < 100000; i++)
            printf "%s\t%s\t%d\n", road[int(rand() * 6) + 1], road[int(rand() * 6) + 1], int(rand() * 3) + 1
    }' > "$queries"
    printf 'exec "%s" --db "%s" batch < "%s" > /dev/null\n' "$CLI" "$WORK/six.db" "$queries" > "$WORK/batch.sh"
    local route="route 中山路 仁愛路"
    time_row "CLI \`batch\`, 100,000 queries vs one \`route\`" \
        "sh '$WORK/batch.sh'" "'$CLI' --db '$WORK/six.db' $route" 20
    time_row "CLI \`route --json\` vs \`route\`" \
        "'$CLI' --db '$WORK/six.db' $route --json" "'$CLI' --db '$WORK/six.db' $route" 1.05
}

# CPU seconds (user + system) of a command, median of MEM_RUNS runs.
cpu_seconds() {
    local i cpu=()
    for ((i = 0; i < MEM_RUNS; i++)); do
        /usr/bin/time -f '%U %S' -o "$WORK/cpu" "$@" >/dev/null 2>&1 || true
        cpu+=("$(tail -n 1 "$WORK/cpu" | awk '{ print $1 + $2 }')")
    done
    printf '%s\n' "${cpu[@]}" | median
}

# The grid polls the file for other programs' changes while the window sits idle. Its cost:
# the CPU of a window left open IDLE_SECONDS on the 1,000,000-row file, less that of the same
# window quitting once shown, as a share of one core.
bench_grid_idle() {
    local idle=${IDLE_SECONDS:-10}
    echo "grid: idle polling for ${idle} s" >&2
    local shown open
    shown=$(cpu_seconds "$WINDOW" --db "$WORK/big.db")
    open=$(cpu_seconds env -u ROADFINDER_QUIT_AFTER_SHOW timeout -s TERM "$idle" "$WINDOW" --db "$WORK/big.db")
    ROWS+=("$(awk -v s="$shown" -v o="$open" -v t="$idle" 'BEGIN {
        share = (o - s) / t * 100
        printf "| grid: idle window polling for changes, CPU share of one core over %d s | %.2f %% (%.0f ms) | — | — | < 1 %% | %s |",
            t, share, (o - s) * 1000, (share < 1 ? "yes" : "no")
    }')")
}

# The grid's refresh after another program's change (the design's six rows shown): with all
# 1,000,000 rows of the big file loaded (scrolled through) against only its first page loaded, and
# (why) the big file's first page against the six-row file. Medians of many refreshes in one process.
bench_grid_refresh() {
    echo "grid: refresh with 1,000,000 rows loaded" >&2
    local all first six
    all=$("$BUILD/bench/bench_refresh" "$WORK/big.db" 1000 2>/dev/null) || all=
    first=$("$BUILD/bench/bench_refresh" --first-page "$WORK/big.db" 1000 2>/dev/null) || first=
    six=$("$BUILD/bench/bench_refresh" "$WORK/six.db" 1000 2>/dev/null) || six=
    if [[ -z $all || -z $first || -z $six ]]; then
        row "grid: refresh after another program's change, 1,000,000 rows loaded vs one page" "failed" "—" "—" "≤ 1.1" "no"
        return
    fi
    ROWS+=("$(awk -v a="$all" -v f="$first" 'BEGIN {
        r = a / f
        printf "| grid: refresh after another program'"'"'s change, 1,000,000 rows loaded vs one page | %.1f µs | %.1f µs | %.2f | ≤ 1.1 | %s |",
            a, f, r, (r <= 1.1 ? "yes" : "no")
    }')")
    ROWS+=("$(awk -v f="$first" -v s="$six" 'BEGIN {
        printf "| (why) the same refresh, 1,000,000-row file vs six-row file | %.1f µs | %.1f µs | %.2f | — | — |", f, s, f / s
    }')")
}

main() {
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    make_sqlite_fixtures
    bench_core
    local route="route 中山路 仁愛路"
    time_row "CLI \`route\` vs QtSql reading 6 rows" \
        "'$CLI' --db '$WORK/six.db' $route" "'$BASE_SQL' '$WORK/six.db'" 1.3
    time_row "(why) the same QtSql program, also linked with Qt Gui + Svg" \
        "'$BASE_SQL_GUI' '$WORK/six.db'" "'$BASE_SQL' '$WORK/six.db'" -
    bench_window_start
    bench_batch
    time_row "CLI \`route\`, SQLite 1,000,000 rows vs 6" \
        "'$CLI' --db '$WORK/big.db' $route" "'$CLI' --db '$WORK/six.db' $route" 1.1
    time_row "window, SQLite 1,000,000 rows vs 6" \
        "'$WINDOW' --db '$WORK/big.db'" "'$WINDOW' --db '$WORK/six.db'" 1.1
    bench_grid_idle
    bench_grid_refresh
    if [[ -n $BIG_MDB ]]; then
        time_row "CLI \`route\`, Access 200,000 rows vs 6" \
            "'$CLI' --db '$BIG_MDB' $route" "'$CLI' --db '$SMALL_MDB' $route" 1.1
        time_row "window, Access 200,000 rows vs 6" \
            "'$WINDOW' --db '$BIG_MDB'" "'$WINDOW' --db '$SMALL_MDB'" 1.1
    else
        row "CLI \`route\`, Access 200,000 rows vs 6" "skipped (no BIG_MDB given)" "—" "—" "≤ 1.1" "—"
        row "window, Access 200,000 rows vs 6" "skipped (no BIG_MDB given)" "—" "—" "≤ 1.1" "—"
    fi
    bench_server "$route"
    echo "| measure | ours | baseline | ratio | target | met? |"
    echo "|---|---|---|---|---|---|"
    printf '%s\n' "${ROWS[@]}"
}

main
