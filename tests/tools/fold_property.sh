#!/usr/bin/env bash
# Every output reads back as its input: on generated traces, the input, the compact output, the
# folded output and the folded output folded again unroll to the same events.
#
#   fold_property.sh <tracomp> <tdfexpand> <tdfgen> <first-seed> <last-seed> <with-loops>
#                    [generator args]
#
# For each seed the generator writes a trace (the arguments after the seed range choose its
# shape and statements; the size varies with the seed). tracomp writes it once compact (-C)
# and once folded, and folds the folded output again; tdfexpand unrolls the input and all
# three outputs, and the four event lists must be the same. The run fails unless every seed holds and at least
# <with-loops> of the folded outputs hold a loop, so that a fold that does nothing cannot pass
# where the shape repeats itself.
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
tracomp=$(absolute "$1") expand=$(absolute "$2") generate=$(absolute "$3")
first=$4 last=$5 with_loops=$6
shift 6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
folds=0
for ((seed = first; seed <= last; ++seed)); do
    messages=$((20 + seed * 53 % 600))
    label="seed $seed, $messages messages, $*"
    if ! "$generate" --seed "$seed" --messages "$messages" "$@" g >/dev/null; then
        echo "$label: the generator failed"
        failures=$((failures + 1))
        continue
    fi
    if ! "$tracomp" -C -o compact.tdf g.tcf g.tsf g.tdf >run.out 2>&1 ||
        ! "$tracomp" -o folded.tdf g.tcf g.tsf g.tdf >>run.out 2>&1 ||
        ! "$tracomp" -o folded2.tdf g.tcf g.tsf folded.tdf >>run.out 2>&1; then
        echo "$label: tracomp failed:"
        head -20 run.out
        failures=$((failures + 1))
        continue
    fi
    grep -q '^LS ' folded.tdf && folds=$((folds + 1))
    ok=1
    cp g.tdf input.tdf
    for output in input compact folded folded2; do
        if ! "$expand" g.tcf g.tsf "$output.tdf" >"$output.events" 2>"$output.err"; then
            echo "$label: tdfexpand failed on $output.tdf:"
            head -20 "$output.err"
            ok=0
        fi
    done
    if [ $ok = 1 ] && ! cmp -s input.events compact.events; then
        echo "$label: the compact output unrolls differently (input, then compact):"
        diff input.events compact.events | head -20
        ok=0
    fi
    if [ $ok = 1 ] && ! cmp -s compact.events folded.events; then
        echo "$label: the folded output unrolls differently (compact, then folded):"
        diff compact.events folded.events | head -20
        ok=0
    fi
    if [ $ok = 1 ] && ! cmp -s folded.events folded2.events; then
        echo "$label: folding the folded output again unrolls differently (first, then second):"
        diff folded.events folded2.events | head -20
        ok=0
    fi
    if [ $ok = 1 ] && [ ! -s compact.events ]; then
        echo "$label: the trace unrolled to no event at all"
        ok=0
    fi
    [ $ok = 1 ] || failures=$((failures + 1))
done

if [ $folds -lt "$with_loops" ]; then
    echo "only $folds traces folded into loops, $with_loops expected"
    failures=$((failures + 1))
fi
echo "seeds $first to $last ($*): $((last - first + 1)) traces, $folds with loops, $failures failing"
[ $failures = 0 ]
