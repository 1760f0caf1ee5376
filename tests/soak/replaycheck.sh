#!/bin/bash
# A seed replays: runs it twice and compares the schedule's actions step for
# step (the journal's "slot N ..." lines, up to the shorter run's last). A line
# drawn from (seed, step) alone ("slot N [whole ...]": a log in, a log out, a
# stay out, a server fault, a client restart) is compared whole, with every
# number it drew; any other by what it drew (else the action's name, a server
# command's word), since what the action met (rows in a list, the page or
# item it picked among those shown, a value, a page still loading) depends on
# timing; which action each step drew may not. Lines outside the schedule
# ("- ...": dialogs, probes, timed undos, what a restarted client did) are
# not compared.
#   tests/soak/replaycheck.sh SOAKRUN SEED SECONDS [SOAKRUN OPTIONS...]
set -u
soakrun=$1 seed=$2 seconds=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for run in first second; do
    if ! "$soakrun" --seed "$seed" --duration "$seconds" --journal "$dir/$run" "$@" >"$dir/$run.log" 2>&1; then
        echo "the $run run of seed $seed failed:"
        grep -v '^ *#' "$dir/$run.log" | tail -n 40
        exit 1
    fi
    grep '^slot ' "$dir/$run" >"$dir/$run.raw"
    sed -E 's/^slot [0-9]+ \[whole( [^]]*)?\]: (.*)/=\2/; t; s/^slot [0-9]+ \[([^]]*)\]:.*/\1/; t; s/^slot [0-9]+: //' \
        "$dir/$run.raw" |
        sed -E '/^=/b; s/^(server: [^ ]+).*/\1/; t; s/[:(].*//; s/ [0-9].*//; s/ +$//' >"$dir/$run.steps"
done
first=$(wc -l <"$dir/first.steps")
second=$(wc -l <"$dir/second.steps")
steps=$((first < second ? first : second))
if [ "$steps" -lt 10 ]; then
    echo "seed $seed: only $steps steps to compare"
    exit 1
fi
line=$(cmp <(head -n "$steps" "$dir/first.steps") <(head -n "$steps" "$dir/second.steps") 2>/dev/null |
    sed -nE 's/.* line ([0-9]+)$/\1/p')
if [ -n "$line" ]; then
    echo "seed $seed does not replay: the two runs part at the ${line}th of $steps steps:"
    echo "  first run:  $(sed -n "${line}p" "$dir/first.raw")"
    echo "  second run: $(sed -n "${line}p" "$dir/second.raw")"
    echo "the steps before it (first run):"
    sed -n "$((line > 5 ? line - 5 : 1)),$((line - 1))p" "$dir/first.raw"
    exit 1
fi
echo "seed $seed replays: $steps steps the same"
