# Shared by the source checks (scripts/check-*.sh); sourced.

# The C++ sources under the folder $1, one per line, but those named after it.
checked_sources() {
    local src=$1
    shift
    local file allowed skip
    while IFS= read -r -d '' file; do
        skip=0
        for allowed in "$@"; do
            [ "$file" = "$allowed" ] && skip=1
        done
        [ $skip = 1 ] || printf '%s\n' "$file"
    done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
}

# The names of the variables, members and pointers of type $2 declared in the file $1
# and in its header, joined by "|" for an awk pattern ("" when none).
declared_names() {
    local file=$1 type=$2
    local sources=("$file")
    local header="${file%.cpp}.h"
    if [ "$header" != "$file" ] && [ -f "$header" ]; then sources+=("$header"); fi
    cat "${sources[@]}" |
        grep -oE "(${type}([[:space:]]+|[[:space:]]*[*&][[:space:]]*)[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;=,)])|(${type}>[[:space:]]+[A-Za-z_][A-Za-z0-9_]*)|([A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*new[[:space:]]+${type}[^A-Za-z0-9_])" |
        sed -E "s/^${type}>?[[:space:]]*[*&]?[[:space:]]*//; s/[[:space:]]*=[[:space:]]*new.*$//; s/[[:space:]]*[({;=,)].*$//" |
        sort -u | paste -sd '|' - || true
}
