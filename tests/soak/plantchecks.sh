#!/bin/bash
# The judgements' own checks: each plants a fault on purpose (--plant,
# --write-fault, --leak-mb-per-min) and must end the run with that
# judgement's failure; a NAME-unplanted check runs the same seed with the
# plant's action brought forward alike but no fault (--unplanted), and must
# pass. Too long for every test run (a restart that never shows values waits
# out its bound, the heap needs ten minutes), they are
# run by hand, a few at a time; `ctest -L soak` runs the step bound's and the
# write checks' own.
#   tests/soak/plantchecks.sh BUILD [CHECK...]
# BUILD: build/asan or build/soak-release; CHECK: names below (default all).
# PARALLEL: checks at a time (default 2, at most 3). Logs in BUILD/plant-logs.
set -u
cd "$(dirname "$0")/../.." || exit 2
build=$1
shift
soakrun=$build/tests_soak/soakrun
logs=$build/plant-logs
mkdir -p "$logs"
parallel=${PARALLEL:-2}
release=0
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" && release=1

# name|options|what the failure says (an extended regular expression)
checks=(
    "outliving-notice|--seed 4 --duration 300 --plant outliving-notice|stayed open [0-9]+ ms after a log out, showing .*did not confirm the write"
    "outliving-item|--seed 4 --duration 300 --plant outliving-notice:item|stayed open [0-9]+ ms after a log out, showing .*Device connection error. Write failed"
    "restart-wrong-page|--seed 3 --duration 300 --restart-percent 100 --plant restart-wrong-page|restarted client opened page [0-9-]+; it saved page"
    "restart-no-values|--seed 3 --duration 400 --restart-percent 100 --plant restart-no-values|restarted client did not come up with live values"
    "rights-kept|--seed 4 --duration 300 --plant rights-kept|the pages do not follow the rights of the login in force|a write of tag [0-9]+ went out for a login whose role bars writes"
    "alarms-stale|--seed 4 --duration 300 --restart-percent 0 --plant alarms-stale|the alarm list's entries .* have differed from the server's|the alarm list has shown [0-9]+ rows .*another station logged in"
    "wrong-shown|--seed 4 --duration 300 --restart-percent 0 --plant wrong-shown|a page (process object's label|process object's picture|gauge) \\(tags [0-9]+\\) has shown"
    "station-gives-up|--seed 4 --duration 400 --plant station-gives-up|an unattended station was not back"
    "lost-in-blip|--seed 4 --duration 300 --write-fault lost-in-blip|confirmed with OK in a page item's dialog [0-9]+ ms ago in a link blip was neither sent"
    "untold|--seed 1100 --duration 300 --write-fault untold|and the client has not told it|was not told as unconfirmed|never reached the server and was not told"
    # The same seeds with the action brought forward alike and the fault left out: each passes
    # on the client, the judgement having met what it judges.
    "outliving-notice-unplanted|--seed 4 --duration 180 --plant outliving-notice --unplanted|^soak: passed"
    "outliving-item-unplanted|--seed 4 --duration 180 --plant outliving-notice:item --unplanted|^soak: passed"
    "rights-kept-unplanted|--seed 4 --duration 240 --plant rights-kept --unplanted|^soak: passed"
    "alarms-stale-unplanted|--seed 4 --duration 120 --restart-percent 0 --plant alarms-stale --unplanted|^soak: passed"
    "wrong-shown-unplanted|--seed 4 --duration 150 --restart-percent 0 --plant wrong-shown --unplanted|^soak: passed"
    "untold-unplanted|--seed 1100 --duration 240 --write-fault untold --unplanted|^soak: passed"
    "heap|--seed 22 --duration 600 --leak-mb-per-min 5|the heap while logged out rose|the heap's half-minute floors rose"
    "replay|REPLAY 31 240 --plant fail-after:120|failure replays from its journal: slot [0-9]+ touch item"
)
[ "$release" = 1 ] && checks+=("gui-hold|--seed 1 --duration 60 --plant gui-hold|the GUI thread has not turned for")

wanted=" $* "
run_check() {
    local name=$1 options=$2 expect=$3
    local log=$logs/$name.log
    if [ "${options%% *}" = REPLAY ]; then
        # A seed failing on purpose at a step timing puts elsewhere in another run: replayed from its journal.
        # shellcheck disable=SC2086
        KEEP_DIR=$logs/replay-kept xvfb-run -a -s "-screen 0 1600x1200x24" tests/soak/replaycheck.sh "$soakrun" \
            ${options#REPLAY } >"$log" 2>&1
    else
        # shellcheck disable=SC2086
        xvfb-run -a -s "-screen 0 1600x1200x24" "$soakrun" $options >"$log" 2>&1
    fi
    if grep -qE "$expect" "$log"; then
        echo "$name: as expected: $(grep -m1 -oE "$expect" "$log")"
    else
        echo "$name: NOT as expected (log: $log):"
        grep -E '^soak: (FAILED|passed)' "$log" | head -n 2
        return 1
    fi
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false'
result=0
for check in "${checks[@]}"; do
    IFS='|' read -r name options expect <<<"$check"
    # The rest of the line is the expected text, alternatives joined by "|".
    expect=${check#"$name|$options|"}
    [ "$wanted" = "  " ] || [[ "$wanted" == *" $name "* ]] || continue
    run_check "$name" "$options" "$expect" &
    while [ "$(jobs -pr | wc -l)" -ge "$parallel" ]; do
        wait -n || result=1
    done
done
while [ "$(jobs -pr | wc -l)" -gt 0 ]; do
    wait -n || result=1
done
exit $result
