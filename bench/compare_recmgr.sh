#!/usr/bin/env bash
# The record manager beside its peers, on the operations file (200,000 records of 149 bytes with
# five keys), in one run on one disk:
#   - Get Next against bare LMDB walking the same tables (target: within 2 times);
#   - Get Next against GnuCOBOL's READ NEXT on its indexed files (target: at least 2 times faster);
#   - Insert on an accelerated open against GnuCOBOL's WRITE (target: at least 1.5 times faster);
#   - Insert on a normal open against a 4 KiB write and fdatasync (target: within 1.5 times), and
#     against SQLite in WAL mode with synchronous=FULL, one insert a transaction (target: no
#     slower).
# Builds recmgr_bench (release) in BUILD_DIR (default build/release), compiles
# bench/cobol/indexed_bench.cob with cobc, runs both in a new folder under TMPDIR (default /tmp),
# removed at the end, and prints one table. Exits 1 when a figure could not be measured.
#
# Usage: bench/compare_recmgr.sh [--records=N] [further flags for recmgr_bench]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$repo/build/release}
records=200000
bench_args=()
for arg in "$@"; do
  case $arg in
    --records=*) records=${arg#--records=} ;;
    *) bench_args+=("$arg") ;;
  esac
done

command -v cobc >/dev/null || { echo "compare_recmgr: cobc (GnuCOBOL) is needed" >&2; exit 2; }

echo "== building recmgr_bench in $build"
if [[ -f $build/CMakeCache.txt ]]; then
  if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
    echo "compare_recmgr: $build is not a release build; set BUILD_DIR to another folder" >&2
    exit 2
  fi
  cmake "$build" -DCAMBIO_BUILD_BENCH=ON >/dev/null
else
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAMBIO_BUILD_TESTS=OFF \
    -DCAMBIO_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target recmgr_bench
bench="$build/bin/recmgr_bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-recmgr.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== compiling bench/cobol/indexed_bench.cob ($(cobc --version | head -n 1))"
cobc -x -O2 -o "$work/indexed_bench" "$repo/bench/cobol/indexed_bench.cob"

echo "== GnuCOBOL indexed file, $records records, in $work/cobol"
mkdir "$work/cobol"
(cd "$work/cobol" && "$work/indexed_bench" "$records") >"$work/cobol.txt"
grep -v '^COBOL RECORD-' "$work/cobol.txt"
rm -f "$work"/cobol/OPS.DAT*

# Both sides must hold the same bytes.
first="COBOL RECORD-FIRST |$("$bench" --print-record=0)|"
last="COBOL RECORD-LAST |$("$bench" --print-record=$((records - 1)))|"
if ! grep -qxF -- "$first" "$work/cobol.txt" || ! grep -qxF -- "$last" "$work/cobol.txt"; then
  echo "compare_recmgr: the COBOL program and recmgr_bench make different records" >&2
  exit 2
fi

echo "== record manager and bare LMDB, $records records, in $work/recmgr"
"$bench" --data="$work/recmgr" --records="$records" --figures="$work/figures.txt" \
  ${bench_args[@]+"${bench_args[@]}"}

echo
echo "== record manager against its peers ($records records of 149 bytes, five keys)"
awk '
  FILENAME == ARGV[1] { ns[$1] = $2; next }  # figures.txt: name nanoseconds
  $1 == "COBOL" && $2 ~ /-US$/ { ns["COBOL_" $2] = $3 * 1000 }
  function figure(name) { return (name in ns) && ns[name] > 0 ? ns[name] : 0 }
  function show(t) { return t >= 10000 ? sprintf("%.1f us", t / 1000) : sprintf("%.0f ns", t) }
  # A line: what, the record manager figure, the peer figure, the ratio, target, met or MISSED.
  # kind "slower": ratio = ours / peer, met when <= target; "faster": ratio = peer / ours, met
  # when >= target.
  function line(what, ours, peer, kind, target,   ratio, met, t) {
    if (ours == 0 || peer == 0) {
      printf "%-54s %12s %12s %8s %-10s %s\n", what, ours ? show(ours) : "-", \
        peer ? show(peer) : "-", "-", "", "NOT MEASURED"
      missing = 1
      return
    }
    if (kind == "slower") {
      ratio = ours / peer; met = ratio <= target; t = sprintf("<= %.2fx", target)
    } else {
      ratio = peer / ours; met = ratio >= target; t = sprintf(">= %.2fx", target)
    }
    printf "%-54s %12s %12s %7.2fx %-10s %s\n", what, show(ours), show(peer), ratio, t, \
      met ? "met" : "MISSED"
  }
  END {
    print "ratio: RECMGR time / peer time on (time) lines; peer time / RECMGR time on (speed)"
    printf "%-54s %12s %12s %8s %-10s %s\n", "comparison", "RECMGR", "peer", "ratio", "target", ""
    line("Get Next key 0 vs bare LMDB cursor walk (time)", figure("BM_RecmgrGetNextKey0"),
         figure("BM_LmdbGetNextKey0"), "slower", 2.0)
    line("Get Next key 4 vs bare LMDB cursor walk (time)", figure("BM_RecmgrGetNextKey4"),
         figure("BM_LmdbGetNextKey4"), "slower", 2.0)
    line("Get Next key 0 vs GnuCOBOL READ NEXT primary (speed)", figure("BM_RecmgrGetNextKey0"),
         figure("COBOL_READ-NEXT-K0-US"), "faster", 2.0)
    line("Get Next key 4 vs GnuCOBOL READ NEXT alt. key (speed)", figure("BM_RecmgrGetNextKey4"),
         figure("COBOL_READ-NEXT-K4-US"), "faster", 2.0)
    line("accelerated Insert vs GnuCOBOL WRITE+CLOSE (speed)",
         figure("BM_RecmgrInsertAccelerated"), figure("COBOL_WRITE-CLOSE-US"), "faster", 1.5)
    line("normal Insert vs 4 KiB write+fdatasync (time)", figure("BM_RecmgrInsertNormal"),
         figure("BM_Fdatasync4KiB"), "slower", 1.5)
    line("normal Insert vs SQLite WAL, synchronous=FULL (time)", figure("BM_RecmgrInsertNormal"),
         figure("BM_SqliteInsertWalFull"), "slower", 1.0)
    printf "\nalso: GnuCOBOL WRITE without its CLOSE %s; bare LMDB unsynced put %s, " \
      "the same in a written map %s; bare LMDB synced put %s\n", show(figure("COBOL_WRITE-US")),
      show(figure("BM_LmdbPutNoSync")), show(figure("BM_LmdbPutNoSyncWriteMap")),
      show(figure("BM_LmdbPutSynced"))
    exit missing
  }
' "$work/figures.txt" "$work/cobol.txt"
