#!/bin/bash
# A failing replay check keeps what the failure needs to be chased: both
# runs' journals and logs and its verdict, in KEEP_DIR, and says where. A
# stand-in for soakrun writes journals that part at the third step in the
# same state. It clears only a KEEP_DIR it made itself: a folder of someone
# else's keeps every file, and the runs go to a new folder beside it.
#   tests/soak/replaykeeps.sh REPLAYCHECK
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Journals that part at the third step in the same state.
export CASE_DIR=$work/case
mkdir -p "$CASE_DIR"
for run in first second; do
    {
        echo "slot 0 out [whole]: log in as admin"
        echo "slot 1 running [touch item]: right-click item 1 of 3"
        if [ "$run" = first ]; then
            echo "slot 2 running [zoom and pan]: zoom 1 at 5,5"
        else
            echo "slot 2 running [reports]: reports: events"
        fi
    } >"$CASE_DIR/$run"
done
fail() { echo "FAILED: $*"; exit 1; }
replay() {
    output=$(KEEP_DIR="$1" "$check" "$(dirname "$0")/replaystandin.sh" 5 10)
    status=$?
    echo "$output"
    [ "$status" -ne 0 ] || fail "the check passed runs that part in the same state"
    kept=$(echo "$output" | sed -nE 's/.* kept in (.*)$/\1/p')
    [ -n "$kept" ] || fail "the check did not say where it kept the runs"
    for file in attempt1/first attempt1/second attempt1/first.log attempt1/second.log; do
        [ -s "$kept/$file" ] || fail "$file was not kept"
    done
    grep -q "part at the 3th of" "$kept/verdict" || fail "the verdict was not kept"
    grep -q "zoom 1 at 5,5" "$kept/verdict" || fail "the verdict does not name the step"
}
replay "$work/kept"
[ "$kept" = "$work/kept" ] || fail "kept in $kept, not in KEEP_DIR"
# Its own folder is cleared and used again.
touch "$work/kept/stale"
replay "$work/kept"
[ "$kept" = "$work/kept" ] || fail "its own folder was not used again"
[ ! -e "$work/kept/stale" ] || fail "its own folder was not cleared"
# A folder it did not make (here: one holding the user's files) is left as it was.
mkdir -p "$work/mine/sub"
echo precious >"$work/mine/sub/file"
replay "$work/mine"
[ "$(cat "$work/mine/sub/file" 2>/dev/null)" = precious ] || fail "a folder it did not make lost a file"
[ "$kept" != "$work/mine" ] || fail "the runs were kept inside a folder it did not make"
case "$kept" in "$work"/mine.*) ;; *) fail "the runs were not kept beside the folder: $kept" ;; esac
echo "a failing replay keeps its runs, in a folder of its own"
