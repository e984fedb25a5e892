#!/bin/bash
# Checks that the libraries under src/ are layered: a file includes headers of its own folder
# and of the folders below it only, as the table says. The table is the house; its CMake
# targets link the same layers.
#
#   check_layers.sh <source-dir>
set -u
src=$1/src

# folder: the folders it may include from.
declare -A below=(
    [base]=""
    [compression]=""
    [resourcefile]="base"
    [config]="resourcefile base"
    [model]="config resourcefile base"
    [engine]=""
    [reader]="model config resourcefile compression base"
    [writer]="engine model config resourcefile compression base"
    [fold]="engine reader model config resourcefile compression base"
    [program]="writer reader model config resourcefile compression base"
    [tracomp]="program fold engine writer reader model config resourcefile compression base"
    [tdfview]="program writer engine reader model config resourcefile compression base"
)

status=0
declare -A owner
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    if [[ ! -v below[$layer] ]]; then
        echo "src/$layer: a folder the layer table does not know"
        status=1
        continue
    fi
    for header in "$dir"*.h; do
        [ -e "$header" ] || continue
        name=$(basename "$header")
        if [[ -v owner[$name] ]]; then
            echo "$name: in both src/${owner[$name]} and src/$layer"
            status=1
        fi
        owner[$name]=$layer
    done
done

for dir in "$src"/*/; do
    layer=$(basename "$dir")
    [[ -v below[$layer] ]] || continue
    for file in "$dir"*.h "$dir"*.cpp; do
        [ -e "$file" ] || continue
        while IFS=: read -r line name; do
            [[ -v owner[$name] ]] || continue # a system or library header
            from=${owner[$name]}
            [ "$from" = "$layer" ] && continue
            if [[ " ${below[$layer]} " != *" $from "* ]]; then
                echo "src/$layer/$(basename "$file"):$line: includes $name of src/$from, not a layer below"
                status=1
            fi
        done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
    done
done
# The targets link the same way: each folder's libraries link only those of the folders below.
declare -A folder
for dir in "$src"/*/; do
    for target in $(sed -nE 's/^add_library\(([A-Za-z_]+).*/\1/p' "$dir/CMakeLists.txt"); do
        folder[$target]=$(basename "$dir")
    done
done
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    [[ -v below[$layer] ]] || continue
    for linked in $(sed -nE 's/^target_link_libraries\([A-Za-z_]+ (PUBLIC|PRIVATE) (.*)\)/\2/p' \
                        "$dir/CMakeLists.txt"); do
        [[ -v folder[$linked] ]] || continue # Qt, threads
        from=${folder[$linked]}
        [ "$from" = "$layer" ] && continue
        if [[ " ${below[$layer]} " != *" $from "* ]]; then
            echo "src/$layer/CMakeLists.txt: links $linked of src/$from, not a layer below"
            status=1
        fi
    done
done
exit $status
