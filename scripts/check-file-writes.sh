#!/bin/bash
# Fails when the client writes a file other than through SafeFileWriter
# (Tessavane/projectfiles/safefilewriter.h), which writes beside the target and
# replaces it whole, so that a failed write (a full disk, no permission, a folder in
# the way) leaves the operator's file as it was and is reported. Flags a QSaveFile of
# its own, a QFile opened for writing, QFile::copy/rename/link, an image saved to a
# file name, the plotting library's file saves, fopen and std::ofstream.
# Prints each offending line.
# Usage: scripts/check-file-writes.sh [source folder, default Tessavane]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sources.sh
CODE_AWK=$(cat scripts/lib/code.awk)
src=${1:-Tessavane}

# Whole files allowed, and why.
ALLOWED=(
    Tessavane/projectfiles/safefilewriter.h # the one mechanism
    Tessavane/projectfiles/safefilewriter.cpp
    Tessavane/core/filelogger.cpp       # the log is appended to by nature; rotation renames it
    Tessavane/app/images/drawimages.cpp # a developer's drawing tool, not built
)
# The plotting library saves only by file name: allowed where it saves into a
# temporary folder that SafeFileWriter::copyFile then puts in place.
PLOT_SAVES_ALLOWED=Tessavane/charts/plot/plotterwidget.cpp

found=0
while IFS= read -r file; do
    plotAllowed=0
    [ "$file" = "$PLOT_SAVES_ALLOWED" ] && plotAllowed=1
    awk -v names="$(declared_names "$file" QFile)" -v plotAllowed="$plotAllowed" "$CODE_AWK"'
        {
            line = code($0, 1)
            bad = 0
            if (line ~ /QSaveFile/) bad = 1
            if (line ~ /QFile::(copy|rename|link)[[:space:]]*\(/) bad = 1
            if (line ~ /QFile[[:space:]]*\([^;]*\)[[:space:]]*\.[[:space:]]*open[[:space:]]*\([^)]*(WriteOnly|Append|ReadWrite)/) bad = 1
            if (names != "" && line ~ ("(^|[^A-Za-z0-9_])(" names ")[[:space:]]*(\\.|->)[[:space:]]*open[[:space:]]*\\([^)]*(WriteOnly|Append|ReadWrite)")) bad = 1
            # An image saved to a file name (a device is passed as &x or x.device()).
            if (line ~ /(\.|->)save[[:space:]]*\([[:space:]]*(QString|""|[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[,)])/) bad = 1
            if (!plotAllowed && line ~ /save(Png|Jpg|Bmp|Pdf|Rastered)[[:space:]]*\(/) bad = 1
            if (line ~ /(^|[^A-Za-z0-9_])(fopen|ofstream|fstream)([^A-Za-z0-9_]|$)/) bad = 1
            if (bad) { printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1 }
        }
        END { exit hits ? 1 : 0 }' "$file" || found=1
done < <(checked_sources "$src" "${ALLOWED[@]}")

if [ $found = 1 ]; then
    echo "Files must be written through SafeFileWriter (Tessavane/projectfiles/safefilewriter.h) so that" >&2
    echo "a failed write keeps the old file and is reported." >&2
    exit 1
fi
echo "Every file write goes through SafeFileWriter."
