#!/bin/bash
# Fails when the client starts a nested event loop of its own: a dialog's, menu's
# or event loop's exec(), processEvents(), a static message box or input, file,
# colour or font dialog, a progress dialog. While one runs, timers and the server go
# on and may tear down the objects whose handler waits in it; only the functions
# of Tessavane/widgets/kit/nestedloop.h run such loops so that teardowns wait for
# them (NestedLoop::tearDown). Prints each offending line.
# Usage: scripts/check-nested-loops.sh [source folder, default Tessavane]
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-Tessavane}

# The one place that runs nested loops, and the application's own loop.
ALLOWED=(
    Tessavane/widgets/kit/nestedloop.h
    Tessavane/widgets/kit/nestedloop.cpp
    Tessavane/app/main.cpp
)

# Comments and calls through NestedLoop are taken out before the patterns are matched.
RAW='(^|[^A-Za-z0-9_])(exec|processEvents|sendPostedEvents)[[:space:]]*\('
RAW+='|QMessageBox::(question|warning|information|critical|about|aboutQt)[[:space:]]*\('
RAW+='|Q(Input|File|Color|Font)Dialog::get[A-Za-z]*[[:space:]]*\('
RAW+='|QProgressDialog'

source scripts/lib/sources.sh
files=()
while IFS= read -r file; do
    files+=("$file")
done < <(checked_sources "$src" "${ALLOWED[@]}")

found=0
[ ${#files[@]} -gt 0 ] && awk -v raw="$RAW" "$(cat scripts/lib/code.awk)"'
    {
        line = code($0, 0)
        gsub(/NestedLoop::[A-Za-z_]+/, "", line)
        if (line ~ raw) { printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1 }
    }
    END { exit hits ? 1 : 0 }' "${files[@]}" || found=1

if [ $found = 1 ]; then
    echo "Nested loops must run through Tessavane/widgets/kit/nestedloop.h (NestedLoop::exec, message," >&2
    echo "saveFileName, processEvents, yield, wait, run) so that teardowns wait for them." >&2
    exit 1
fi
echo "No nested loop outside NestedLoop."
