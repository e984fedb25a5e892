#!/usr/bin/env bash
# An output is only ever replaced whole: where its folder takes no new file, the run fails with
# the reason and leaves the earlier file as it was, even though the file itself could be
# written; a user who wants it written in place lets the shell open it (-o /dev/stdout).
# Folder permissions do not bind root: as root the test runs the program as nobody, from a
# copy that nobody can reach, and is skipped (77) where it cannot.
#
#   unreplaceable_output_test.sh <build-dir> <shared-inputs-dir>
set -u
build=$1 shared=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

as_user=()
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || exit 77
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
mkdir -p "$work/q/lib" && cp -r "$build/lib/locale" "$work/q/lib/" &&
    cp "$build/bin/tracomp" "$shared"/t.tcf "$shared"/t.tsf "$shared"/t.tdf "$work/" ||
    fail "cannot copy the program and its inputs"
mkdir "$work/folder" && echo "the earlier output" >"$work/folder/out.tdf"
chmod -R a+rX "$work" && chmod a+w "$work/folder/out.tdf" && chmod a-w "$work/folder"
"${as_user[@]}" test -x "$work/tracomp" || exit 77
"${as_user[@]}" test -w "$work/folder" && exit 77

cd "$work" || exit 1
export QUILLONDIR=$work/q LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0
"${as_user[@]}" ./tracomp -C -o folder/out.tdf t.tcf t.tsf t.tdf >run.out 2>run.err
status=$?
[ $status = 1 ] || fail "status $status, 1 expected"
expected='tracomp:Error: can'"'"'t open file "folder/out.tdf" for writing.
tracomp:folder/out.tdf: Permission denied
tracomp:folder/out.tdf: the file is only ever replaced by a complete new one, which its folder cannot take; it was left as it was (-o /dev/stdout > folder/out.tdf writes it in place)'
[ "$(cat run.err)" = "$expected" ] || fail "stderr differs: $(cat run.err)"
[ "$(cat folder/out.tdf)" = "the earlier output" ] || fail "the earlier output changed"
[ "$(ls folder)" = out.tdf ] || fail "files left in the folder: $(ls folder)"

# Written in place through the shell, as the message says.
"${as_user[@]}" sh -c './tracomp -C -o /dev/stdout t.tcf t.tsf t.tdf > folder/out.tdf' ||
    fail "writing in place through the shell failed"
head -1 folder/out.tdf | grep -qx 'SF 1 1' || fail "written in place: $(head -3 folder/out.tdf)"
