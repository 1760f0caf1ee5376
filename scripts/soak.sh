#!/bin/bash
# Soak run: fresh seeds against the simulator for MINUTES minutes in all
# (default 60), each seed for SEED_MINUTES (default 10), up to PARALLEL of
# them at a time (default 1, at most 3). BUILDS names the trees the seeds
# take in turn:
#   asan     build/asan, the sanitizer build (scripts/test.sh configures it);
#            its bounds are loose stall bounds (a step of 2 s, a hold of 6 s)
#   release  build/soak-release, the client optimised with the soak built,
#            configured here when missing; the tight bounds (a step of sliced
#            work 120 ms, a hold of the GUI thread 2 s)
# (default "asan release": half the seeds on each). Once a seed fails no new
# one starts; each failing seed's log and journal stay in LOGS (default
# build/soak-logs), and the journal replays its steps (docs/soak.md).
#   scripts/soak.sh [MINUTES] [FIRST_SEED]
# SERVERNUM: the first X display number tried (default 99); a seed running
# beside others tries from SERVERNUM + 3 * its place.
set -u
cd "$(dirname "$0")/.."
MINUTES=${1:-60}
SEED=${2:-$(date +%s)}
SEED_MINUTES=${SEED_MINUTES:-10}
PARALLEL=${PARALLEL:-1}
BUILDS=${BUILDS:-asan release}
LOGS=${LOGS:-build/soak-logs}
[ "$PARALLEL" -ge 1 ] && [ "$PARALLEL" -le 3 ] || {
    echo "PARALLEL: 1 to 3" >&2
    exit 2
}

tree() {
    case $1 in
    asan) echo build/asan ;;
    release) echo build/soak-release ;;
    *)
        echo "unknown build $1 (asan or release)" >&2
        return 1
        ;;
    esac
}

read -r -a builds <<<"$BUILDS"
for b in "${builds[@]}"; do
    dir=$(tree "$b") || exit 2
    if [ "$b" = release ] && [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAVANE_BENCH=OFF \
            -DTESSAVANE_FUZZ=OFF >/dev/null || exit 1
    fi
    cmake --build "$dir" --target soakrun simserver -j "${JOBS:-2}" || exit 1
done
mkdir -p "$LOGS"
LOGS=$(cd "$LOGS" && pwd)
# Map pages run the browser engine, which needs a display.
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_LOGGING_RULES='qt.qpa.*=false'
export XDG_RUNTIME_DIR=$LOGS/xdg-runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# One seed on its build, on the display place PLACE; prints its verdict when it ends.
run_seed() {
    local seed=$1 build=$2 minutes=$3 place=$4
    local name=seed-$seed-$build
    local log=$LOGS/$name.log journal=$LOGS/$name.journal
    echo "seed $seed on $build for $minutes min (log: $log)"
    if xvfb-run -a -n $((${SERVERNUM:-99} + 3 * place)) -s "-screen 0 1600x1200x24" \
        "$(tree "$build")/tests_soak/soakrun" --seed "$seed" --duration $((minutes * 60)) \
        --journal "$journal" >"$log" 2>&1; then
        rm -f "$journal"
        grep '^soak: passed' "$log" | sed "s/^/seed $seed on $build: /"
    else
        touch "$failures/$name"
        echo "seed $seed on $build FAILED; the end of its log ($log, journal $journal):"
        grep -v '^ *#' "$log" | tail -n 60
    fi
}

failures=$(mktemp -d)
trap 'rm -rf "$failures"' EXIT
end=$(($(date +%s) + MINUTES * 60))
n=0
while true; do
    left=$(((end - $(date +%s)) / 60))
    minutes=$((left < SEED_MINUTES ? left : SEED_MINUTES))
    [ "$minutes" -lt 1 ] && break
    [ -n "$(ls -A "$failures")" ] && break
    build=${builds[$((n % ${#builds[@]}))]}
    run_seed "$SEED" "$build" "$minutes" $((n % PARALLEL)) &
    SEED=$((SEED + 1))
    n=$((n + 1))
    # The next starts when one of the running ends.
    while [ "$(jobs -pr | wc -l)" -ge "$PARALLEL" ]; do
        wait -n
    done
done
wait
[ -z "$(ls -A "$failures")" ]
