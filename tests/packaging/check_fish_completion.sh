#!/usr/bin/env bash
# Loads pairconv's fish completion into fish and asks fish what it offers for
# command lines being typed (complete -C), as it does on Tab.
# Usage: check_fish_completion.sh COMPLETION_FILE
# Exits with 77 when fish is not installed.
set -euo pipefail
command -v fish >/dev/null || { echo "fish is not installed"; exit 77; }
completion=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/set one" "$scratch/sets"
touch "$scratch/1.in" "$scratch/1.ans" "$scratch/setup.txt"
cd "$scratch"

failures=0
# check EXPECTED LINE: EXPECTED is the sorted offers (without their
# descriptions) joined by "|".
check() {
  local expected=$1 line=$2 got
  got=$(COMPLETION=$completion LINE=$line fish --no-config -c \
    'source $COMPLETION; complete -C "$LINE"' | cut -f1 | LC_ALL=C sort | paste -sd '|')
  if [ "$got" != "$expected" ]; then
    echo "completing '$line': offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check '--count=auto' 'pairconv --count='
check '--count=auto' 'pairconv --count=a'
check 'auto' 'pairconv -c '
check 'set one/|sets/' 'pairconv -C '          # directories only, not setup.txt
check '--directory=set one/|--directory=sets/' 'pairconv --directory=se'
check 'set one/|sets/' 'pairconv -n -C se'
check '--directory|--dry-run' 'pairconv --d'
check '--resume' 'pairconv --undo --re'
check '' 'pairconv 1.'

[ "$failures" -eq 0 ] && echo "fish completion: ok"
