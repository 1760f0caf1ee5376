#!/bin/bash
# A failing replay check keeps what the failure needs to be chased: both
# runs' journals and logs and its verdict, in KEEP_DIR, and says where. A
# stand-in for soakrun writes journals that part at the third step in the
# same state.
#   tests/soak/replaykeeps.sh REPLAYCHECK
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/soakrun" <<'STUB'
#!/bin/bash
while [ $# -gt 0 ]; do
    [ "$1" = --journal ] && journal=$2
    shift
done
{
    echo "slot 0 out [whole]: log in as admin"
    echo "slot 1 running [touch item]: right-click item 1 of 3"
    case "$journal" in
    */first) echo "slot 2 running [zoom and pan]: zoom 1 at 5,5" ;;
    *) echo "slot 2 running [reports]: reports: events" ;;
    esac
} >"$journal"
echo "soak: passed"
STUB
chmod +x "$work/soakrun"
output=$(KEEP_DIR="$work/kept" "$check" "$work/soakrun" 5 10)
status=$?
echo "$output"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -ne 0 ] || fail "the check passed runs that part in the same state"
echo "$output" | grep -q "kept in $work/kept" || fail "the check did not say where it kept the runs"
for file in attempt1/first attempt1/second attempt1/first.log attempt1/second.log; do
    [ -s "$work/kept/$file" ] || fail "$file was not kept"
done
grep -q "part at the 3th of" "$work/kept/verdict" || fail "the verdict was not kept"
grep -q "zoom 1 at 5,5" "$work/kept/verdict" || fail "the verdict does not name the step"
echo "a failing replay keeps its runs"
