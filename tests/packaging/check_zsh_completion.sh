#!/usr/bin/env bash
# Installs pairconv as `cmake --install` does, with the prefix of an install
# from source (/usr/local) and with that of the .deb (/usr), each into a
# scratch DESTDIR. Then, for each, starts one interactive zsh configured as on
# Debian (its own fpath, /etc/zsh/zshrc, and a ~/.zshrc holding only the line
# the README gives to turn completion on) with the scratch root put in front
# of every directory of the fpath, so that zsh finds the completion only if it
# is installed where zsh looks. On a pseudo-terminal (zsh/zpty) it types each
# command line in turn and presses Tab, and checks what zsh offers and that
# the completion came from the installed file. compadd is wrapped so that
# every match zsh would offer is printed, between two marker lines; then the
# completion inserts and lists nothing, and the line is cleared for the next.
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
  # The line stays as typed, with no list below it, for ^U to clear.
  compstate[insert]=
  compstate[list]=
  # The completion system empties both after each use.
  compprefuncs=(start)
  comppostfuncs=(finish)
}
compprefuncs=(start)
comppostfuncs=(finish)
print -r -- "<<ready>>"
EOF

# Types each line of $TYPED_LINES into one zsh on a pseudo-terminal and
# prints, for each, two lines: what zsh offers (sorted, joined by "|"), and
# the file _pairconv came from.
cat >"$scratch/type.zsh" <<'EOF'
zmodload zsh/zpty
zpty shell "zsh -i"
zpty -w shell "source $SETUP"
local out line all
until [[ $out == *"<<ready>>"* ]]; do zpty -r shell out; done
for line in "${(@f)$(<$TYPED_LINES)}"; do
  zpty -w -n shell $'\C-u'"$line"$'\t'
  all=
  until [[ $all == *"<<end>>"* ]]; do zpty -r shell out; all+=$out; done
  all=${all//$'\r'/}
  all=${all#*<<start>>}
  all=${all%%<<end>>*}
  print -rl -- ${(M)${(f)all}:#offer:*} | sed "s/^offer://" | LC_ALL=C sort -u | paste -sd "|"
  print -r -- ${${(M)${(f)all}:#from:*}#from:}
done
zpty -d shell
EOF

# help_options PAIRCONV: the long options PAIRCONV --help lists, sorted and
# joined by "|".
help_options() {
  "$1" --help | sed -n -e 's/^  -[[:alnum:]], \(--[[:alnum:]-]*\).*/\1/p' \
    -e 's/^      \(--[[:alnum:]-]*\).*/\1/p' | LC_ALL=C sort | paste -sd '|'
}

failures=0
# check EXPECTED LINE: typing LINE and Tab, zsh offers EXPECTED (sorted,
# joined by "|"), from the installed completion.
check() {
  expected+=("$1")
  lines+=("$2")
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

  expected=()
  lines=()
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

  printf '%s\n' "${lines[@]}" >"$scratch/lines"
  results=()
  mapfile -t results < <(HOME=$zdotdir ZDOTDIR=$zdotdir PAIRCONV_ROOT=$root SETUP=$scratch/setup.zsh \
    TYPED_LINES=$scratch/lines zsh -f "$scratch/type.zsh")
  if [ ${#results[@]} -ne $((2 * ${#lines[@]})) ]; then
    echo "with $prefix: zsh gave ${#results[@]} lines for ${#lines[@]} command lines:"
    printf '  %s\n' "${results[@]}"
    failures=$((failures + 1))
    continue
  fi
  for i in "${!lines[@]}"; do
    offered=${results[2 * i]} from=${results[2 * i + 1]}
    if [ "$offered" != "${expected[i]}" ]; then
      echo "with $prefix: completing '${lines[i]}': offered '$offered', expected '${expected[i]}'"
      failures=$((failures + 1))
    fi
    if [ -n "${expected[i]}" ] && [[ $from != "$root"/* ]]; then
      echo "with $prefix: completing '${lines[i]}': the completion came from '$from', not from the install in $root"
      failures=$((failures + 1))
    fi
  done
  echo "zsh completion installed with prefix $prefix: $(find "$root" -name _pairconv | sed "s|^$root||")"
done

[ "$failures" -eq 0 ] && echo "zsh completion: ok"
