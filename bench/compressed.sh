#!/usr/bin/env bash
# Reading a compressed trace directly against decoding it in a pipe in front of tracomp.
#
#   bench/compressed.sh [--runs N] [build-dir] [trace-dir]
#
# On a trace folder holding cfg.tcf, defs.tsf and trace.tdf.zst (../shared/traces/lua-bench-1m
# by default), runs in turn, N times each (15 by default), interleaved so that a change of load
# on the machine touches both alike:
#   direct   tracomp cfg.tcf defs.tsf trace.tdf.zst -o out
#   pipe     zstd -dc trace.tdf.zst | tracomp cfg.tcf defs.tsf - -o out
# and prints the median and the fastest wall time of each, and whether the outputs are the
# same bytes. The build directory (build-rel by default) must hold a Release build.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
runs=15
if [ "${1:-}" = --runs ]; then
    runs=$2
    shift 2
fi
build=$(cd "${1:-$top/build-rel}" && pwd)
traces=$(cd "${2:-$top/../shared/traces/lua-bench-1m}" && pwd)
export QUILLONDIR=$build
program=$build/bin/tracomp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now() { date +%s%N; }
declare -a direct pipe
for ((i = 0; i < runs; ++i)); do
    start=$(now)
    "$program" "$traces/cfg.tcf" "$traces/defs.tsf" "$traces/trace.tdf.zst" -o "$scratch/direct.tdf"
    direct+=($((($(now) - start) / 1000)))
    start=$(now)
    zstd -dc "$traces/trace.tdf.zst" |
        "$program" "$traces/cfg.tcf" "$traces/defs.tsf" - -o "$scratch/pipe.tdf"
    pipe+=($((($(now) - start) / 1000)))
done

report() {
    local name=$1
    shift
    sorted=($(printf '%s\n' "$@" | sort -n))
    printf '%-7s median %6.1f ms  fastest %6.1f ms  (%d runs)\n' "$name" \
        "$(echo "${sorted[$((${#sorted[@]} / 2))]} / 1000" | bc -l)" \
        "$(echo "${sorted[0]} / 1000" | bc -l)" "${#sorted[@]}"
}
report direct "${direct[@]}"
report pipe "${pipe[@]}"
if cmp -s "$scratch/direct.tdf" "$scratch/pipe.tdf"; then
    echo "outputs: the same bytes"
else
    echo "outputs differ"
    exit 1
fi
