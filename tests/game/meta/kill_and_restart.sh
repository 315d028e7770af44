#!/usr/bin/env bash
# usage: kill_and_restart.sh DRIVER DIR ROUNDS
# Starts the talent driver on DIR, kills it with SIGKILL after a random 40-250 ms, checks what
# the next process loads, ROUNDS times. KILL_SEED=N repeats a run's kill moments.
set -u
driver=$1
dir=$2
rounds=$3
rm -rf "$dir"
mkdir -p "$dir"
seed=${KILL_SEED:-$RANDOM}
RANDOM=$seed
echo "kill moments from KILL_SEED=$seed"
within=0
between=0
for ((i = 1; i <= rounds; i++)); do
    "$driver" run "$dir" "$i$seed" >/dev/null 2>"$dir/run.err" &
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % 211 + 40)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" -ne 137 ]; then
        echo "round $i: the driver ended by itself (status $status)"
        cat "$dir/run.err"
        exit 1
    fi
    if ! out=$("$driver" check "$dir"); then
        echo "round $i: $out"
        exit 1
    fi
    case "$out" in
    *within*) within=$((within + 1)) ;;
    *complete*) between=$((between + 1)) ;;
    esac
done
echo "$rounds kills: $within within an operation, $between between operations;" \
    "$(wc -l <"$dir/journal.txt") journal lines"
