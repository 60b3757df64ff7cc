#!/usr/bin/env bash
# Builds the Debian package from the build folder (cpack) and checks it: lintian without errors,
# the AppStream metadata and the desktop entry as shipped pass their validators, every file is
# in it with stripped programs, Depends come from the libraries, and the postinst grants the
# capability to exactly the programs that need it and copes when it cannot.
#   check_package.sh BUILD_DIR PROGRAM...   (PROGRAM: the files VELK_CAPABILITY_PROGRAMS names)
set -euo pipefail
build=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack could not make the package"; }
deb=$(echo "$scratch"/out/*.deb)
[[ -f $deb ]] || fail "no package in $scratch/out"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -I "$deb"

echo "--- lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$scratch/root"
dpkg-deb -e "$deb" "$scratch/control"
root=$scratch/root

echo "--- appstreamcli and desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root/usr/share/applications/velk-wifi-disk.desktop" || fail "desktop entry"

echo "--- contents"
wanted=(usr/bin/velk-wifi-disk usr/bin/velk-search
    usr/share/man/man1/velk-search.1.gz usr/share/man/man1/velk-wifi-disk.1.gz
    usr/share/applications/velk-wifi-disk.desktop usr/share/metainfo/com.velk.WifiDisk.metainfo.xml
    usr/share/velk-wifi-disk/firewall/velk-wifi-disk.nft usr/lib/firewalld/services/velk-wifi-disk.xml
    etc/ufw/applications.d/velk-wifi-disk
    usr/share/doc/velk-wifi-disk/copyright usr/share/doc/velk-wifi-disk/changelog.gz)
for size in 16 24 32 48 64 128 256; do
    wanted+=("usr/share/icons/hicolor/${size}x${size}/apps/velk-wifi-disk.png")
done
for file in "${wanted[@]}"; do
    [[ -f $root/$file ]] || fail "$file is not in the package"
done
for program in "$root"/usr/bin/*; do
    readelf -S "$program" | grep -qE '\.symtab|\.debug_info' && fail "$program is not stripped"
done
grep -qx /etc/ufw/applications.d/velk-wifi-disk "$scratch/control/conffiles" || fail "the ufw profile is no conffile"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libcairo2* ]] || fail "Depends lacks the libraries: $depends"

echo "--- postinst"
# A setcap that records what it is asked to do, then one that fails as a file system without
# extended attributes does; the package must install in both cases.
mkdir "$scratch/fake"
printf '#!/bin/sh\nexit 1\n' >"$scratch/fake/dpkg-statoverride"
printf '#!/bin/sh\necho "$*" >>"%s/granted"\n' "$scratch" >"$scratch/fake/setcap"
chmod +x "$scratch/fake/"*
PATH=$scratch/fake:$PATH sh "$scratch/control/postinst" configure
expected=$(for program in "$@"; do echo "cap_net_bind_service=+ep /usr/bin/$program"; done)
[[ $(cat "$scratch/granted") == "$expected" ]] ||
    fail "postinst granted: $(cat "$scratch/granted"); expected: $expected"
printf '#!/bin/sh\necho "Failed to set capabilities on file $2 (Operation not supported)" >&2\nexit 1\n' \
    >"$scratch/fake/setcap"
message=$(PATH=$scratch/fake:$PATH sh "$scratch/control/postinst" configure 2>&1) ||
    fail "postinst fails when the file system cannot hold capabilities"
echo "$message"
[[ $message == *"cannot hold file capabilities"* && $message == *"Operation not supported"* ]] ||
    fail "postinst does not say why the capability is missing"
echo "package: fine"
