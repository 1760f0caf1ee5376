# Shared by scripts/check-settings-reads.sh and check-settings-writes.sh; sourced
# after sources.sh.

# Prints each call of the QSettings method $1 in the C++ sources under the folder $2
# (but the files named after it): on QSettings objects, pointers and references (found
# by their declarations in the file and its header) and on QSettings temporaries.
# Fails when it printed any.
settings_calls() {
    local method=$1 src=$2
    shift 2
    local code_awk file found=0
    code_awk=$(cat scripts/lib/code.awk)
    while IFS= read -r file; do
        grep -q 'QSettings' "$file" || continue
        awk -v names="$(declared_names "$file" QSettings)" -v method="$method" "$code_awk"'
            {
                line = code($0, 1)
                bad = 0
                if (line ~ ("QSettings[[:space:]]*\\(.*\\)[[:space:]]*\\.[[:space:]]*" method "[[:space:]]*\\(")) bad = 1
                if (names != "" && line ~ ("(^|[^A-Za-z0-9_.>])\\**(" names ")\\)?[[:space:]]*(\\.|->)[[:space:]]*" method "[[:space:]]*\\(")) bad = 1
                if (bad) { printf "%s:%d: %s\n", FILENAME, FNR, $0; hits = 1 }
            }
            END { exit hits ? 1 : 0 }' "$file" || found=1
    done < <(checked_sources "$src" "$@")
    return $found
}
