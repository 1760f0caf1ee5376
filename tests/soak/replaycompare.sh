#!/bin/bash
# The replay check compares the two runs step by step, a step being every
# line its schedule step journalled: a step that acted in one run and found
# nothing to act on in the other (one line or several) drew alike, and the
# steps after it are compared with their own. A stand-in plays soakrun: each
# case gives the two runs' journals and what the check must say.
#   tests/soak/replaycompare.sh REPLAYCHECK
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
standin=$(dirname "$0")/replaystandin.sh
failures=0
# Ten plain steps, slots 0 to 9, alike in both runs.
plain() {
    echo "slot 0 out [whole]: log in as viewer"
    for slot in 1 2 3 4 5 6 7 8 9; do
        echo "slot $slot running [touch item]: click item $((slot % 3)) of 3 on page 2"
    done
}
# expect NAME STATUS REGEX...: the check, on the journals in $work/NAME/{first,second},
# ends with STATUS and says each REGEX.
expect() {
    local name=$1 status=$2 output got says missing=
    shift 2
    output=$(CASE_DIR=$work/$name KEEP_DIR=$work/$name/kept "$check" "$standin" 5 10 2>&1)
    got=$?
    for says in "$@"; do
        grep -qE -- "$says" <<<"$output" || missing="$missing \"$says\""
    done
    if [ "$got" -ne "$status" ] || [ -n "$missing" ]; then
        echo "FAILED: $name: exit $got (wanted $status), wanted$missing in:"
        echo "    ${output//$'\n'/$'\n'    }"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}
journals() {
    mkdir -p "$work/$1"
    { plain; printf '%s\n' "${first[@]}"; } >"$work/$1/first"
    { plain; printf '%s\n' "${second[@]}"; } >"$work/$1/second"
}

# One step acts in one run (two lines) and finds nothing in the other: the
# steps after it still line up, and dialogs seen between steps differ freely.
first=("slot 10 running [report export]: reports: export toolButton_export_filter_eventLogs_xls"
    "slot 10 running [report export]: reports: events"
    "- sees QMessageBox \"Export\""
    "slot 11 running [page command]: page command actionRemoveSplits"
    "slot 12 running [unanswered then next]: server: drop-answers trend 1"
    "slot 12 running [unanswered then next]: reports: tag query")
second=("slot 10 running [report export]: skipped: report export (nothing to act on)"
    "slot 11 running [page command]: page command actionRemoveSplits"
    "slot 12 running [unanswered then next]: server: drop-answers trend 1"
    "slot 12 running [unanswered then next]: reports (not offered to this user)")
journals lines-per-step
expect lines-per-step 0 "seed 5 replays: 13 steps the same"

# The same step in the same state draws another action: it does not replay.
first=("slot 10 running [page command]: page command actionRemoveSplits"
    "slot 11 running [open page]: open page 7 \"Plant/Late\"")
second=("slot 10 running [page command]: page command actionRemoveSplits"
    "slot 11 running [alarm page]: alarm page (empty)")
journals other-draw
expect other-draw 1 "part at the 12th of 12 steps, in the same state" "first run:  slot 11 running \[open page\]" \
    "second run: slot 11 running \[alarm page\]"

# A line drawn from the seed and step alone is compared whole, number and all.
first=("slot 10 connecting [whole]: server: storm 715" "slot 11 running [open page]: open page 2")
second=("slot 10 connecting [whole]: server: storm 716" "slot 11 running [open page]: open page 2")
journals whole-line
expect whole-line 1 "second run: slot 10 connecting \[whole\]: server: storm 716"

# Timing made a step meet another state after ten equal ones: told, and it replays.
first=("slot 10 running [open page]: open page 2" "slot 11 running [touch item]: click item 0 of 1")
second=("slot 10 connecting: log out" "slot 11 out [whole]: log in as admin")
journals other-state
expect other-state 0 "parted the runs at the 11th step, which met another state" "seed 5 replays: 10 steps the same"

# A first run that fails is replayed from its journal: the failure replays when the
# replay fails alike at the same step having met each step's journalled state and drawn
# alike, not when it came to that step by another way.
failing_run() {
    mkdir -p "$work/$1"
    { plain; printf '%s\n' "${first[@]}"; } >"$work/$1/first"
    { plain | sed "$2"; printf '%s\n' "${first[@]}"; } >"$work/$1/replay"
    for run in first replay; do
        printf '%s\n' "soak: FAILED: the planted failure: step 10 touched an item" \
            "soak: the last schedule step: ${first[-1]}" >"$work/$1/$run.log"
    done
}
first=("slot 10 running [touch item]: click item 1 of 3 on page 2")
failing_run failure-replays ""
expect failure-replays 1 "failure replays from its journal: slot 10 touch item"
failing_run replay-met-other 's/^slot 5 running \[touch item\].*/slot 5 out [whole]: log in as admin/'
expect replay-met-other 1 "failure does not replay from its journal" "parted from its journal at step 5"

[ "$failures" -eq 0 ] || exit 1
echo "the replay check compares the runs step by step"
