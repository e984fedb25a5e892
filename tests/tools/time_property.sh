#!/usr/bin/env bash
# Outputs written with the clock kept (-t) keep it exactly, on generated traces:
# - the compact output reads back with every event's time and heap size;
# - the folded output reads back with the times of the events outside loops, and the time
#   statistics line of every loop holds exactly what the input's time stamps give the
#   iterations it stands for (tdfexpand --loop-times);
# - folding that output again merges the statistics exactly: the same holds against the input;
# - both unroll to the events of the input.
#
#   time_property.sh <tracomp> <tdfexpand> <generator> <first-seed> <last-seed> <with-loops>
#                    [generator args]
#
# The run fails unless every seed holds and at least <with-loops> of the folded outputs hold a
# loop whose statistics were checked.
set -u

absolute() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
tracomp=$(absolute "$1") expand=$(absolute "$2") generate=$(absolute "$3")
first=$4 last=$5 with_loops=$6
shift 6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
timed=0
for ((seed = first; seed <= last; ++seed)); do
    messages=$((20 + seed * 53 % 600))
    label="seed $seed, $messages messages, $*"
    if ! "$generate" --seed "$seed" --messages "$messages" "$@" g >/dev/null; then
        echo "$label: the generator failed"
        failures=$((failures + 1))
        continue
    fi
    if ! "$tracomp" -t -C -o compact.tdf g.tcf g.tsf g.tdf >run.out 2>&1 ||
        ! "$tracomp" -t -o folded.tdf g.tcf g.tsf g.tdf >>run.out 2>&1 ||
        ! "$tracomp" --time -o folded2.tdf g.tcf g.tsf folded.tdf >>run.out 2>&1; then
        echo "$label: tracomp failed:"
        head -20 run.out
        failures=$((failures + 1))
        continue
    fi
    ok=1
    cp g.tdf input.tdf
    "$expand" --times g.tcf g.tsf input.tdf >input.timed 2>input.err &&
        "$expand" --times g.tcf g.tsf compact.tdf >compact.timed 2>compact.err || ok=0
    if [ $ok = 1 ] && ! cmp -s input.timed compact.timed; then
        echo "$label: the compact output reads back with other times (input, then compact):"
        diff input.timed compact.timed | head -10
        ok=0
    fi
    for output in input folded folded2; do
        "$expand" g.tcf g.tsf "$output.tdf" >"$output.events" 2>>expand.err || ok=0
    done
    if [ $ok = 1 ] && { ! cmp -s input.events folded.events || ! cmp -s input.events folded2.events; }; then
        echo "$label: a folded output unrolls to other events than the input"
        ok=0
    fi
    for output in folded folded2; do
        if ! "$expand" --loop-times input.tdf g.tcf g.tsf "$output.tdf" >"$output.loops" 2>loops.err; then
            echo "$label: $output.tdf:"
            head -5 loops.err
            ok=0
        fi
    done
    [ $ok = 1 ] && ! grep -q '^0 loops' folded.loops && timed=$((timed + 1))
    [ $ok = 1 ] || failures=$((failures + 1))
done

if [ $timed -lt "$with_loops" ]; then
    echo "only $timed traces folded into loops with time statistics, $with_loops expected"
    failures=$((failures + 1))
fi
echo "seeds $first to $last ($*): $((last - first + 1)) traces, $timed with timed loops, $failures failing"
[ $failures = 0 ]
