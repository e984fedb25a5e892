#!/usr/bin/env bash
# tdfexpand unrolls loops as the property tests need it to: bodies repeated, nested loops
# inside them, a loop of 0 iterations and a loop never closed counted once, a lifeline number
# used again naming a new lifeline, each copy of a return closing the message of its own
# copy, a deletion in a loop naming its return once; an unrolling above the limit is refused with status 2 and a reading error ends with
# status 1.
#
#   tdfexpand_test.sh <tdfexpand> <shared-dir>
set -u

expand=$1 shared=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$shared"/t.tcf "$shared"/t.tsf "$work"/
cd "$work" || exit 1
failed=0

cat >loops.tdf <<'EOF'
SF 1 1
NI 1 1
NI 2 2
ST 2
LK "here"
NO "n \"q\""
CI 1
LS 2
NO "hi"
ME 10 2
MR
LS 3
SY "s" 1 2 0
AC 20 2
LE
LS 0
ME 11 2
MR
LE
LE
ME 12 5
LS 0
AC "once" 0
LE
LS 2
AC "x" 0
LE
DI 2
NI 3 2
CI 1
ME 11 2
LS 2
SY "open" 1
EOF
cat >expected <<'EOF'
instance text="obj0:a" i1.0 db=b1:1 occ=0
instance text="obj0:b" i2.0 db=b1:2 occ=0
note text="n \"q\"" style=2 link="here" on=i1.0
message note={text="hi"} model=b1:10 from=i1.0 to=i2.0
note text="hi" on=@3
return of=@3 message={note={text="hi"} model=b1:10 from=i1.0 to=i2.0}
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
message model=b1:11 from=i1.0 to=i2.0
return of=@12 message={model=b1:11 from=i1.0 to=i2.0}
message note={text="hi"} model=b1:10 from=i1.0 to=i2.0
note text="hi" on=@14
return of=@14 message={note={text="hi"} model=b1:10 from=i1.0 to=i2.0}
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
sync text="s" [i1.0 i2.0 null]
action text="static text" on=i2.0
message model=b1:11 from=i1.0 to=i2.0
return of=@23 message={model=b1:11 from=i1.0 to=i2.0}
instance text="obj0:?" i5.0 occ=0
message model=b1:12 from=i1.0 to=i5.0 creates
action text="once" on=null
action text="x" on=null
action text="x" on=null
delete i2.0
instance text="obj0:c" i2.1 db=b1:3 occ=0
message model=b1:11 from=i1.0 to=i2.1
sync text="open" [i1.0]
EOF
"$expand" t.tcf t.tsf loops.tdf >actual 2>errors
status=$?
if [ $status != 0 ] || ! cmp -s expected actual; then
    echo "unrolling loops.tdf: status $status (0 expected), output (expected, then actual):"
    diff expected actual
    cat errors
    failed=1
fi

# 34 events in all: a limit of 34 passes, 33 is refused before anything is printed.
"$expand" --limit 34 t.tcf t.tsf loops.tdf >/dev/null 2>&1 || {
    echo "a limit of exactly the event count was refused"
    failed=1
}
"$expand" --limit 33 t.tcf t.tsf loops.tdf >actual 2>errors
status=$?
if [ $status != 2 ] || [ -s actual ] ||
    ! grep -q 'unroll to more than 33 events' errors; then
    echo "limit 33: status $status (2 expected), output and message:"
    cat actual errors
    failed=1
fi
# Iteration counts that multiply past 64 bits are refused too.
printf 'SF 1 1\nNI 1 1\nLS 4294967295\nLS 4294967295\nLS 4294967295\nAC "a" 1\nLE\nLE\nLE\n' \
    >huge.tdf
"$expand" t.tcf t.tsf huge.tdf >actual 2>errors
status=$?
if [ $status != 2 ] || [ -s actual ]; then
    echo "huge.tdf: status $status (2 expected), output:"
    head -3 actual
    failed=1
fi

# A deletion in a loop names its destructor's return in the first iteration; the later ones
# find none left, which is no disagreement with the reader.
printf 'SF 1 1\nME 11 3\nMR\nLS 3\nME 12 6\nDI 6 11\nLE\n' >destructor.tdf
"$expand" t.tcf t.tsf destructor.tdf >actual 2>errors
status=$?
if [ $status != 0 ] || [ "$(grep -c 'delete i6.0 return=@2$' actual)" != 1 ] ||
    [ "$(grep -c 'delete i6.0 return=?$' actual)" != 2 ]; then
    echo "destructor.tdf: status $status (0 expected), output and message:"
    cat actual errors
    failed=1
fi

printf 'SF 1 1\nMR\n' >bad.tdf
"$expand" t.tcf t.tsf bad.tdf >actual 2>errors
status=$?
if [ $status != 1 ] || [ -s actual ]; then
    echo "bad.tdf: status $status (1 expected), output:"
    cat actual
    failed=1
fi
exit $failed
