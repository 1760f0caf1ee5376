#!/bin/bash
# The plant checks judge each run by its own verdict: a planted run passes
# only on its judgement's failure, and a run without its fault only when it
# ends with code 0, saying it passed, its judgement made. A stand-in plays
# soakrun (and xvfb-run), so it needs neither a display nor the programs.
#   tests/soak/plantverdicts.sh PLANTCHECKS
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/tests_soak" "$work/bin"
echo 'CMAKE_BUILD_TYPE:STRING=Debug' >"$work/build/CMakeCache.txt"
cat >"$work/build/tests_soak/soakrun" <<'STUB'
#!/bin/bash
echo "$*" >"$(dirname "$0")/args"
printf '%b\n' "$STUB_OUT" >&2
exit "$STUB_STATUS"
STUB
cat >"$work/bin/xvfb-run" <<'STUB'
#!/bin/bash
while [ "$1" = -a ] || [ "$1" = -s ] || [ "$1" = -n ]; do
    [ "$1" != -a ] && shift
    shift
done
exec "$@"
STUB
chmod +x "$work/build/tests_soak/soakrun" "$work/bin/xvfb-run"
passed="soak: passed: 90 steps (3 server faults) in 300 s"
restarts="client restarts judged 2 (their reopened pages 1)"
failures=0
# run|what soakrun prints|its exit code|whether the check must pass
cases=(
    "restart-wrong-page|soak: FAILED: the 1st restarted client opened page 2; it saved page 3 (x)|1|pass"
    "restart-wrong-page|soak: FAILED: a dialog stayed open\nsoak: FAILED: the 1st restarted client opened page 2; it saved page 3|1|fail"
    "restart-wrong-page|$passed; $restarts|0|fail"
    "restart-wrong-page-unplanted|$passed; $restarts|0|pass"
    "restart-wrong-page-unplanted|$passed; $restarts\n==1==ERROR: LeakSanitizer: detected memory leaks|23|fail"
    "restart-wrong-page-unplanted|$passed; client restarts judged 0 (their reopened pages 0)|0|fail"
    "restart-wrong-page-unplanted|soak: FAILED: the 1st restarted client opened page 2; it saved page 3|1|fail"
    # The floors' slope fails on two judgements in a row over the bound: one shows no chance.
    "heap-unplanted|soak: heap by half minute: the floors' slope at the end 0.10 MiB a minute, at most 0.20, judged 3 times\n$passed|0|pass"
    "heap-unplanted|soak: heap by half minute: the floors' slope at the end 0.10 MiB a minute, at most 0.20, judged 1 times\n$passed|0|fail"
)
for c in "${cases[@]}"; do
    IFS='|' read -r run out status want <<<"$c"
    output=$(PATH="$work/bin:$PATH" PARALLEL=1 STUB_OUT="$out" STUB_STATUS="$status" \
        "$check" "$work/build" "$run" 2>&1)
    result=$?
    if { [ "$want" = pass ] && [ "$result" -ne 0 ]; } || { [ "$want" = fail ] && [ "$result" -eq 0 ]; }; then
        echo "FAILED: $run should $want on \"$out\" (exit $status):"
        echo "$output"
        failures=$((failures + 1))
    fi
done
# A run without its fault is the same seed with --unplanted, for its own length.
PATH="$work/bin:$PATH" STUB_OUT="$passed" STUB_STATUS=0 "$check" "$work/build" alarms-stale-unplanted >/dev/null 2>&1
args=$(cat "$work/build/tests_soak/args")
if [ "$args" != "--seed 4 --duration 120 --restart-percent 0 --plant alarms-stale --unplanted" ]; then
    echo "FAILED: alarms-stale-unplanted ran soakrun $args"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "the plant checks judge each run by its own verdict"
exit $((failures > 0))
