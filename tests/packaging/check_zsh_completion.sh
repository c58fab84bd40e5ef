#!/usr/bin/env bash
# Loads pairconv's zsh completion into an interactive zsh on a pseudo-terminal
# (zsh/zpty), types command lines and presses Tab, and checks what zsh offers.
# compadd is wrapped so that every match zsh would offer is printed, between
# two marker lines, and the shell exits once completion is done.
# Usage: check_zsh_completion.sh COMPLETION_DIR
# Exits with 77 when zsh is not installed.
set -euo pipefail
command -v zsh >/dev/null || { echo "zsh is not installed"; exit 77; }
completion_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
mkdir -p "$tree/set one" "$tree/sets"
touch "$tree/1.in" "$tree/1.ans" "$tree/setup.txt"
cd "$tree"

cat >"$scratch/setup.zsh" <<'EOF'
PROMPT= RPROMPT= PS2=
unsetopt beep
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
zstyle ':completion:*' insert-tab false
bindkey '^I' complete-word
compadd() {
  # Calls that only ask for the matches (into an array) are the completion
  # system's own business.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return
  fi
  local -a hits
  builtin compadd -A hits "$@"
  (( ${#hits} )) && print -rl -- "offer:"${^hits}
  builtin compadd "$@"
}
start() { print -r -- "<<start>>" }
finish() { print -r -- "<<end>>"; exit }
compprefuncs=(start)
comppostfuncs=(finish)
print -r -- "<<ready>>"
EOF

# offers LINE: what zsh offers for LINE, sorted, joined by "|".
offers() {
  ZDOTDIR=$scratch COMPLETION_DIR=$completion_dir SETUP=$scratch/setup.zsh LINE=$1 zsh -f -c '
    zmodload zsh/zpty
    zpty shell "zsh -f -i"
    zpty -w shell "fpath=($COMPLETION_DIR \$fpath); source $SETUP"
    local out
    until [[ $out == *"<<ready>>"* ]]; do zpty -r shell out; done
    zpty -w -n shell "$LINE"$'"'"'\t'"'"'
    local all=
    until [[ $all == *"<<end>>"* ]]; do zpty -r shell out; all+=$out; done
    zpty -d shell
    all=${all//$'"'"'\r'"'"'/}
    all=${all#*<<start>>}
    all=${all%%<<end>>*}
    print -rl -- ${(M)${(f)all}:#offer:*} | sed "s/^offer://" | LC_ALL=C sort -u | paste -sd "|"
  '
}

failures=0
check() {
  local expected=$1 line=$2 got
  got=$(offers "$line")
  if [ "$got" != "$expected" ]; then
    echo "completing '$line': offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check auto 'pairconv --count='
check auto 'pairconv --count=a'
check auto 'pairconv -c '
check 'set\ one|sets' 'pairconv -C '         # directories only, not setup.txt
check 'set\ one|sets' 'pairconv --directory=se'
check 'set\ one|sets' 'pairconv -n -C se'
check '--directory|--dry-run' 'pairconv --d'
check '--resume' 'pairconv --undo --re'
check '' 'pairconv 1.'

[ "$failures" -eq 0 ] && echo "zsh completion: ok"
