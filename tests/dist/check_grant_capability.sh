#!/usr/bin/env bash
# The install's capability step (dist/grant_capability.cmake, run by cmake --install with
# VELK_INSTALL_SETCAP=ON) grants the capability to the files under DESTDIR and the install-time
# prefix, and when setcap fails it stops with setcap's own words. Needs root (exit 77 otherwise).
#   check_grant_capability.sh SOURCE_DIR PROGRAM_DIR PROGRAM...
set -euo pipefail
source_dir=$1 program_dir=$2
shift 2
if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: granting a capability needs root"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

grant() {
    DESTDIR=$scratch/dest cmake -DCMAKE_INSTALL_PREFIX=/opt/velk -DVELK_SETCAP="$1" \
        "-DVELK_CAPABILITY_PROGRAMS=$(IFS=';'; echo "${programs[*]}")" -DVELK_BINDIR=bin \
        -P "$source_dir/dist/grant_capability.cmake" 2>&1 | tr -s ' \n' '  '
    # (CMake wraps its messages; the words are compared on one line.)
    return "${PIPESTATUS[0]}"
}

programs=("$@")
mkdir -p "$scratch/dest/opt/velk/bin"
for program in "${programs[@]}"; do
    cp "$program_dir/$program" "$scratch/dest/opt/velk/bin/"
done
grant "$(command -v setcap)"
for program in "${programs[@]}"; do
    getcap "$scratch/dest/opt/velk/bin/$program" | grep -q 'cap_net_bind_service=ep' ||
        fail "$program under DESTDIR and the prefix has no capability"
done

# A setcap that fails as on a file system without extended attributes.
printf '#!/bin/sh\necho "Failed to set capabilities on file $2 (Operation not supported)" >&2\nexit 1\n' \
    >"$scratch/setcap"
chmod +x "$scratch/setcap"
if message=$(grant "$scratch/setcap"); then
    fail "the step went on after setcap failed"
fi
echo "$message"
[[ $message == *"Operation not supported"* ]] || fail "setcap's reason is not shown"
[[ $message != *"needs root"* ]] || fail "blames root as root"

programs=(velk-missing)
message=$(grant "$(command -v setcap)") && fail "a program that was not installed got past"
[[ $message == *"velk-missing: it was not installed"* ]] || fail "the missing program is not named: $message"
echo "capability step: fine"
