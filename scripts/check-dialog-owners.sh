#!/bin/bash
# Fails on a dialog or message box made on the heap at a place not listed below with
# what owns it and closes it, and on one made without the window it belongs to:
# a heap dialog made without arguments, or the client's message dialog made
# without a parent (it shows itself at once, before NestedLoop could give it the
# owner's window; DialogHost::windowFor gives it one). Every other dialog without
# a parent gets its owner's window from NestedLoop, and one shown without any is
# placed over the main window by DialogHost's watch, with a warning in the log. A dialog run as a nested loop (NestedLoop::exec, on the
# stack) is ended by the teardown of what it was opened from
# (scripts/check-nested-loops.sh keeps those in line); one shown without a loop
# outlives its opener unless something owns it, and a page unloaded or a session
# ended under it must not leave it acting on what went. Prints each offending line.
# Usage: scripts/check-dialog-owners.sh [source folder, default Tessavane]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sources.sh
CODE_AWK=$(cat scripts/lib/code.awk)
src=${1:-Tessavane}

# file|class, and what owns the dialog and closes it.
OWNED=(
    "Tessavane/app/mainwindow.cpp|ConnectionLostDialog"        # a child of the main window
    "Tessavane/reports/reportengine.cpp|ExportProgressDialog"  # the export run's, for its length
    "Tessavane/core/fileexport.cpp|QMessageBox"                # a child of the export's window, gone when closed
    "Tessavane/core/coreapp.cpp|StatusMesageDialog"            # server information: acts on nothing, closes itself
    "Tessavane/pages/items/writerefusalnotice.cpp|StatusMesageDialog" # acts on nothing, closes itself
    "Tessavane/pages/items/unloadnotice.cpp|StatusMesageDialog" # a child of the main window, acts on nothing
    "Tessavane/pages/pagestore.cpp|SDialog"                    # a popup page, deleted with its page record
    "Tessavane/charts/items/detachdialog.cpp|DetachDialog"     # the main window's; PageWindows closes it when the pages unload
)

found=0
while IFS= read -r file; do
    allowed=""
    for entry in "${OWNED[@]}"; do
        [ "${entry%%|*}" = "$file" ] && allowed+="${allowed:+|}${entry#*|}"
    done
    awk -v allowed="$allowed" "$CODE_AWK"'
        {
            line = code($0, 1)
            bad = 0
            while (match(line, /new[[:space:]]+[A-Za-z_][A-Za-z0-9_]*(Dialog|MessageBox)([^A-Za-z0-9_]|$)/)) {
                made = substr(line, RSTART, RLENGTH)
                sub(/^new[[:space:]]+/, "", made)
                sub(/[^A-Za-z0-9_]$/, "", made)
                line = substr(line, RSTART + RLENGTH)
                if (allowed == "" || made !~ ("^(" allowed ")$")) bad = 1
            }
            orphan = code($0, 1)
            if (orphan ~ /new[[:space:]]+[A-Za-z_][A-Za-z0-9_]*(Dialog|MessageBox)[[:space:]]*(;|\([[:space:]]*\))/ ||
                orphan ~ /StatusMesageDialog([[:space:]]+[A-Za-z_][A-Za-z0-9_]*|\*?[[:space:]]*\()?[[:space:]]*\([[:space:]]*Status(Message|ValueInput)[[:space:]]*\)/)
                bad = 1
            if (bad) { printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1 }
        }
        END { exit hits ? 1 : 0 }' "$file" || found=1
done < <(checked_sources "$src")

if [ $found = 1 ]; then
    echo "A dialog shown without NestedLoop needs an owner that closes it with what it belongs to;" >&2
    echo "list it in scripts/check-dialog-owners.sh with that owner, or run it through NestedLoop." >&2
    echo "A dialog made without its window gets it from DialogHost::windowFor(opener)." >&2
    exit 1
fi
echo "Every dialog shown without a nested loop has its owner."
