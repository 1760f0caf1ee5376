#!/bin/bash
# Fails when a JSON text is read other than through JsonText::read
# (QorvexApi/message/jsontext.h), which refuses a text that repeats a name in one
# object before Qt's reader leaks the container it drops. Flags QJsonDocument::fromJson.
# Prints each offending line.
# Usage: scripts/check-json-reads.sh [source folder...; default QorvexApi Tessavane tools fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sources.sh
CODE_AWK=$(cat scripts/lib/code.awk)
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(QorvexApi Tessavane tools fuzz)

ALLOWED=(QorvexApi/message/jsontext.cpp) # the one mechanism

found=0
for src in "${folders[@]}"; do
    while IFS= read -r file; do
        awk "$CODE_AWK"'
            {
                line = code($0, 1)
                if (line ~ /QJsonDocument[[:space:]]*::[[:space:]]*fromJson[[:space:]]*\(/) {
                    printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1
                }
            }
            END { exit hits ? 1 : 0 }' "$file" || found=1
    done < <(checked_sources "$src" "${ALLOWED[@]}")
done

if [ $found = 1 ]; then
    echo "JSON texts must be read through JsonText::read (QorvexApi/message/jsontext.h), which refuses" >&2
    echo "a repeated name before Qt's reader leaks what it drops." >&2
    exit 1
fi
echo "Every JSON text is read through JsonText::read."
