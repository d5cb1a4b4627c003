#!/usr/bin/env bash
# The record manager's two storages side by side, in one run on one machine: LMDB files below
# the data root, and a PostgreSQL server (a private one this script starts, durable: fsync,
# synchronous_commit and full_page_writes on, reached through a Unix socket). On each:
#   - recmgr_bench on the operations file (200,000 records of 149 bytes, five keys): Get Next on
#     key 0 and key 4 (a record), Get Equal on key 0 (a call), Insert on a normal open (synced)
#     and on an accelerated open (a call);
#   - posting_bench: one purchase posting (ZUVOR02, journal on) and its record writes alone;
#     beside them, in the same run, the posting on a root that keeps one store, inside one
#     transaction, and on PostgreSQL inside one, and SQLite doing the posting's writes in one
#     transaction;
#   - report_bench: the position report over 100,000 operations and a bare walk over them;
#   - counters_bench: 1, 2, 4 and 8 counter processes posting at once into one branch's files,
#     postings a second in total and per process, the total against one process, and a check
#     that every operation is on file exactly once (MISSED or ERROR when not); and the same on a
#     root that keeps one store and on PostgreSQL, every posting in a transaction.
# After the table, the project's targets for a posting and for 8 counters, met or MISSED.
# Every benchmark gets a data root of its own on each storage (they write the same host paths):
# folders below a new folder under TMPDIR (default /tmp, removed at the end, also on a failure
# or Ctrl-C, the server stopped), and for PostgreSQL a recmgr.toml naming a schema of its own.
# Prints one table. Exits 1 when a figure could not be measured or a check failed, 2 when the
# comparison cannot run (no PostgreSQL server binaries, a build folder that is no release build).
#
# Usage: bench/compare_backends.sh [--quick] [--targets]
#   --quick: a smaller run (20,000 records, 50 postings, 20,000 operations, 20 postings a
#            counter) to see that everything works; its figures are less steady;
#   --targets: only what the targets need: posting_bench and counters_bench (about 2 minutes),
#              and the targets without the table.
# BUILD_DIR: the release build folder (default build/release).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build/release}
me=compare_backends

records=200000
postings=300
operations=100000
counter_postings=100
targets_only=0
for arg in "$@"; do
  case $arg in
    --targets) targets_only=1 ;;
    --quick)
      records=20000
      postings=50
      operations=20000
      counter_postings=20
      ;;
    *)
      echo "$me: unknown argument '$arg'" >&2
      echo "usage: bench/compare_backends.sh [--quick] [--targets]" >&2
      exit 2
      ;;
  esac
done

echo "== building the benchmarks in $build"
if [[ -f $build/CMakeCache.txt ]]; then
  if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    echo "$me: $build is not a release build; set BUILD_DIR to another folder" >&2
    exit 2
  fi
  cmake "$build" -DCAMBIO_BUILD_BENCH=ON >/dev/null
elif [[ $build == "$repo/build/release" ]]; then
  (cd "$repo" && cmake --preset release >/dev/null)
else
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAMBIO_BUILD_TESTS=OFF \
    -DCAMBIO_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target recmgr_bench posting_bench report_bench counters_bench
bin=$build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-backends.XXXXXX")
# The server's own user (postgres when this runs as root) must reach its folder below.
chmod 755 "$work"
server_dir=$work/server
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  "$repo/scripts/pg-test-server" stop "$server_dir" || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'echo "$me: interrupted" >&2; exit 130' INT TERM

echo "== starting a durable PostgreSQL server in $server_dir"
started=0
"$repo/scripts/pg-test-server" start --durable "$server_dir" || started=$?
if [[ $started -eq 77 ]]; then
  echo "$me: PostgreSQL's server is not installed; nothing to compare LMDB files with" >&2
  exit 2
elif [[ $started -ne 0 ]]; then
  exit 1
