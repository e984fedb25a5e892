#!/usr/bin/env bash
# Verbose lines reach a pipe as they are printed, not at the end of the run: the dynamic trace
# is a FIFO held open, so the run cannot end, and the line that says it is being read must
# still come through tracomp's standard output, itself a FIFO.
#
#   verbose_pipe_test.sh <build-dir> <shared-inputs-dir>
set -u
build=$(cd "$1" && pwd) shared=$(cd "$2" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

cp "$shared"/t.tcf "$shared"/t.tsf "$work"/ || fail "cannot copy the inputs"
cd "$work" || exit 1
mkfifo trace.tdf out || fail "cannot make FIFOs"
QUILLONDIR=$build LANG=C.UTF-8 "$build/bin/tracomp" -v t.tcf t.tsf trace.tdf >out 2>err &
pid=$!
exec 3<out
exec 4>trace.tdf
expected=('reading "t.tcf" ...' 'reading "t.tsf" ...' 'reading "trace.tdf" ...')
for line in "${expected[@]}"; do
    # Only a lost flush makes this wait: the run goes on only once the trace is closed.
    IFS= read -r -t 20 got <&3 || fail "no line \"$line\" while the trace was still open"
    [ "$got" = "$line" ] || fail "got \"$got\", \"$line\" expected"
done
cat "$shared/t.tdf" >&4
exec 4>&-
rest=$(cat <&3)
wait "$pid"
status=$?
pid=
[ $status = 0 ] || fail "status $status: $(cat err)"
case $rest in
"searching for loops ..."*) ;;
*) fail "the rest of the output: $rest" ;;
esac
