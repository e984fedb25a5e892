#!/usr/bin/env bash
# A folded multi-threaded trace is drawn with the thread colours of the original: tdfview's
# legend (one coloured box and name per thread) is the same for a trace and for its folded
# output, on generated traces with thread statements.
#
#   thread_colours.sh <tdfview> <tracomp> <tdfgen> <tdfrandom>
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
view=$(absolute "$1") tracomp=$(absolute "$2") generate=$(absolute "$3") random=$(absolute "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The legend: each 14x10 box with its colour class, and the names beside them.
legend() {
    grep -o '<rect class="[^"]*" x="[0-9]*" y="[0-9]*" width="14" height="10"/>\|<text class="[^"]*" x="[0-9]*" y="[0-9]*">[^<]*</text>' "$1" |
        awk '/width="14"/ { match($0, /class="[^"]*"/); box = substr($0, RSTART, RLENGTH); next }
             box != "" { sub(/<[^>]*>/, ""); sub(/<\/text>/, ""); print box, $0; box = "" }'
}

failures=0 compared=0
check() {
    local label=$1
    if ! "$tracomp" -o folded.tdf g.tcf g.tsf g.tdf >run.out 2>&1 ||
        ! "$view" -o original.svg g.tcf g.tsf g.tdf >>run.out 2>&1 ||
        ! "$view" -o folded.svg g.tcf g.tsf folded.tdf >>run.out 2>&1; then
        echo "$label: a run failed:"
        head -5 run.out
        failures=$((failures + 1))
        return
    fi
    legend original.svg >original.legend
    legend folded.svg >folded.legend
    if [ ! -s original.legend ]; then
        return
    fi
    compared=$((compared + 1))
    if ! cmp -s original.legend folded.legend; then
        echo "$label: the folded trace's thread colours differ (original, then folded):"
        diff original.legend folded.legend | head -10
        failures=$((failures + 1))
    fi
}

for seed in 1 2 3 4 5 6; do
    for shape in tree mix; do
        "$generate" --seed "$seed" --messages 300 --shape "$shape" --threads g >/dev/null
        check "tdfgen seed $seed, $shape"
    done
    "$random" --seed "$seed" --messages 150 g
    check "tdfrandom seed $seed"
done
echo "$compared traces with threads compared, $failures failing"
[ "$compared" -gt 5 ] && [ $failures = 0 ]
