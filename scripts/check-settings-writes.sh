#!/bin/bash
# Fails when the client writes a settings value outside the places that know how two
# clients of the same user share the file: ProjectSettings writes only the keys this
# client changed and merges list-valued keys (saved profiles, hidden columns, cached
# pages) with what the other client wrote, under the file's lock
# (Tessavane/projectfiles/settinglist.h). A list written whole elsewhere would drop the
# other client's change. Flags setValue() on QSettings objects, pointers and
# references (found by their declarations in the file and its header) and on QSettings
# temporaries. Prints each offending line.
# Usage: scripts/check-settings-writes.sh [source folder, default Tessavane]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sources.sh
source scripts/lib/settingscalls.sh
src=${1:-Tessavane}

# Whole files allowed, and why.
ALLOWED=(
    Tessavane/core/projectsettings.cpp          # the one mechanism
    Tessavane/core/filelogger.cpp               # the logging defaults, written once when missing
    Tessavane/core/projectreadahead.cpp         # one text per server and user, the last project loaded
    Tessavane/reports/window/reportwidget.cpp   # the report window's language, one text
    Tessavane/reports/pickers/pickeditemlist.cpp # favourites: written for other tools, never read back
)

found=0
settings_calls setValue "$src" "${ALLOWED[@]}" || found=1

if [ $found = 1 ]; then
    echo "Settings are written through ProjectSettings (Tessavane/core/projectsettings.h), which writes only" >&2
    echo "the keys this client changed and merges lists with another client's changes." >&2
    exit 1
fi
echo "Every settings write goes through ProjectSettings."
