#!/bin/bash
# A seed replays: runs it twice and compares the schedule's actions step for
# step (the journal's "slot N MET ..." lines). Each step draws from (seed,
# step, the state it MET: out, connecting, downloading, running); which state
# it meets the client's timing decides (a login an injected fault did or did
# not spoil), so the runs are compared up to the first step that met another
# state in each, reported as such. Before it, the same step in the same state
# must draw the same. A line drawn from (seed, step) alone ("[whole ...]": a
# log in, a log out, a stay out, a server fault, a client restart) is compared
# whole, with every number it drew; any other by what it drew (else the
# action's name, a server command's word), since what the action met (rows in
# a list, the page or item it picked among those shown, a value) depends on
# timing. Lines outside the schedule ("- ...": dialogs, probes, timed undos,
# what a restarted client did) are not compared. A pair that timing parted
# before enough steps is run again, at most three times.
# A first run that fails is replayed from its journal (soakrun --replay): each
# step meets the state it met, and the failure must come back at the same
# step, drawn alike; the check says whether it does, and fails either way
# (the seed failed).
# A failure keeps what it needs to be chased (both runs' journals and logs,
# the compared steps) in KEEP_DIR (default: replay-seedSEED in the working
# folder), and says where. It clears at its start only a KEEP_DIR it made
# itself (one holding its marker file); a folder it did not make stays as it
# is, and a failure is then kept in a new folder beside it.
#   tests/soak/replaycheck.sh SOAKRUN SEED SECONDS [SOAKRUN OPTIONS...]
set -u
soakrun=$1 seed=$2 seconds=$3
shift 3
enough=10
keep=${KEEP_DIR:-$PWD/replay-seed$seed}
marker=.replaycheck-kept
if [ -d "$keep" ] && [ ! -L "$keep" ] && [ -f "$keep/$marker" ]; then
    rm -rf "$keep"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# What it says is kept with the runs.
