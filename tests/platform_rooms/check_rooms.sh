#!/usr/bin/env bash
# The platform layer's rooms stand in the order platform/CMakeLists.txt adds them, lowest first.
# A room may include its own headers and those of the rooms below it, never those of a room above;
# and no program code outside platform/ includes a desktop library (cairo, pango, fontconfig, GLib,
# GIO, Xlib): those stay behind the rooms' own headers. (Tests may look at the real desktop.)
#
#   check_rooms.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t rooms < <(sed -n 's/^add_subdirectory(\([a-z_]*\))$/\1/p' platform/CMakeLists.txt)
((${#rooms[@]} > 1)) || { echo "check_rooms: no rooms found in platform/CMakeLists.txt" >&2; exit 1; }
declare -A rank
for i in "${!rooms[@]}"; do rank[${rooms[$i]}]=$i; done

faults=0
for room in "${rooms[@]}"; do
    [[ -d platform/$room ]] || { echo "platform/$room: the room is added but has no folder"; faults=1; continue; }
    while IFS=: read -r file line include; do
        target=${include#*\"platform/}
        target=${target%%/*}
        if [[ -z ${rank[$target]+set} ]]; then
            echo "$file:$line: includes $include, which is in no room"
            faults=1
        elif ((rank[$target] > rank[$room])); then
            echo "$file:$line: the $room room includes $include from the $target room above it"
            faults=1
        fi
    done < <(grep -rnoE '#include "platform/[^"]*"' "platform/$room" || true)
done

for file in platform/*; do
    [[ -f $file && $(basename "$file") != CMakeLists.txt ]] || continue
    echo "$file: a file outside the rooms"
    faults=1
done

if grep -rnE '#include <(cairo|pango/|fontconfig/|glib|gio/|X11/)' app controls layout discovery log text cli tools; then
    echo "the files above include a desktop library outside platform/"
    faults=1
fi
exit "$faults"
