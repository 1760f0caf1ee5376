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
CODE_AWK=$(cat scripts/lib/code.awk)
src=${1:-Tessavane}

ALLOWED=(
    Tessavane/projectfiles/settingvalue.cpp # the one mechanism
)

found=0
while IFS= read -r file; do
    grep -q 'QSettings' "$file" || continue
    awk -v names="$(declared_names "$file" QSettings)" "$CODE_AWK"'
        {
            line = code($0, 1)
            bad = 0
            if (line ~ /QSettings[[:space:]]*\(.*\)[[:space:]]*\.[[:space:]]*value[[:space:]]*\(/) bad = 1
            if (names != "" && line ~ ("(^|[^A-Za-z0-9_.>])\\**(" names ")\\)?[[:space:]]*(\\.|->)[[:space:]]*value[[:space:]]*\\(")) bad = 1
            if (bad) { printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1 }
        }
        END { exit hits ? 1 : 0 }' "$file" || found=1
done < <(checked_sources "$src" "${ALLOWED[@]}")

if [ $found = 1 ]; then
    echo "Settings must be read through SettingValue (Tessavane/projectfiles/settingvalue.h) so that a" >&2
    echo "wrong, empty or out-of-range value gives the default with a warning." >&2
    exit 1
fi
echo "Every settings read goes through SettingValue."
