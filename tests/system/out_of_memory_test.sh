#!/usr/bin/env bash
# Out of memory, a run ends with a message naming its phase and status 1, and an earlier
# output stays as it was: no abort, no half-written file. The memory is bounded with
# ulimit -v, which the sanitizers' shadow memory cannot live with: a sanitized build skips the
# test (77).
#
#   out_of_memory_test.sh <tracomp> <tdfgen> <sanitized: ON or OFF> <build-dir>
set -u
tracomp=$1 generate=$2 sanitized=$3 build=$4
case $sanitized in ON | on | 1 | TRUE | true) exit 77 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export QUILLONDIR=$build
fail() { echo "$*"; exit 1; }

# Two million objects take far more than the limit; the program itself takes less.
"$generate" --shape flat --messages 1000000 --seed 1 g >/dev/null || fail "tdfgen failed"
limit=150000

for mode in "-C -o" -o; do
    echo "the earlier output" >out.tdf
    # shellcheck disable=SC2086
    (ulimit -v $limit && exec "$tracomp" $mode out.tdf g.tcf g.tsf g.tdf) >run.out 2>run.err
    status=$?
    [ $status = 1 ] || fail "tracomp $mode: status $status, 1 expected; stderr:$(head -5 run.err)"
    # Without the fold, only the reading takes memory; with it, the fold may be the first to
    # run short.
    case $mode in
    -C*) expected='tracomp:Error: out of memory while reading "g.tdf".' ;;
    *) expected='tracomp:Error: out of memory while (reading "g.tdf"|searching for loops).' ;;
    esac
    grep -Eqx "$expected" run.err || fail "tracomp $mode: stderr is not $expected: $(cat run.err)"
    [ "$(cat out.tdf)" = "the earlier output" ] || fail "tracomp $mode changed the earlier output"
    [ "$(ls)" = "$(printf 'g.tcf\ng.tdf\ng.tsf\nout.tdf\nrun.err\nrun.out')" ] ||
        fail "tracomp $mode left files behind: $(ls)"
done
