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
#   tests/soak/replaycheck.sh SOAKRUN SEED SECONDS [SOAKRUN OPTIONS...]
set -u
soakrun=$1 seed=$2 seconds=$3
shift 3
enough=10
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for attempt in 1 2 3; do
    for run in first second; do
        if ! "$soakrun" --seed "$seed" --duration "$seconds" --journal "$dir/$run" "$@" >"$dir/$run.log" 2>&1; then
            echo "the $run run of seed $seed failed:"
            grep -v '^ *#' "$dir/$run.log" | tail -n 40
            exit 1
        fi
        grep '^slot ' "$dir/$run" >"$dir/$run.raw"
        sed -E 's/^slot [0-9]+ ([a-z]+).*/\1/' "$dir/$run.raw" >"$dir/$run.met"
        sed -E 's/^(slot [0-9]+) [a-z]+/\1/' "$dir/$run.raw" |
            sed -E 's/^slot [0-9]+ \[whole( [^]]*)?\]: (.*)/=\2/; t; s/^slot [0-9]+ \[([^]]*)\]:.*/\1/; t; s/^slot [0-9]+: //' |
            sed -E '/^=/b; s/^(server: [^ ]+).*/\1/; t; s/[:(].*//; s/ [0-9].*//; s/ +$//' >"$dir/$run.steps"
    done
    first=$(wc -l <"$dir/first.steps")
    second=$(wc -l <"$dir/second.steps")
    steps=$((first < second ? first : second))
    parted=$(cmp <(head -n "$steps" "$dir/first.met") <(head -n "$steps" "$dir/second.met") 2>/dev/null |
        sed -nE 's/.* line ([0-9]+)$/\1/p')
    same=$((${parted:-$((steps + 1))} - 1))
    line=$(cmp <(head -n "$same" "$dir/first.steps") <(head -n "$same" "$dir/second.steps") 2>/dev/null |
        sed -nE 's/.* line ([0-9]+)$/\1/p')
    if [ -n "$line" ]; then
        echo "seed $seed does not replay: the two runs part at the ${line}th of $same steps, in the same state:"
        echo "  first run:  $(sed -n "${line}p" "$dir/first.raw")"
        echo "  second run: $(sed -n "${line}p" "$dir/second.raw")"
        echo "the steps before it (first run):"
        sed -n "$((line > 5 ? line - 5 : 1)),$((line - 1))p" "$dir/first.raw"
        exit 1
    fi
    if [ -n "$parted" ]; then
        echo "seed $seed: the client's timing parted the runs at the ${parted}th step, which met another state in each:"
        echo "  first run:  $(sed -n "${parted}p" "$dir/first.raw")"
        echo "  second run: $(sed -n "${parted}p" "$dir/second.raw")"
    fi
    if [ "$same" -ge "$enough" ]; then
        echo "seed $seed replays: $same steps the same"
        exit 0
    fi
    echo "seed $seed: only $same steps to compare (attempt $attempt of 3)"
done
exit 1
