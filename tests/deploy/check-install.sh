#!/bin/bash
# Installs the build into a fresh prefix, checks the layout the program and the
# desktop expect, then starts the installed client (offscreen, in Turkish, with
# file logging) until it has loaded its built-in components and its translation.
set -euo pipefail
BUILD=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/tessavane lib/tessavane/tessavane lib/tessavane/components.compro \
         lib/tessavane/lang/tessavane_tr.qm share/applications/tessavane.desktop \
         share/icons/hicolor/scalable/apps/tessavane.svg bin/tessavane-simserver bin/tessavane-demoproject; do
    [ -e "$PREFIX/$f" ] || fail "$f not installed"
done
grep -q '^Exec=tessavane' "$PREFIX/share/applications/tessavane.desktop" || fail "desktop entry runs no tessavane"
grep -q '^Icon=tessavane$' "$PREFIX/share/applications/tessavane.desktop" || fail "desktop entry names no icon"

# A user of its own: Turkish chosen, file logging into its settings folder.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share
mkdir -p "$XDG_CONFIG_HOME/TOLVARIN"
printf '[Other]\nLanguage=tr\n' >"$XDG_CONFIG_HOME/TOLVARIN/LocaleSettings.ini"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
LOG=$XDG_CONFIG_HOME/Tolvarin/log_sentrovaclient.txt
(cd "$WORK" && exec "$PREFIX/bin/tessavane" -debug) >"$WORK/client.out" 2>&1 &
pid=$!
found=0
for _ in $(seq 1 240); do
    if [ -f "$LOG" ] && grep -q 'compFile ok' "$LOG" &&
        grep -q "Translation loaded: .*lib/tessavane/lang/tessavane_tr.qm" "$LOG"; then
        found=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$found" != 1 ]; then
    echo "--- client output" >&2; cat "$WORK/client.out" >&2 || true
    echo "--- log" >&2; cat "$LOG" >&2 || true
    fail "the installed client did not load its components and translation"
fi
echo "installed client loaded its components and the Turkish translation"
