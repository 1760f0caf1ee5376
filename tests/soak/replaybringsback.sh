#!/bin/bash
# A replay brings the client to the state its journal met: a journal whose
# every step met "running" replayed in a client that starts logged out must
# log in by itself (as the run's last user, here nobody yet: the replay's own
# first login) and meet "running" at each step, with no step reported as one
# it could not reach.
#   tests/soak/replaybringsback.sh SOAKRUN
set -u
soakrun=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
steps=8
{
    echo "slot 0 out [whole]: log in as operator"
    for slot in $(seq 1 $((steps - 1))); do
        echo "slot $slot running [touch item]: click item 0 of 3 on page 2"
    done
} >"$work/journal"
"$soakrun" --seed 5 --duration 60 --steps "$steps" --restart-percent 0 --no-probes \
    --replay "$work/journal" --journal "$work/replay" >"$work/log" 2>&1
status=$?
fail() {
    echo "FAILED: $*"
    grep -E '^soak: ' "$work/log" | head -n 20
    echo "its journal:"
    grep -E '^(slot|- replay)' "$work/replay" | head -n 40
    exit 1
}
[ "$status" -eq 0 ] || fail "the replay ended with $status"
! grep -q 'cannot reach the state' "$work/log" || fail "a step did not reach its journal's state"
for slot in $(seq 1 $((steps - 1))); do
    grep -qE "^slot $slot running" "$work/replay" || fail "step $slot did not meet running"
done
echo "the replay brought the client to each step's state"
