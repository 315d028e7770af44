#!/usr/bin/env bash
# usage: save_kill_loop.sh DRIVER DIR ROUNDS [FLOWS]
# Starts the save driver on DIR, kills it with SIGKILL a random 20-400 ms into its operations
# (or of its start, one round in eight), checks what
# the next process loads, ROUNDS times; counts the kills by the flow they cut and goes on past
# a failed round, so a run shows every violation. VANTOREL_KILL_SEED=N repeats a run's kill
# moments and the driver's choices. Exit 0 when no round failed.
set -u
driver=$1
dir=$2
rounds=$3
flows=${4:-}
rm -rf "$dir"
mkdir -p "$dir"
seed=${VANTOREL_KILL_SEED:-$RANDOM}
RANDOM=$seed
echo "kill moments from VANTOREL_KILL_SEED=$seed"
declare -A kills=()
violations=0
temporaries=0
start=$(date +%s.%N)
for ((i = 1; i <= rounds; i++)); do
    journal=$(stat -c %s "$dir/journal.txt" 2>/dev/null || echo 0)
    # shellcheck disable=SC2086 # no flows: no argument
    "$driver" run "$dir" "$seed$i" $flows >/dev/null 2>"$dir/run.err" &
    pid=$!
    # Most kills come once the driver is at its operations (its start takes longer in a
    # sanitiser build); one round in eight may cut its start instead.
    if ((RANDOM % 8)); then
        for ((w = 0; w < 1000; w++)); do
            [ "$(stat -c %s "$dir/journal.txt" 2>/dev/null || echo 0)" -gt "$journal" ] && break
            sleep 0.005
        done
    fi
    sleep "$(printf '0.%03d' $((RANDOM % 381 + 20)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" -ne 137 ]; then
        echo "round $i: the driver ended by itself (status $status)"
        cat "$dir/run.err"
        exit 1
    fi
    out=$("$driver" check "$dir")
    checked=$?
    flow=$(printf '%s' "$out" | head -1 | cut -d' ' -f2 | tr -d :)
    kills[$flow]=$((${kills[$flow]:-0} + 1))
    case "$out" in *"temporaries 0"*) ;; ok*) temporaries=$((temporaries + 1)) ;; esac
    if [ "$checked" -ne 0 ]; then
        violations=$((violations + 1))
        echo "round $i (VANTOREL_KILL_SEED=$seed): $out"
        # The next round starts from a reachable state again.
        rm -rf "$dir"
        mkdir -p "$dir"
    fi
done
end=$(date +%s.%N)
echo "rounds $rounds"
line="kills by flow:"
for flow in $(printf '%s\n' "${!kills[@]}" | sort); do line="$line $flow ${kills[$flow]}"; done
echo "$line"
echo "rounds that left a temporary file (swept at the next start) $temporaries"
echo "violations $violations"
printf 'seconds %.1f\n' "$(echo "$end - $start" | bc)"
[ "$violations" -eq 0 ]
