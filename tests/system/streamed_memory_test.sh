#!/usr/bin/env bash
# A trace larger than the bound below streams through memory: its peak resident memory stays
# there, folded or compact, with the output of the run that holds the trace whole. Held whole,
# each trace of this test takes some 700 MB. The sanitizers' shadow memory would count in the
# peak: a sanitized build skips the test (77), as does a system without /usr/bin/time.
#
#   streamed_memory_test.sh <tracomp> <tdfgen> <sanitized: ON or OFF> <build-dir>
set -u
tracomp=$1 generate=$2 sanitized=$3 build=$4
case $sanitized in ON | on | 1 | TRUE | true) exit 77 ;; esac
[ -x /usr/bin/time ] || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export QUILLONDIR=$build
fail() { echo "$*"; exit 1; }

# check <shape> <messages> <bound in MB> [generator options]: the generated trace streams
# within the bound.
check() {
    local shape=$1 messages=$2 bound_kb=$(($3 * 1024)) mode peak
    shift 3
    local name="$shape${*:+ $*}"
    "$generate" --shape "$shape" --messages "$messages" --seed 3 "$@" g >/dev/null ||
        fail "tdfgen failed"
    for mode in "-C -o" -o; do
        # shellcheck disable=SC2086
        /usr/bin/time -f %M -o rss "$tracomp" g.tcf g.tsf g.tdf -l 100 $mode streamed.tdf ||
            fail "$name: tracomp $mode failed"
        peak=$(tail -1 rss)
        [ "$peak" -lt $bound_kb ] ||
            fail "$name: tracomp $mode: peak resident memory $peak kB, bound $bound_kb kB"
        # The same bytes as the trace held whole (read from a pipe, which is never streamed).
        # shellcheck disable=SC2086
        "$tracomp" g.tcf g.tsf - -l 100 $mode whole.tdf <g.tdf ||
            fail "$name: tracomp $mode from a pipe failed"
        cmp -s streamed.tdf whole.tdf || fail "$name: tracomp $mode: the streamed output differs"
    done
}

# About 8.6 million events in 80 MB of text.
check mix 4000000 96
# A call tree repeated whole: 10 million events in 73 MB, folded into some 2 000 top-level
# items of thousands of objects each, which the writer once let pile up to the end of the trace
# (210 MB).
check tree 5000000 128
# 38 MB with loop statements, from whose first on every open message and every return waited
# to the end of the trace (450 MB).
check mix 2000000 96 --loops
