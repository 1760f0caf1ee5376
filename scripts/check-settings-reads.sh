#!/bin/bash
# Fails when the client reads a settings value other than through SettingValue
# (Tessavane/projectfiles/settingvalue.h), which gives the default with a warning
# for a value of the wrong type, an empty one or one out of its range, where Qt's
# own conversions would pass on a 0, a wrapped number or "true" for any word.
# Flags value() calls on QSettings objects, pointers and references (found by their
# declarations in the file and its header) and on QSettings temporaries.
# Prints each offending line.
# Usage: scripts/check-settings-reads.sh [source folder, default Tessavane]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sources.sh
source scripts/lib/settingscalls.sh
src=${1:-Tessavane}

ALLOWED=(
    Tessavane/projectfiles/settingvalue.cpp # the one mechanism
)

found=0
settings_calls value "$src" "${ALLOWED[@]}" || found=1

if [ $found = 1 ]; then
    echo "Settings must be read through SettingValue (Tessavane/projectfiles/settingvalue.h) so that a" >&2
    echo "wrong, empty or out-of-range value gives the default with a warning." >&2
    exit 1
fi
echo "Every settings read goes through SettingValue."
