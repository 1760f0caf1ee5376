#!/bin/bash
# Soak run: seeds in turn against the simulator under the sanitizer build,
# for MINUTES minutes in all (default 60), each seed for SEED_MINUTES
# (default 10). Stops at the first failing seed and leaves its log.
#   scripts/soak.sh [MINUTES] [FIRST_SEED]
# SERVERNUM: the first X display number tried (default 99).
set -u
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/asan}
MINUTES=${1:-60}
SEED=${2:-$(date +%s)}
SEED_MINUTES=${SEED_MINUTES:-10}
LOGS=${LOGS:-$BUILD/soak-logs}
cmake --build "$BUILD" --target soakrun simserver -j "${JOBS:-2}" || exit 1
mkdir -p "$LOGS" "$BUILD/xdg-runtime"
chmod 700 "$BUILD/xdg-runtime"
# Map pages run the browser engine, which needs a display.
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_LOGGING_RULES='qt.qpa.*=false'
export XDG_RUNTIME_DIR=$PWD/$BUILD/xdg-runtime
end=$(($(date +%s) + MINUTES * 60))
while [ "$(date +%s)" -lt "$end" ]; do
    left=$(((end - $(date +%s)) / 60))
    minutes=$((left < SEED_MINUTES ? left : SEED_MINUTES))
    [ "$minutes" -lt 1 ] && break
    log=$LOGS/seed-$SEED.log
    echo "seed $SEED for $minutes min (log: $log)"
    if ! xvfb-run -a -n "${SERVERNUM:-99}" -s "-screen 0 1600x1200x24" "$BUILD/tests_soak/soakrun" --seed "$SEED" --duration $((minutes * 60)) >"$log" 2>&1; then
        echo "seed $SEED FAILED; the end of its log:"
        tail -n 60 "$log"
        exit 1
    fi
    grep '^soak: passed' "$log"
    SEED=$((SEED + 1))
done
