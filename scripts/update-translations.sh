#!/bin/bash
# Brings the translation files in line with the client's texts. New texts arrive
# unfinished in the Turkish file; translate them (Qt Linguist or by hand) before committing.
# The English file holds only the plural forms, the one thing English needs translated.
set -euo pipefail
cd "$(dirname "$0")/.."
LANG_DIR=${1:-Tessavane/lang}
OPTS=(-silent -locations none -no-obsolete -recursive Tessavane)
lupdate "${OPTS[@]}" -source-language en -target-language tr -ts "$LANG_DIR/tessavane_tr.ts"
lupdate "${OPTS[@]}" -pluralonly -source-language en -target-language en -ts "$LANG_DIR/tessavane_en.ts"
