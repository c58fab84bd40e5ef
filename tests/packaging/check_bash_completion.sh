#!/usr/bin/env bash
# Installs pairconv as `cmake --install` does, with the prefix of an install
# from source (/usr/local) and with that of the .deb (/usr), each into a
# scratch DESTDIR, and starts bash as on Debian: a login shell, which loads
# bash-completion through /etc/profile, and an interactive shell whose
# ~/.bashrc holds the line the README gives. bash-completion searches the
# scratch root in place of / (XDG_DATA_DIRS, which it reads as /usr/local/share
# and /usr/share when unset), so it finds pairconv's completion only if it is
# installed where it looks. The shell then does what bash does on Tab for a
# command it has no completion for yet: it calls bash-completion's loader,
# checks that the completion came from the installed file, and calls it for
# command lines being typed, checking what it offers.
# Usage: check_bash_completion.sh CMAKE BUILD_DIR
# Exits with 77 when bash-completion is not installed.
set -euo pipefail
bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "bash-completion is not installed"; exit 77; }
cmake=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The README's line for a shell that does not load bash-completion.
bashrc_line=". $bash_completion"

tree=$scratch/tree
mkdir -p "$tree/set one" "$tree/sets/inner" "$tree/sets/in two" "$tree/-old"
touch "$tree/1.in" "$tree/1.ans" "$tree/setup.txt"

cat >"$scratch/checks.bash" <<'EOF'
cd "$TREE"
LC_ALL=C
completion_function() { complete -p "$@" 2>/dev/null | sed -n 's/.* -F \([^ ]*\) .*/\1/p'; }
loader=$(completion_function -D)
if [ -z "$loader" ]; then
  echo "this shell loads no completion"
  exit 1
fi
# On Tab after "pairconv ": the loader sources the file and asks to try again.
"$loader" pairconv '' pairconv
function=$(completion_function pairconv)
shopt -s extdebug
from=$(declare -F "$function" | cut -d ' ' -f 3-)
shopt -u extdebug
if [[ $from != "$ROOT"/* ]]; then
  echo "pairconv's completion is '$function' from '$from', not from the install in $ROOT"
  exit 1
fi
echo "loaded from ${from#"$ROOT"}"

failures=0
# check EXPECTED WORD...: the words as bash splits the line (it splits
# "--count=a" into "--count", "=" and "a"), the last one being completed;
# EXPECTED is the sorted offers joined by "|". They are sorted here, byte by
# byte as `LC_ALL=C sort` does, with no process started for each case.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function" pairconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local offer i sorted=()
  for offer in "${COMPREPLY[@]}"; do
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      [[ ${sorted[i - 1]} > $offer ]] || break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$offer
  done
  local got
  printf -v got '%s|' "${sorted[@]}"
  got=${got%|}
  if [ "$got" != "$expected" ]; then
    echo "completing '$*': offered '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check auto pairconv --count =
check auto pairconv --count = a
check auto pairconv -c ''
check auto pairconv -nc ''                   # -c ends the bundle: the next word is its value
check '' pairconv --count = 7
check '-old|set one|sets' pairconv -C ''     # directories only, not setup.txt
check 'set one|sets' pairconv --directory = se
check 'set one|sets' pairconv -n -C se
# After -C DIR the DIRs, and a further -C, are relative to DIR.
check 'in two|inner' pairconv -C sets ''
check 'in two|inner' pairconv --directory = sets -c 3 in
check 'in two|inner' pairconv -Csets -n -C ''
check '-old|set one|sets' pairconv -C sets -C "$TREE" ''
check 'in two|inner' pairconv -C . -C sets -- i
check 'in two|inner' pairconv -nC sets -c3 ''
check '--directory=|--dry-run' pairconv --d
check '--resume' pairconv --undo --re
check '%02d.in,%02d.ans' pairconv --from = %0
check '--jobs=' pairconv --j
check '--no-progress' pairconv --no-p
check '' pairconv -j ''                      # a number, not a directory
check '' pairconv --jobs =
# The DIR operands: directories only, before or after options; a word that
# starts with "-" is an option unless "--" came before.
check '-old|set one|sets' pairconv -c 3 ''
check 'set one|sets' pairconv sets -n se
check '--no-progress' pairconv sets --no-p
check '' pairconv 1.
check '' pairconv -o
check '-old' pairconv -- -
check '-old|set one|sets' pairconv -n -- -c ''
# Every long option that --help lists, and no other.
check "$HELP_OPTIONS" pairconv --
exit "$failures"
EOF

# help_options PAIRCONV: the long options PAIRCONV --help lists, sorted and
# joined by "|", each with the "=" of an option that takes a value.
help_options() {
  "$1" --help | sed -n -e 's/^  -[[:alnum:]], \(--[[:alnum:]-]*=\{0,1\}\).*/\1/p' \
    -e 's/^      \(--[[:alnum:]-]*=\{0,1\}\).*/\1/p' | LC_ALL=C sort | paste -sd '|'
}

failures=0
# shell PREFIX KIND BASH_OPTION...: checks the completion installed with
# PREFIX in bash started with BASH_OPTIONs.
shell() {
  local prefix=$1 kind=$2 root=$scratch/root${1//\//-} home=$scratch/home-$2${1//\//-} output status=0
  shift 2
  if [ ! -d "$root" ]; then
    mkdir -p "$root"
    # --component: the manifest goes to install_manifest_Unspecified.txt,
    # leaving the build's own install_manifest.txt to a real install.
    DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
  fi
  mkdir -p "$home"
  [ "$kind" = bashrc ] && printf '%s\n' "$bashrc_line" >"$home/.bashrc"
  # No tty: an interactive bash says that it has no job control.
  output=$(env -i PATH="$PATH" HOME="$home" TERM=dumb ROOT="$root" TREE="$tree" \
    XDG_DATA_DIRS="$root/usr/local/share:$root/usr/share" \
    HELP_OPTIONS="$(help_options "$root$prefix/bin/pairconv")" \
    bash "$@" -c '. "$0"' "$scratch/checks.bash" 2>"$scratch/stderr") || status=$?
  if [ $status -ne 0 ]; then
    echo "with $prefix, $kind shell (bash $*):"
    printf '%s\n' "$output" | sed 's/^/  /'
    grep -v 'job control\|terminal process group' "$scratch/stderr" | sed 's/^/  /' || true
    failures=$((failures + 1))
  else
    echo "with $prefix, $kind shell: $(sed -n 1p <<<"$output")"
  fi
}

shell /usr/local login -l -i
shell /usr login -l -i
shell /usr/local bashrc -i

[ "$failures" -eq 0 ] && echo "bash completion: ok"
