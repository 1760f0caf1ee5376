#!/bin/bash
# Brings the translation files in line with the client's texts. New texts arrive
# unfinished in the Turkish file; translate them (Qt Linguist or by hand) before committing.
# The English file holds only the plural forms, the one thing English needs translated.
set -euo pipefail
cd "$(dirname "$0")/.."
LANG_DIR=${1:-Tessavane/lang}
# The report window's form is made of parts (reportwidget*.ui), each a class of
# its own, whose texts the window translates in its one context (reportFormTr).
# lupdate takes a form's context from its class, so it reads copies of the
# parts that name the window.
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
cp -r Tessavane "$src/"
for ui in "$src"/Tessavane/reports/window/reportwidget*.ui; do
    sed -i '0,/<class>[^<]*<\/class>/s//<class>ReportWidget<\/class>/' "$ui"
done
OPTS=(-silent -locations none -no-obsolete -recursive "$src/Tessavane")
lupdate "${OPTS[@]}" -source-language en -target-language tr -ts "$LANG_DIR/tessavane_tr.ts"
lupdate "${OPTS[@]}" -pluralonly -source-language en -target-language en -ts "$LANG_DIR/tessavane_en.ts"
