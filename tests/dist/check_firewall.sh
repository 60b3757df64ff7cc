#!/usr/bin/env bash
# The shipped firewall rules: the nftables lines load inside an input chain of an inet and of an
# ip table (checked by nft in a network namespace of this script's own) and hold the two accept
# rules and nothing else; the firewalld service is well-formed XML with the same ports.
# Exit 77 (skipped) when no network namespace can be made here.
set -euo pipefail
firewall=$1/dist/firewall

xmllint --noout "$firewall/firewalld/velk-wifi-disk.xml"
grep -q '<port protocol="udp" port="67"/>' "$firewall/firewalld/velk-wifi-disk.xml"
grep -q '<source-port protocol="udp" port="1900"/>' "$firewall/firewalld/velk-wifi-disk.xml"
grep -q '^ports=67/udp|1900/udp|' "$firewall/ufw/velk-wifi-disk"

if ! unshare --net true 2>/dev/null; then
    echo "SKIPPED: no network namespace (needs root)"
    exit 77
fi
for family in inet ip; do
    ruleset="table $family velk_check {
        chain input {
            type filter hook input priority filter; policy drop;
            include \"$firewall/velk-wifi-disk.nft\"
        }
    }"
    rules=$(unshare --net bash -c 'nft -c -f - <<<"$0" && nft -f - <<<"$0" && nft list chain '"$family"' velk_check input' "$ruleset")
    printf '%s\n' "$rules"
    accepts=$(grep -cE '^\s+udp .* accept( comment .*)?$' <<<"$rules")
    others=$(grep -cvE '^\s+udp .* accept( comment .*)?$|^\s*(table|chain|type|\})|^\s*$' <<<"$rules" || true)
    grep -qE '^\s+udp sport 68 udp dport 67 accept' <<<"$rules"
    grep -qE '^\s+udp sport 1900 accept' <<<"$rules"
    [[ $accepts -eq 2 && $others -eq 0 ]] || { echo "expected exactly the two accept rules"; exit 1; }
done
echo "firewall rules: fine"
