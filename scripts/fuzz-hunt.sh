#!/bin/bash
# Fuzz hunt: every fuzz target from a fresh seed for SECONDS seconds (default 600),
# JOBS at a time (default 2), under the sanitizer build, each growing its own corpus in
# $BUILD/fuzz-hunt/<target> across runs. The test command's runs start from a fixed
# seed; this is where new inputs are looked for. A failing input is left in
# <target>/art/ and the end of the target's log is printed.
#   scripts/fuzz-hunt.sh [SECONDS] [target...]
set -u
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/asan}
SECONDS_EACH=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls fuzz | sort)
for t in "${targets[@]}"; do
    [ -f "fuzz/$t/CMakeLists.txt" ] || { echo "no fuzz target $t" >&2; exit 2; }
done
cmake --build "$BUILD" --target "${targets[@]/#/fuzz_}" -j "${JOBS:-2}" || exit 1
ROOT=$PWD
HUNT=$ROOT/$BUILD/fuzz-hunt
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

hunt() {
    local t=$1 dir=$HUNT/$1 dict=()
    mkdir -p "$dir/corpus" "$dir/art" "$dir/config" "$dir/data" "$dir/cache"
    [ -f "$ROOT/fuzz/$t/$t.dict" ] && dict=("-dict=$ROOT/fuzz/$t/$t.dict")
    if (cd "$dir" && XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache \
        "$ROOT/$BUILD/fuzz_$t/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=4096 \
        -print_final_stats=0 -artifact_prefix="$dir/art/" "${dict[@]}" corpus "$ROOT/fuzz/$t/corpus" \
        >"$dir/log.txt" 2>&1); then
        echo "$t: passed ($(grep -m1 -o 'Seed: [0-9]*' "$dir/log.txt"))"
    else
        echo "$t: FAILED ($(grep -m1 -o 'Seed: [0-9]*' "$dir/log.txt")); the end of $dir/log.txt:"
        tail -n 40 "$dir/log.txt"
        return 1
    fi
}
export -f hunt
export BUILD ROOT HUNT SECONDS_EACH
printf '%s\n' "${targets[@]}" | xargs -P "${JOBS:-2}" -I{} bash -c 'hunt {}'
