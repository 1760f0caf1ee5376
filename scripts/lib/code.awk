# Shared by the source checks (scripts/check-*.sh): code(line, strings) gives the line
# of a C++ source without its comments (a block comment may span lines; the state is
# reset at each file's first line) and, when strings is set, with its string
# literals emptied.
function code(line, strings) {
    if (FNR == 1)
        inBlock = 0
    if (inBlock) {
        if (!sub(/.*\*\//, "", line))
            return ""
        inBlock = 0
    }
    gsub(/\/\*([^*]|\*[^\/])*\*\//, "", line)
    if (sub(/\/\*.*/, "", line))
        inBlock = 1
    sub(/\/\/.*/, "", line)
    if (strings)
        gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    return line
}
