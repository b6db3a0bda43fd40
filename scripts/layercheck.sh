#!/usr/bin/env bash
# The layer check of CI: a file of src/ may include the headers of its own folder and of the
# folders below it, never of one above. The folders, from the bottom up, as the README draws them:
# platform, foundation, units, engine, battleflow, dialogs, mapview, mainwindow, app. CMake keeps
# the model from linking the widget and multimedia libraries; this check covers every include,
# also those between two folders of one library. A folder of src/ that is not in the order fails
# the check until it is given its place, and so does an include that climbs out with "../".
# Then it proves that the check bites: each file in tests/layercheck/<folder>/ is checked as if it
# stood in src/<folder>/, and must be refused on its lines marked "upward", and on those alone.
set -euo pipefail
cd "$(dirname "$0")/.."

layers="platform foundation units engine battleflow dialogs mapview mainwindow app"

# upward_includes <folder> <file>...: one line "file:line: why" for each include of the files that
# reaches above the folder.
upward_includes() {
    local folder="$1"
    shift
    awk -v folder="$folder" -v order="$layers" '
        BEGIN {
            n = split(order, names, " ")
            for (i = 1; i <= n; i++) {
                rank[names[i]] = i
            }
        }
        /^[ \t]*#[ \t]*include[ \t]*["<]/ {
            path = $0
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", path)
            sub(/[">].*$/, "", path)
            if (path ~ /(^|\/)\.\.\//) {
                printf "%s:%d: includes %s, outside the folders of src/\n", FILENAME, FNR, path
            } else if (path ~ /\//) {
                top = path
                sub(/\/.*$/, "", top)
                if ((top in rank) && rank[top] > rank[folder]) {
                    printf "%s:%d: includes %s, from %s above %s\n", FILENAME, FNR, path, top, folder
                }
            }
        }' "$@"
}

# The files of a folder that the compiler reads.
code_files() {
    find "$1" -type f \( -name '*.h' -o -name '*.cpp' \) | sort
}

failed=0
for dir in src/*/; do
    folder=$(basename "$dir")
    if [[ " $layers " != *" $folder "* ]]; then
        echo "layercheck: src/$folder has no place in the order of the layers ($layers)" >&2
        failed=1
        continue
    fi
    mapfile -t files < <(code_files "$dir")
    if [ ${#files[@]} -eq 0 ]; then
        continue
    fi
    findings=$(upward_includes "$folder" "${files[@]}")
    if [ -n "$findings" ]; then
        echo "$findings" >&2
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "layercheck: a layer includes one above it (order, from the bottom: $layers)" >&2
    exit 1
fi

# The check has teeth: every probe is refused on exactly its lines marked "upward".
probes=0
for dir in tests/layercheck/*/; do
    folder=$(basename "$dir")
    while IFS= read -r probe; do
        probes=$((probes + 1))
        expected=$(grep -n '// upward$' "$probe" | cut -d: -f1 | sort -n | tr '\n' ' ')
        found=$(upward_includes "$folder" "$probe" | cut -d: -f2 | sort -n -u | tr '\n' ' ')
        if [ -z "$expected" ] || [ "$found" != "$expected" ]; then
            echo "layercheck: $probe, checked as a file of src/$folder, should be refused on" \
                "lines ${expected:-(none marked) }but was on lines ${found:-(none) }" >&2
            exit 1
        fi
    done < <(code_files "$dir")
done
if [ "$probes" -eq 0 ]; then
    echo "layercheck: no probes in tests/layercheck/" >&2
    exit 1
fi
echo "layercheck: every folder of src/ includes only its own layer and those below it"