say() { echo "$@" | tee -a "$dir/verdict"; }
failed() {
    # Into a folder of its own only: one it did not make gets a new one beside it.
    if [ -e "$keep" ] || [ -L "$keep" ]; then
        keep=$(mktemp -d "$keep.XXXXXX") || exit 1
    fi
    mkdir -p "$keep" && cp -r "$dir"/. "$keep"/ && touch "$keep/$marker" &&
        echo "the runs' journals, logs and compared steps are kept in $keep"
    exit 1
}
# The last schedule step a failing run names, as the compared steps are: whole, or by what it drew.
failing_step() {
    sed -nE 's/^soak: the last schedule step: (slot [0-9]+) [a-z]+ (.*)$/\1 \2/p' "$1" |
        sed -E 's/^(slot [0-9]+) \[whole( [^]]*)?\]: (.*)/\1 =\3/; t; s/^(slot [0-9]+) \[([^]]*)\]:.*/\1 \2/'
}
# The first run failed: its journal replayed, the failure must come back at its step.
replay_failure() {
    local at=$1
    shift
    say "the first run of seed $seed failed at $(failing_step "$at/first.log"):"
    grep -v '^ *#' "$at/first.log" | grep -E '^soak: FAILED|^soak: the last' | head -n 2
    "$soakrun" --seed "$seed" --duration "$seconds" --journal "$at/replay" --replay "$at/first" "$@" \
        >"$at/replay.log" 2>&1
    local first replayed upto parted
    first=$(failing_step "$at/first.log")
    replayed=$(failing_step "$at/replay.log")
    # Every step up to the failing one met the journal's state and drew alike: a replay that
    # met other states and came to the same step by chance does not replay it.
    compared_steps "$at/first"
    compared_steps "$at/replay"
    upto=${first#slot }
    upto=${upto%% *}
    parted=$(diff <(steps_upto "$at/first" "${upto:--1}") <(steps_upto "$at/replay" "${upto:--1}") |
        grep -m1 '^[<>]' | cut -c3-)
    if [ -n "$first" ] && [ "$first" = "$replayed" ] && [ -z "$parted" ] &&
        [ "$(grep -m1 '^soak: FAILED' "$at/first.log" | cut -c1-60)" = "$(grep -m1 '^soak: FAILED' "$at/replay.log" | cut -c1-60)" ]; then
        say "seed $seed's failure replays from its journal: $first, failing alike"
    else
        say "seed $seed's failure does not replay from its journal: ${replayed:-no failing step} (replayed), $first (first run)"
        [ -z "$parted" ] || say "  the replay parted from its journal at step ${parted%%$'\t'*} (step, state met, what it drew): $parted"
        grep -E '^soak: FAILED|^soak: replay' "$at/replay.log" | head -n 3 | tee -a "$dir/verdict"
    fi
    failed
}
# A journal's schedule steps, one line each in RUN.slots (its number), RUN.met (the
# state it met) and RUN.steps (what is compared): a step is every line its
# schedule step journalled, since one that acted writes more lines than one that
# found nothing to act on. A "[whole]" line counts whole, any other by what it
# drew, each once.
compared_steps() {
    grep '^slot ' "$1" >"$1.raw"
    sed -E 's/^(slot [0-9]+) [a-z]+/\1/' "$1.raw" |
        sed -E 's/^slot [0-9]+ \[whole( [^]]*)?\]: (.*)/=\2/; t; s/^slot [0-9]+ \[([^]]*)\]:.*/\1/; t; s/^slot [0-9]+: //' |
        sed -E '/^=/b; s/^(server: [^ ]+).*/\1/; t; s/[:(].*//; s/ [0-9].*//; s/ +$//' |
        paste -d '\t' <(sed -E 's/^slot ([0-9]+) ([a-z]+).*/\1\t\2/' "$1.raw") - |
        awk -F '\t' -v slots="$1.slots" -v met="$1.met" -v steps="$1.steps" '
            BEGIN { n = -1 }
            function flush() { if (n >= 0) { print n >slots; print m >met; print text >steps } }
            $1 != n { flush(); n = $1; m = $2; text = $3; delete seen; seen[$3] = 1; next }
            !($3 in seen) { seen[$3] = 1; text = text " + " $3 }
            END { flush() }'
    touch "$1.slots" "$1.met" "$1.steps"
}
# A run's compared steps numbered up to TO: the step, the state it met, what it drew.
steps_upto() {
    paste -d '\t' "$1.slots" "$1.met" "$1.steps" | awk -F '\t' -v to="$2" '$1 + 0 <= to'
}
# The journal lines of the steps numbered FROM to TO of a run.
step_lines() {
    awk -v from="$2" -v to="$3" '$1 == "slot" && $2 + 0 >= from && $2 + 0 <= to' "$1.raw"
}
# A step's lines, after the run's name.
say_step() {
    say "  $1 $(step_lines "$2" "$3" "$3" | sed '2,$s/^/              /')"
}
for attempt in 1 2 3; do
    at=$dir/attempt$attempt
    mkdir -p "$at"
    for run in first second; do
        if ! "$soakrun" --seed "$seed" --duration "$seconds" --journal "$at/$run" "$@" >"$at/$run.log" 2>&1; then
            [ "$run" = first ] && replay_failure "$at" "$@"
            say "the $run run of seed $seed failed:"
            grep -v '^ *#' "$at/$run.log" | tail -n 40
            failed
        fi
        compared_steps "$at/$run"
    done
    first=$(wc -l <"$at/first.steps")
    second=$(wc -l <"$at/second.steps")
    steps=$((first < second ? first : second))
    parted=$(cmp <(head -n "$steps" "$at/first.met") <(head -n "$steps" "$at/second.met") 2>/dev/null |
        sed -nE 's/.* line ([0-9]+)$/\1/p')
    same=$((${parted:-$((steps + 1))} - 1))
    line=$(cmp <(head -n "$same" "$at/first.steps") <(head -n "$same" "$at/second.steps") 2>/dev/null |
        sed -nE 's/.* line ([0-9]+)$/\1/p')
    if [ -n "$line" ]; then
        say "seed $seed does not replay: the two runs part at the ${line}th of $same steps, in the same state:"
        slot=$(sed -n "${line}p" "$at/first.slots")
        say_step "first run: " "$at/first" "$slot"
        say_step "second run:" "$at/second" "$slot"
        say "the steps before it (first run):"
        step_lines "$at/first" $((slot - 5)) $((slot - 1)) | tee -a "$dir/verdict"
        failed
    fi
    if [ -n "$parted" ]; then
        say "seed $seed: the client's timing parted the runs at the ${parted}th step, which met another state in each:"
        slot=$(sed -n "${parted}p" "$at/first.slots")
        say_step "first run: " "$at/first" "$slot"
        say_step "second run:" "$at/second" "$slot"
    fi
    if [ "$same" -ge "$enough" ]; then
        say "seed $seed replays: $same steps the same"
        exit 0
    fi
    say "seed $seed: only $same steps to compare (attempt $attempt of 3)"
done
failed
