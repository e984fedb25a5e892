#!/usr/bin/env bash
# Traces far larger than the bench's: how time and peak memory grow with the trace.
#
#   bench/large.sh [--events "E1 E2 ..."] [--shape tree|flat|mix] [--tmp DIR] [build-dir]
#
# For each E (10 and 100 million by default; 1000000000 writes about 10 GB of text), generates
# a trace of about E events of the shape (mix by default) into a temporary folder under --tmp
# (TMPDIR or /tmp), then runs once each tracomp -o and tracomp -C -o at -l 100, zstd -3 and
# wc -l on it, and prints wall seconds, peak resident memory and output size. The folder is
# deleted when the trace is done with, and when the script stops early. Uses the Release build
# of bench.sh (build-bench/ by default).
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
events="10000000 100000000"
shape=mix
tmp=${TMPDIR:-/tmp}
build=
while [ $# -gt 0 ]; do
    case $1 in
    --events)
        events=$2
        shift
        ;;
    --shape)
        shape=$2
        shift
        ;;
    --tmp)
        tmp=$2
        shift
        ;;
    -*)
        echo "usage: large.sh [--events \"E1 E2 ...\"] [--shape tree|flat|mix] [--tmp DIR] [build-dir]" >&2
        exit 2
        ;;
    *) build=$1 ;;
    esac
    shift
done
build=${build:-$top/build-bench}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRACOMP_SANITIZE=OFF \
    -DTRACOMP_TESTS=ON -DTRACOMP_BENCH=OFF >/dev/null
cmake --build "$build" --target tracomp tdfgen catalogues >/dev/null
export QUILLONDIR=$build

work=$(mktemp -d "$tmp/tracomp-large.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run <label> <output-file> <command...>: one line of the table.
run() {
    local label=$1 out=$2 start end rss size
    shift 2
    start=$(date +%s.%N)
    if ! /usr/bin/time -v "$@" 2>"$work/time.log" >"$work/stdout"; then
        cat "$work/time.log" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.log")
    size=-
    [ -n "$out" ] && size=$(awk -v b="$(stat -c %s "$out")" 'BEGIN { printf "%.1f", b / 1e6 }')
    printf '%-16s %10s %12s %9.2f %9.1f %10s\n' "$name" "$lines" "$label" \
        "$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$size"
    [ -n "$out" ] && rm -f "$out"
    return 0
}

printf '%-16s %10s %12s %9s %9s %10s\n' input lines command "wall s" "peak MB" "output MB"
for e in $events; do
    name=$shape-$e
    prefix=$work/$name
    echo "generating $name ..." >&2
    # A message and its return are two events; lifelines and calls add a little.
    "$build/bin/tdfgen" --shape "$shape" --messages $((e / 2)) --seed 1 "$prefix" >/dev/null
    lines=$(wc -l <"$prefix.tdf")
    run "tracomp -o" "$work/out.tdf" \
        "$build/bin/tracomp" "$prefix.tcf" "$prefix.tsf" "$prefix.tdf" -l 100 -o "$work/out.tdf"
    run "tracomp -C -o" "$work/out.tdf" \
        "$build/bin/tracomp" "$prefix.tcf" "$prefix.tsf" "$prefix.tdf" -C -o "$work/out.tdf"
    run "zstd -3" "$work/out.zst" zstd -3 -q -f "$prefix.tdf" -o "$work/out.zst"
    run "wc -l" "" wc -l "$prefix.tdf"
    rm -f "$prefix".*
done
