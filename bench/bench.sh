#!/usr/bin/env bash
# Speed and memory of a compact run (tracomp -C -o) on a generated trace.
#
#   bench/bench.sh [messages] [build-dir]
#
# Builds tracomp and tdfgen in Release without sanitizers (build-bench/ by default), generates
# a mixed trace of that many messages (1000000 by default) with their returns, lifelines,
# calls and deletions, and runs tracomp on it under /usr/bin/time. It prints the wall time and
# the peak memory of the run, the memory per trace object (peak, and peak above a run on an
# almost empty trace), and, as yardsticks, the time of wc -l and of gzip -6 on the same file.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
messages=${1:-1000000}
build=${2:-$top/build-bench}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRACOMP_SANITIZE=OFF \
    -DTRACOMP_TESTS=OFF -DTRACOMP_BENCH=OFF >/dev/null
# Everything the run needs: the program, the generator and the catalogues.
cmake --build "$build" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLONDIR=$build

"$build/bin/tdfgen" --shape mix --messages "$messages" --seed 1 "$work/trace" >"$work/counts"
objects=$(awk '$1 == "objects" { print $2 }' "$work/counts")
lines=$(awk '$1 == "lines" { print $2 }' "$work/counts")
bytes=$(stat -c %s "$work/trace.tdf")

# Runs a command: prints its wall seconds (from the clock, finer than time's hundredths) and
# its peak resident kilobytes (from /usr/bin/time -v).
measure() {
    local start end
    start=$(date +%s.%N)
    if ! /usr/bin/time -v "$@" 2>"$work/time" >/dev/null; then
        cat "$work/time" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    awk -F': ' -v start="$start" -v end="$end" '
        /Maximum resident set size/ { rss = $2 }
        END { print end - start, rss }' "$work/time"
}

# An almost empty trace for the memory that does not depend on the trace.
printf 'SF 1 7 3000000\n' >"$work/empty.tdf"
read -r _ base_kb < <(measure "$build/bin/tracomp" -C -o "$work/empty.out" \
    "$work/trace.tcf" "$work/trace.tsf" "$work/empty.tdf")

read -r wall peak_kb < <(measure "$build/bin/tracomp" -C -o "$work/out.tdf" \
    "$work/trace.tcf" "$work/trace.tsf" "$work/trace.tdf")
out_bytes=$(stat -c %s "$work/out.tdf")
read -r wc_wall _ < <(measure wc -l "$work/trace.tdf")
read -r gzip_wall _ < <(measure gzip -6 -c "$work/trace.tdf")

awk -v messages="$messages" -v lines="$lines" -v objects="$objects" -v bytes="$bytes" \
    -v out_bytes="$out_bytes" -v wall="$wall" -v peak="$peak_kb" -v base="$base_kb" \
    -v wc="$wc_wall" -v gz="$gzip_wall" 'BEGIN {
    printf "trace          %d messages, %d lines, %.1f MB, %d objects\n", messages, lines, bytes / 1e6, objects
    printf "output         %.1f MB\n", out_bytes / 1e6
    printf "tracomp -C -o  %.3f s wall, %.1f MB peak (%.1f MB on an empty trace)\n", wall, peak / 1024, base / 1024
    printf "per object     %.0f bytes of peak, %.0f bytes above the empty run\n", peak * 1024 / objects, (peak - base) * 1024 / objects
    printf "wc -l          %.3f s wall\n", wc
    printf "gzip -6        %.3f s wall\n", gz
}'
