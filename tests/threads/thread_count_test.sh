#!/usr/bin/env bash
# -j bounds the threads of a run and changes no byte of its output: on a trace long enough for
# every helper (keys and fold beside the reader, page faults ahead, writing in ranges), each
# bound writes what the default writes, folded and compact, and the summary of --stats counts
# every line and byte written. While the run waits on a trace
# that is a FIFO held open, its threads are counted: -j 1 has its first alone, the default its
# helpers too.
#
#   thread_count_test.sh <build-dir>
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }
export QUILLONDIR=$build ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
tracomp=$build/bin/tracomp

"$build/bin/tdfgen" --shape mix --messages 60000 --seed 3 "$work/t" >/dev/null ||
    fail "tdfgen failed"
for mode in -o "-C -o"; do
    name=${mode// /}
    # shellcheck disable=SC2086
    "$tracomp" $mode "$work/default$name.tdf" "$work/t.tcf" "$work/t.tsf" "$work/t.tdf" ||
        fail "tracomp $mode failed"
    for bound in "-j 1" "-j 2" "-j 3" "--threads 4" "-j 64"; do
        # shellcheck disable=SC2086
        "$tracomp" $bound $mode "$work/bound$name.tdf" "$work/t.tcf" "$work/t.tsf" "$work/t.tdf" ||
            fail "tracomp $bound $mode failed"
        cmp "$work/default$name.tdf" "$work/bound$name.tdf" ||
            fail "tracomp $bound $mode wrote otherwise than without it"
    done
done

# Written in ranges or on one thread, every line and byte counts in the summary.
output_count() { # <stats-file> <key>
    awk -v key="\"$2\":" '/"output": \{/ { inside = 1 } inside && $1 == key { sub(",", "", $2); print $2; exit }' "$1"
}
for bound in "" "-j 1"; do
    # shellcheck disable=SC2086
    "$tracomp" $bound --stats "$work/stats.json" -o "$work/counted.tdf" "$work/t.tcf" \
        "$work/t.tsf" "$work/t.tdf" || fail "tracomp $bound --stats failed"
    lines=$(wc -l <"$work/counted.tdf") bytes=$(wc -c <"$work/counted.tdf")
    [ "$(output_count "$work/stats.json" lines)" = "$lines" ] &&
        [ "$(output_count "$work/stats.json" bytes)" = "$bytes" ] ||
        fail "tracomp $bound --stats: not $lines lines and $bytes bytes: $(cat "$work/stats.json")"
done

# The threads of a run that waits for its trace.
threads_while_reading() {
    rm -f "$work/fifo.tdf"
    mkfifo "$work/fifo.tdf" || fail "cannot make a FIFO"
    "$tracomp" "$@" -o "$work/fifo.out.tdf" "$work/t.tcf" "$work/t.tsf" "$work/fifo.tdf" &
    pid=$!
    # Returns once the run opened the trace: all it starts before the reading has started.
    exec 4>"$work/fifo.tdf"
    head -c 100000 "$work/t.tdf" >&4
    sleep 0.2
    count=$(ls "/proc/$pid/task" | wc -l)
    exec 4>&-
    wait "$pid"
    pid=
}
threads_while_reading -j 1
[ "$count" = 1 ] || fail "-j 1: $count threads while reading, 1 expected"
threads_while_reading
[ "$count" -ge 3 ] || fail "default: $count threads while reading, 3 or more expected"
exit 0
