#!/usr/bin/env bash
# Traces streamed through memory, streamed held in memory and held whole give the same status,
# messages and output, byte for byte, folded and compact: generated traces of every shape and
# statement (which stream to their end) and random traces that mix every statement (most of
# which a statement makes the run read again).
#
#   streamed_same_bytes.sh <tracomp> <tdfgen> <tdfrandom> <seeds>
set -u
tracomp=$1 tdfgen=$2 tdfrandom=$3 seeds=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# compare <name>: the three ways on m.tcf, m.tsf, m.tdf.
compare() {
    local mode whole streamed way
    local never=100000000000
    for mode in -o "-C -o"; do
        # shellcheck disable=SC2086
        TRACOMP_STREAM_ABOVE=$never TRACOMP_WRITE_AHEAD_ABOVE=$never "$tracomp" m.tcf m.tsf m.tdf \
            -l 20 $mode whole.tdf >whole.out 2>whole.err
        whole=$?
        for way in "TRACOMP_STREAM_ABOVE=0" "TRACOMP_STREAM_ABOVE=$never TRACOMP_WRITE_AHEAD_ABOVE=0"; do
            # shellcheck disable=SC2086
            env $way "$tracomp" m.tcf m.tsf m.tdf -l 20 $mode streamed.tdf \
                >streamed.out 2>streamed.err
            streamed=$?
            sed -i 's/streamed\.tdf/whole.tdf/' streamed.out
            if [ "$whole" != "$streamed" ] || ! cmp -s whole.err streamed.err ||
                ! cmp -s whole.out streamed.out ||
                { [ -e whole.tdf ] && ! cmp -s whole.tdf streamed.tdf; }; then
                echo "$1, tracomp $mode ($way): streamed differs from held whole" \
                    "(status $streamed, $whole)"
                failures=$((failures + 1))
            fi
            rm -f streamed.tdf
        done
        rm -f whole.tdf
    done
}

for seed in $(seq 1 "$seeds"); do
    for options in "--shape mix --all" "--shape tree --all --loops" "--shape flat --threads --overlap" \
        "--shape mix --new-traces --syncs --notes"; do
        # shellcheck disable=SC2086
        "$tdfgen" $options --messages 20000 --seed "$seed" m >/dev/null ||
            { echo "tdfgen $options failed"; exit 1; }
        compare "tdfgen $options --seed $seed"
    done
    "$tdfrandom" --seed "$seed" --messages 4000 m >/dev/null || { echo "tdfrandom failed"; exit 1; }
    compare "tdfrandom --seed $seed"
done
[ "$failures" = 0 ]
