#!/usr/bin/env bash
# Installs the Debian packages of a list (scripts/packages.txt unless LIST is given) that are not
# installed yet: with apt-get as root, through sudo otherwise. With package names, only those of
# the list. Prints nothing when everything is there.
# usage: scripts/deps.sh [LIST [PACKAGE...]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list=${1:-$here/packages.txt}
[[ $# -gt 0 ]] && shift
missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    [[ $# -eq 0 || " $* " == *" $pkg "* ]] || continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$list"
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
