#!/bin/bash
# The judgements' own checks: each plants a fault on purpose (--plant,
# --write-fault, --leak-mb-per-min, --slow-step-ms) and must end the run with
# that judgement's failure and no other. Each check NAME has its run without
# the fault, NAME-unplanted: the same seed with --unplanted (the plant's
# action brought forward alike, its fault left out), which must pass (code 0,
# no sanitizer report) and show in its figures that the judgement was made.
# Too long for every test run (a restart that never shows values waits out its
# bound, the heap needs ten minutes), they are run by hand, a few at a time;
# `ctest -L soak` runs the step bound's and the write checks' own.
#   tests/soak/plantchecks.sh BUILD [CHECK...]
# BUILD: build/asan or build/soak-release; CHECK: names below or NAME-unplanted
# (default all, each with its unplanted run).
# PARALLEL: checks at a time (default 2, at most 3). Logs in BUILD/plant-logs.
# SERVERNUM: the first X display number tried (default 110, clear of the soak
# runs' :99 up); a check running beside others tries from SERVERNUM + 3 * its
# place.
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
    "ended-untold|--seed 4 --duration 300 --write-fault ended-untold|the login page of the session the server then turned away does not tell it"
    "heap|--seed 22 --duration 600 --leak-mb-per-min 5|the heap while logged out rose|the heap's half-minute floors rose"
    "replay|REPLAY 31 240 --plant fail-after:120|failure replays from its journal: slot [0-9]+ touch item"
)
# The tight bounds of the release tree: a hold of the GUI thread outside sliced
# work past 2 s, and one step of sliced work of 300 ms past 120 ms.
[ "$release" = 1 ] && checks+=(
    "gui-hold|--seed 1 --duration 60 --plant gui-hold|the GUI thread has not turned for"
    "step|--seed 1 --duration 60 --slow-step-ms 300|sliced GUI-thread work \\(the soak's own slow step\\) took"
)
# Each check's unplanted run: its length in seconds (the planted run's where
# empty), and what its figures must show besides its pass: the judgement made
# (an extended regular expression; empty where every run makes it). The replay's
# run without its fault is its own second run.
declare -A unplanted=(
    [outliving-notice]="180|windows open at a leave closed in time [1-9]"
    [outliving-item]="180|windows open at a leave closed in time [1-9]"
    [restart-wrong-page]="|client restarts judged [1-9][0-9]* \\(their reopened pages [1-9]"
    [restart-no-values]="|client restarts judged [1-9][0-9]* \\(their reopened pages [1-9]"
    [rights-kept]="240|pages against the rights in force [1-9][0-9]* times \\([1-9]"
    [alarms-stale]="120|alarm list compared with the server's [1-9][0-9]* times.*second stations [1-9]"
    [wrong-shown]="150|page texts with the server's values [1-9][0-9]* times"
    [station-gives-up]="|unattended stations back [1-9]"
    [lost-in-blip]="|[1-9][0-9]* of them through a link blip"
    [untold]="240|writes that reached the server [1-9]"
    [ended-untold]="|lost in a link blip and told [1-9]"
    # A leak fails the floors' slope over the bound in two judgements in a row: two at least.
    [heap]="|the floors' slope at the end .* judged ([2-9]|[1-9][0-9]+) times"
    [gui-hold]="|"
    [step]="|"
)

wanted=" $* "
run_check() {
    local name=$1 options=$2 expect=$3 place=$4
    local log=$logs/$name.log
    local display=$((${SERVERNUM:-110} + 3 * place))
    if [ "${options%% *}" = REPLAY ]; then
        # A seed failing on purpose at a step timing puts elsewhere in another run: replayed from its journal.
        # shellcheck disable=SC2086
        KEEP_DIR=$logs/replay-kept xvfb-run -a -n "$display" -s "-screen 0 1600x1200x24" tests/soak/replaycheck.sh "$soakrun" \
            ${options#REPLAY } >"$log" 2>&1
        if grep -qE "$expect" "$log"; then
            echo "$name: fails as planted: $(grep -m1 -oE "$expect" "$log")"
            return 0
        fi
    else
        # shellcheck disable=SC2086
        xvfb-run -a -n "$display" -s "-screen 0 1600x1200x24" "$soakrun" $options >"$log" 2>&1
        local status=$?
        # The run's verdict: a judgement's failure, or the GUI watch's hang.
        local failed
        failed=$(grep -m1 -E '^soak: (FAILED: |the GUI thread has not turned for )' "$log")
        if [[ "$name" == *-unplanted ]]; then
            # The same seed without its fault passes, its judgement made: its code 0, as a
            # sanitizer's report at the exit, after the figures, ends it otherwise.
            local made=${unplanted[${name%-unplanted}]#*|}
            if [ "$status" -eq 0 ] && [ -z "$failed" ] && grep -q '^soak: passed' "$log" &&
                { [ -z "$made" ] || grep -qE "$made" "$log"; }; then
                echo "$name: passes: $(grep -m1 -oE "${made:-^soak: passed: [0-9]+ steps}" "$log")"
                return 0
            fi
        elif grep -qE "$expect" <<<"$failed"; then
            # The failure the fault's own judgement gives, and no other.
            echo "$name: fails as planted: $(grep -m1 -oE "$expect" <<<"$failed")"
            return 0
        fi
    fi
    echo "$name: NOT as expected (log: $log):"
    grep -E '^soak: (FAILED|passed)|^==[0-9]+==ERROR' "$log" | head -n 2
    return 1
}
# A check's options with its fault left out and its length, if it has one of its own.
unplanted_options() {
    local name=$1 options=$2
    local seconds=${unplanted[$name]%%|*}
    [ -n "$seconds" ] && options=$(sed -E "s/--duration [0-9]+/--duration $seconds/" <<<"$options")
    echo "$options --unplanted"
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false'
result=0
started=0
for check in "${checks[@]}"; do
    IFS='|' read -r name options expect <<<"$check"
    # The rest of the line is the expected text, alternatives joined by "|".
    expect=${check#"$name|$options|"}
    runs=()
    all=0
    [ "$wanted" = "  " ] && all=1
    { [ "$all" = 1 ] || [[ "$wanted" == *" $name "* ]]; } && runs+=("$name")
    [ -n "${unplanted[$name]+set}" ] && { [ "$all" = 1 ] || [[ "$wanted" == *" $name-unplanted "* ]]; } &&
        runs+=("$name-unplanted")
    for run in "${runs[@]}"; do
        # Checks started in turn take the display places in turn.
        place=$((started % parallel))
        started=$((started + 1))
        if [ "$run" = "$name" ]; then
            run_check "$run" "$options" "$expect" "$place" &
        else
            run_check "$run" "$(unplanted_options "$name" "$options")" "$expect" "$place" &
        fi
        while [ "$(jobs -pr | wc -l)" -ge "$parallel" ]; do
            wait -n || result=1
        done
    done
done
while [ "$(jobs -pr | wc -l)" -gt 0 ]; do
    wait -n || result=1
done
exit $result
