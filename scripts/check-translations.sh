#!/bin/bash
# Fails when a translation file no longer matches the client's texts (a text added,
# changed or removed without updating it) or holds an untranslated entry.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp Tessavane/lang/tessavane_*.ts "$work/"
./scripts/update-translations.sh "$work" >/dev/null
rc=0
for ts in Tessavane/lang/tessavane_*.ts; do
    if ! cmp -s "$ts" "$work/$(basename "$ts")"; then
        echo "translations: $ts does not match the sources; run scripts/update-translations.sh" >&2
        diff -u "$ts" "$work/$(basename "$ts")" | head -40 >&2 || true
        rc=1
    fi
    if grep -q 'type="unfinished"' "$ts"; then
        echo "translations: $ts has untranslated entries:" >&2
        grep -B3 'type="unfinished"' "$ts" | grep '<source>' | head -20 >&2
        rc=1
    fi
done
exit $rc
