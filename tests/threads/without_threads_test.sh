#!/usr/bin/env bash
# Where the system gives tracomp no threads beyond its first, it folds and writes on that one,
# byte for byte as it does with threads, held in memory, and where the trace would have
# streamed (through memory, or held in it). The limit is the user's process count, which binds
# only an unprivileged user: the test drops to nobody, and is skipped (77) where it cannot.
#
#   without_threads_test.sh <build-dir>
set -u
build=$1
[ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v prlimit >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

# Long enough to be announced in many batches and written in many ranges.
"$build/bin/tdfgen" --shape mix --messages 60000 --seed 3 "$work/t" >/dev/null ||
    fail "tdfgen failed"
# nobody runs a copy of the program with its catalogues, wherever the build tree lies, reads
# the trace and writes beside it.
mkdir -p "$work/q/lib" && cp -r "$build/lib/locale" "$work/q/lib/" && cp "$build/bin/tracomp" "$work/" ||
    fail "cannot copy the program"
chmod -R a+rX "$work" && chmod 777 "$work"
# A temporary directory below one that nobody may enter leaves nothing to test.
setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$work/tracomp" || exit 77

# Under AddressSanitizer the leak check needs a thread of its own at exit.
export QUILLONDIR=$work/q ASAN_OPTIONS=detect_leaks=0
for mode in -o "-C -o"; do
    name=${mode// /}
    # shellcheck disable=SC2086
    "$work/tracomp" $mode "$work/with$name.tdf" "$work/t.tcf" "$work/t.tsf" "$work/t.tdf" ||
        fail "tracomp $mode failed with threads"
    for way in "" TRACOMP_STREAM_ABOVE=0 TRACOMP_WRITE_AHEAD_ABOVE=0; do
        # shellcheck disable=SC2086
        env $way setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1 \
            "$work/tracomp" $mode "$work/without$name.tdf" "$work/t.tcf" "$work/t.tsf" \
            "$work/t.tdf" || fail "tracomp $mode failed without threads (${way:-held})"
        cmp "$work/with$name.tdf" "$work/without$name.tdf" ||
            fail "tracomp $mode wrote otherwise (${way:-held})"
        rm -f "$work/without$name.tdf"
    done
done
