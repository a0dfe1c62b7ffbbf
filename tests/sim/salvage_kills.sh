#!/bin/sh
# A damaged store's first start, killed by strace's fault injection at the Nth write, fsync, link
# and rename system call (N = 1 .. JS_SALVAGE_KILLS, default 4): the next start must still find
# the values that could be read from the damaged file. The unit tests stop the store before each
# of its own steps through a hook; this holds the real program to the same, one system call at a
# time. Long form: JS_SALVAGE_KILLS=40 sh tests/sim/salvage_kills.sh SIM ASSETS WORKDIR
# usage: salvage_kills.sh SIM ASSETS WORKDIR
set -u
sim=$1 assets=$2 dir=$3
kills=${JS_SALVAGE_KILLS:-4}
rm -rf "$dir" && mkdir -p "$dir"
runs=0 lost=0
for call in write fsync link rename; do
    n=1
    while [ $n -le "$kills" ]; do
        d="$dir/$call-$n"
        mkdir -p "$d"
        printf 'juicestorm-store 1\ni 400 fdsafwefa1\ni 3 t_1_l_1\nzzz\nend 3 00000000\n' \
            > "$d/juicestorm.store"
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":signal=SIGKILL:when=$n \
            "$sim" --assets "$assets" --data "$d" --seconds 0.1 --out /dev/null 2> /dev/null
        runs=$((runs + 1))
        if ! "$sim" --assets "$assets" --data "$d" --frames 1 --dump-at 0 2> /dev/null | tail -n 1 |
            grep -q '"store":{"fdsafwefa1":400,"t_1_l_1":3}'; then
            echo "killed at $call call $n: the next start lost the salvaged values"
            lost=$((lost + 1))
        fi
        n=$((n + 1))
    done
done
echo "$runs kills, $lost lost the salvage"
[ $lost -eq 0 ]
