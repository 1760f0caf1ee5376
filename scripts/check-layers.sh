#!/bin/bash
# Fails when a library links one of a higher layer: the libraries depend one way
# only, lowest first. Reads the link graph CMake writes for the given (configured)
# build folder; without one it configures a scratch folder first.
# Usage: scripts/check-layers.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

# Every library of the project, lowest first: each may link only those before it.
# A new library gets its place here.
LAYERS=(
    QorvexApiCore QorvexApiUser QorvexApiNet QorvexApi     # protocol library
    TsProjectFiles TsTagDatabase TsPageSettings            # project files, tag database
    TsWidgets                                              # widget kit and style
    TsCore                                                 # protocol client, state machine, settings, logging
    TsAlarms                                               # alarm list, sounds, acknowledgement
    TsPages                                                # page runtime
    TsCharts                                               # charts, gauges, tables, map
    TsReports TsReportWindow                               # exports; report window
    TsApp                                                  # main window, start-up
)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=${1:-}
if [ -n "$build" ]; then
    build=$(cd "$build" && pwd)
else
    build=$tmp/build
    cmake -S . -B "$build" -G Ninja -DTESSAVANE_TESTS=OFF -DTESSAVANE_BENCH=OFF -DTESSAVANE_FUZZ=OFF >/dev/null
fi
# Only the whole graph, not one file per target.
printf 'set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n' \
    >"$tmp/CMakeGraphVizOptions.cmake"
(cd "$tmp" && cmake --graphviz="$tmp/graph.dot" "$build" >/dev/null)

# Edges carry their target names as a comment: "node1" -> "node2"  // TsPages -> TsCore
awk -v layers="${LAYERS[*]}" '
BEGIN { n = split(layers, list, " "); for (i = 1; i <= n; ++i) rank[list[i]] = i }
/label = "/ && !/->/ {
    name = $0; sub(/.*label = "/, "", name); sub(/".*/, "", name)
    if (name ~ /^(Ts|QorvexApi)[A-Za-z]*$/ && !(name in rank)) unknown[name] = 1
}
/->/ && /\/\// {
    sub(/.*\/\/ */, ""); from = $1; to = $3
    if (!(from in rank) || !(to in rank)) next
    ++links
    if (rank[to] >= rank[from]) { print "upward link: " from " -> " to; bad = 1 }
}
END {
    for (t in unknown) { print "library without a layer (add it to scripts/check-layers.sh): " t; bad = 1 }
    if (!links) { print "no links between the project libraries found: graph not read"; bad = 1 }
    if (bad) exit 1
    print "layers: " links " links, all one way"
}' "$tmp/graph.dot"