fi
set -a
# shellcheck disable=SC1091
. "$server_dir/env"
set +a
psql=$(command -v psql || printf '%s\n' /usr/lib/postgresql/*/bin/psql | sort -V | tail -n 1)
[[ -x $psql ]] || { echo "$me: psql is not installed" >&2; exit 2; }
durability=$("$psql" -X -A -t -F ' ' -c \
  "SELECT current_setting('fsync'), current_setting('synchronous_commit'),
          current_setting('full_page_writes'), current_setting('server_version')")
read -r fsync_on sync_on fpw_on server_version <<<"$durability"
if [[ $fsync_on != on || $sync_on != on || $fpw_on != on ]]; then
  echo "$me: the server is not durable (fsync $fsync_on, synchronous_commit $sync_on," \
    "full_page_writes $fpw_on)" >&2
  exit 1
fi
echo "   PostgreSQL $server_version: fsync $fsync_on, synchronous_commit $sync_on," \
  "full_page_writes $fpw_on"

# root BACKEND NAME: a new data root; on PostgreSQL its recmgr.toml names schema bench_NAME,
# on one-store it keeps every file in the root's one store, on lmdb files of their own.
root() {
  local dir=$work/$1/$2
  mkdir -p "$dir"
  if [[ $1 == postgresql ]]; then
    printf '[storage]\nbackend = "postgresql"\nconnection = ""\nschema = "bench_%s"\n' "$2" \
      >"$dir/recmgr.toml"
  elif [[ $1 == one-store ]]; then
    printf '[storage]\nlayout = "one-store"\n' >"$dir/recmgr.toml"
  else
    printf '[storage]\nlayout = "files"\n' >"$dir/recmgr.toml"
  fi
  echo "$dir"
}

failed=0
# run BACKEND NAME COMMAND...: runs a benchmark, its output in $work/NAME-BACKEND.txt; shown
# when it fails. Never stops the script: a figure it did not give shows as not measured.
run() {
  local backend=$1 name=$2
  shift 2
  local out=$work/$name-$backend.txt
  echo "== $name on $backend"
  local status=0
  "$@" >"$out" 2>"$work/$name-$backend.err" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "$me: $name on $backend ended with exit code $status:" >&2
    cat "$out" "$work/$name-$backend.err" >&2
    failed=1
  fi
}

if [[ $targets_only -eq 0 ]]; then
  for backend in lmdb postgresql; do
    filter='BM_Recmgr'
    [[ $backend == lmdb ]] && filter='BM_Recmgr|BM_Fdatasync4KiB'
    run "$backend" recmgr "$bin/recmgr_bench" --data="$(root "$backend" recmgr)" \
      --records="$records" --figures="$work/recmgr-$backend.figures" \
      --benchmark_filter="$filter"
  done
fi
# Every case of a posting in one run, each in a root of its own; it finds the server through
# the PG* variables.
mkdir -p "$work/posting"
run all posting "$bin/posting_bench" --data="$work/posting" --postings="$postings" \
  --figures="$work/posting.figures"
if [[ $targets_only -eq 0 ]]; then
  for backend in lmdb postgresql; do
    run "$backend" report "$bin/report_bench" --data="$(root "$backend" report)" \
      --operations="$operations"
  done
  for backend in lmdb postgresql; do
    run "$backend" counters "$bin/counters_bench" --data="$(root "$backend" counters)" \
      --processes=1,2,4,8 --postings="$counter_postings" \
      --figures="$work/counters-$backend.figures"
  done
else
  run postgresql counters "$bin/counters_bench" --data="$(root postgresql counters)" \
    --processes=1,8 --postings="$counter_postings"
fi
# Each posting in a transaction: on one store (one writer at a time) and on PostgreSQL.
run one-store counters "$bin/counters_bench" --data="$(root one-store counters)" \
  --processes=1,2,4,8 --postings="$counter_postings" --transaction
run postgresql-transaction counters "$bin/counters_bench" \
  --data="$(root postgresql counters_transaction)" --processes=1,2,4,8 \
  --postings="$counter_postings" --transaction

# targets: what posting_bench and counters_bench said of the targets, and their figures.
targets() {
  echo
  echo "== the targets, this run (posting_bench: $postings postings a case; counters_bench:" \
    "$counter_postings postings a counter)"
  sed -n '/^posting, /,$p' "$work/posting-all.txt"
  local kind
  for kind in postgresql one-store postgresql-transaction; do
    [[ -f $work/counters-$kind.txt ]] || continue
    echo
    echo "counters on $kind:"
    sed -n '/^storage: /,$p' "$work/counters-$kind.txt"
  done
}
if [[ $targets_only -eq 1 ]]; then
  targets
  echo "(the run took $((SECONDS / 60)) min $((SECONDS % 60)) s)"
  exit "$failed"
fi

# The figures of both storages as "name value" lines, one file each; times in nanoseconds.
for backend in lmdb postgresql; do
  {
    [[ -f $work/recmgr-$backend.figures ]] && cat "$work/recmgr-$backend.figures"
    # posting_bench's figures of files of their own, or of PostgreSQL, without a transaction.
    case=files
    [[ $backend == postgresql ]] && case=postgresql
    awk -v case="$case" '
      $1 == "posting_" case { print "posting", $2 }
      $1 == "bare_" case { print "posting_bare", $2 }
    ' "$work/posting.figures" 2>/dev/null || true
    awk '
      /^bare Get Next walk/ { print "report_walk", $(NF - 3) }
      /^report ZUVOT02A/ { print "report", $3 * 1e9 }
      /^physical work  / { print "report_physical", $3 * 1e9 }
    ' "$work/report-$backend.txt" 2>/dev/null || true
    [[ -f $work/counters-$backend.figures ]] && cat "$work/counters-$backend.figures"
    # The counters' checks, as counters_bench printed them.
    awk '$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && NF >= 6 { $1 = "check_" $1; print $1, $6 }' \
      "$work/counters-$backend.txt" 2>/dev/null || true
  } >"$work/$backend.all"
done

echo
echo "== LMDB files against PostgreSQL $server_version (durable, this machine, Unix socket)," \
  "$(nproc) CPUs"
awk -v records="$records" -v postings="$postings" -v operations="$operations" \
  -v counter_postings="$counter_postings" '
  FILENAME == ARGV[1] { lmdb[$1] = $2; extra_l[$1] = $3; next }
  { pg[$1] = $2; extra_p[$1] = $3 }
  function show(t) {
    if (t >= 1e9) return sprintf("%.2f s", t / 1e9)
    if (t >= 1e6) return sprintf("%.2f ms", t / 1e6)
    if (t >= 1e4) return sprintf("%.1f us", t / 1e3)
    return sprintf("%.0f ns", t)
  }
  # A time line: both times and PostgreSQL time / LMDB time.
  function time_line(what, name) {
    if (!(name in lmdb) || !(name in pg) || lmdb[name] <= 0 || pg[name] <= 0) {
      printf "%-46s %14s %14s %9s  %s\n", what, (name in lmdb) ? show(lmdb[name]) : "-", \
        (name in pg) ? show(pg[name]) : "-", "-", "NOT MEASURED"
      missing = 1
      return
    }
    printf "%-46s %14s %14s %8.2fx\n", what, show(lmdb[name]), show(pg[name]), pg[name] / lmdb[name]
  }
  # A line of counters: postings a second in total, per process, and the total against one.
  function counters_line(n,   name, l, p, verdict) {
    name = "counters_" n
    if (!(name in lmdb) || !(name in pg) || extra_l[name] == "" || extra_p[name] == "") {
      printf "%-46s %14s %14s %9s  %s\n", n " counters: postings/s in all", "-", "-", "-", \
        "NOT MEASURED"
      missing = 1
      return
    }
    printf "%-46s %14.1f %14.1f %8.2fx\n", n " counters: postings/s in all", lmdb[name], pg[name], \
      pg[name] / lmdb[name]
    printf "%-46s %14.1f %14.1f %8.2fx\n", "  per process", extra_l[name], extra_p[name], \
      extra_p[name] / extra_l[name]
    if (("counters_1" in lmdb) && ("counters_1" in pg))
      printf "%-46s %13.2fx %13.2fx\n", "  in all, against 1 counter", \
        lmdb[name] / lmdb["counters_1"], pg[name] / pg["counters_1"]
    verdict = "ok"
    if (lmdb["check_" n] != "ok" || pg["check_" n] != "ok") {
      verdict = "LMDB " lmdb["check_" n] ", PostgreSQL " pg["check_" n]
      bad = 1
    }
    printf "%-46s %14s %14s\n", "  every operation on file once", \
      ("check_" n in lmdb) ? lmdb["check_" n] : "-", ("check_" n in pg) ? pg["check_" n] : "-"
  }
  END {
    print "times: the last column is PostgreSQL / LMDB (above 1: PostgreSQL is slower);"
    print "rates (postings/s): PostgreSQL / LMDB (above 1: PostgreSQL is faster)"
    printf "%-46s %14s %14s %9s\n", "measurement", "LMDB", "PostgreSQL", "ratio"
    time_line("Get Next key 0, a record (" records " records)", "BM_RecmgrGetNextKey0")
    time_line("Get Next key 4, a record", "BM_RecmgrGetNextKey4")
    time_line("Get Equal key 0, a call", "BM_RecmgrGetEqualKey0")
    time_line("Insert, normal open (synced), a call", "BM_RecmgrInsertNormal")
    time_line("Insert, accelerated open, a call", "BM_RecmgrInsertAccelerated")
    time_line("posting ZUVOR02, journal on (" postings ")", "posting")
    time_line("  its record writes alone", "posting_bare")
    time_line("position report, " operations " operations", "report")
    time_line("  its physical work (walk, line inserts)", "report_physical")
    time_line("  bare Get Next walk, a record", "report_walk")
    for (n = 1; n <= 8; n *= 2) counters_line(n)
    printf "(counters: %d postings each, after one before the start)\n", counter_postings
    if ("BM_Fdatasync4KiB" in lmdb)
      printf "the disk: a 4 KiB write and fdatasync in the LMDB folder takes %s\n", \
        show(lmdb["BM_Fdatasync4KiB"])
    exit (missing || bad) ? 1 : 0
  }
' "$work/lmdb.all" "$work/postgresql.all" || failed=1

targets
echo "(the run took $((SECONDS / 60)) min $((SECONDS % 60)) s)"
exit "$failed"
