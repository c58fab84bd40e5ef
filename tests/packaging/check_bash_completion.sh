#!/usr/bin/env bash
# Loads pairconv's bash completion and calls it as bash does for a command
# line being typed, checking what it offers.
# Usage: check_bash_completion.sh COMPLETION_FILE
set -euo pipefail
# shellcheck source=completion/pairconv.bash
source "$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/set one" "$scratch/sets"
touch "$scratch/1.in" "$scratch/1.ans" "$scratch/setup.txt"
cd "$scratch"

failures=0
# check EXPECTED WORD...: the words as bash splits the line (it splits
# "--count=a" into "--count", "=" and "a"), the last one being completed;
# EXPECTED is the sorted offers joined by "|".
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _pairconv pairconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|' || true)
  if [ "$got" != "$expected" ]; then
    echo "completing '$*': offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check auto pairconv --count =
check auto pairconv --count = a
check auto pairconv -c ''
check '' pairconv --count = 7
check 'set one|sets' pairconv -C ''          # directories only, not setup.txt
check 'set one|sets' pairconv --directory = se
check 'set one|sets' pairconv -n -C se
check '--directory=|--dry-run' pairconv --d
check '--resume' pairconv --undo --re
check '' pairconv 1.

[ "$failures" -eq 0 ] && echo "bash completion: ok"
