#!/usr/bin/env bash
# Installs pairconv as `cmake --install` does, with the prefix of an install
# from source (/usr/local) and with that of the .deb (/usr), each into a
# scratch DESTDIR. Then, for each, starts an interactive zsh configured as on
# Debian (its own fpath, /etc/zsh/zshrc, and a ~/.zshrc holding only the line
# the README gives to turn completion on) with the scratch root put in front
# of every directory of the fpath, so that zsh finds the completion only if it
# is installed where zsh looks. On a pseudo-terminal (zsh/zpty) it types
# command lines and presses Tab, and checks what zsh offers and that the
# completion came from the installed file. compadd is wrapped so that every
# match zsh would offer is printed, between two marker lines, and the shell
# exits once completion is done.
# Usage: check_zsh_completion.sh CMAKE BUILD_DIR
# Exits with 77 when zsh is not installed.
set -euo pipefail
command -v zsh >/dev/null || { echo "zsh is not installed"; exit 77; }
cmake=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Group- or world-writable directories on the fpath make compinit ask first.
umask 022

# The README's line for a ~/.zshrc that does not turn completion on.
compinit_line='autoload -Uz compinit && compinit'

tree=$scratch/tree
mkdir -p "$tree/set one" "$tree/sets" "$tree/-old"
touch "$tree/1.in" "$tree/1.ans" "$tree/setup.txt"
cd "$tree"

cat >"$scratch/setup.zsh" <<'EOF'
PROMPT= RPROMPT= PS2=
unsetopt beep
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
finish() {
  print -r -- "from:${functions_source[_pairconv]-}"
  print -r -- "<<end>>"
  exit
}
compprefuncs=(start)
comppostfuncs=(finish)
print -r -- "<<ready>>"
EOF

# complete LINE: two lines, what zsh offers for LINE (sorted, joined by "|"),
# and the file _pairconv came from.
complete() {
  HOME=$zdotdir ZDOTDIR=$zdotdir SETUP=$scratch/setup.zsh LINE=$1 zsh -f -c '
    zmodload zsh/zpty
    zpty shell "zsh -i"
    zpty -w shell "source $SETUP"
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
    print -r -- ${${(M)${(f)all}:#from:*}#from:}
  '
}

# help_options PAIRCONV: the long options PAIRCONV --help lists, sorted and
# joined by "|".
help_options() {
  "$1" --help | sed -n -e 's/^  -[[:alnum:]], \(--[[:alnum:]-]*\).*/\1/p' \
    -e 's/^      \(--[[:alnum:]-]*\).*/\1/p' | LC_ALL=C sort | paste -sd '|'
}

failures=0
check() {
  local expected=$1 line=$2 result
  result=$(complete "$line")
  if [ "$(sed -n 1p <<<"$result")" != "$expected" ]; then
    echo "with $prefix: completing '$line': offered '$(sed -n 1p <<<"$result")', expected '$expected'"
    failures=$((failures + 1))
  fi
  local from
  from=$(sed -n 2p <<<"$result")
  if [ -n "$expected" ] && [[ $from != "$root"/* ]]; then
    echo "with $prefix: the completion came from '$from', not from the install in $root"
    failures=$((failures + 1))
  fi
}

for prefix in /usr/local /usr; do
  root=$scratch/root${prefix//\//-}
  zdotdir=$scratch/home${prefix//\//-}
  mkdir -p "$root" "$zdotdir"
  # --component: the manifest goes to install_manifest_Unspecified.txt,
  # leaving the build's own install_manifest.txt to a real install.
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
  # Before /etc/zsh/zshrc and ~/.zshrc run: the install's root in front of each
  # directory of zsh's own fpath.
  printf '%s\n' 'fpath=($PAIRCONV_ROOT${^fpath} $fpath)' >"$zdotdir/.zshenv"
  printf '%s\n' "$compinit_line" >"$zdotdir/.zshrc"
  export PAIRCONV_ROOT=$root

  check auto 'pairconv --count='
  check auto 'pairconv --count=a'
  check auto 'pairconv -c '
  check auto 'pairconv -nc '                   # -c ends the bundle: the next word is its value
  check '-old|set\ one|sets' 'pairconv -C '    # directories only, not setup.txt
  check 'set\ one|sets' 'pairconv --directory=se'
  check 'set\ one|sets' 'pairconv -n -C se'
  check '' 'pairconv -C 1.'                    # not even when no directory matches
  check '--directory|--dry-run' 'pairconv --d'
  check '--resume' 'pairconv --undo --re'
  check '--jobs' 'pairconv --j'
  check '--no-progress' 'pairconv --no-p'
  check '' 'pairconv -j '                      # a number, not a directory
  check '' 'pairconv --jobs='
  # The DIR operands: directories only, before or after options; a word that
  # starts with "-" is an option unless "--" came before.
  check '-old|set\ one|sets' 'pairconv -c 3 '
  check 'set\ one|sets' 'pairconv sets -n se'
  check '--no-progress' 'pairconv sets --no-p'
  check '' 'pairconv 1.'
  check '' 'pairconv -o'
  check '-old' 'pairconv -- -'
  check '-old|set\ one|sets' 'pairconv -n -- -c '
  # Every long option that --help lists, and no other.
  check "$(help_options "$root$prefix/bin/pairconv")" 'pairconv --'
  echo "zsh completion installed with prefix $prefix: $(find "$root" -name _pairconv | sed "s|^$root||")"
done

[ "$failures" -eq 0 ] && echo "zsh completion: ok"
