#!/usr/bin/env bash
# Installs pairconv as `cmake --install` does, with the prefix of the .deb
# (/usr) and with that of an install from source (/usr/local), each into a
# scratch DESTDIR, and starts fish as on Debian: its own configuration, with
# XDG_DATA_DIRS unset (a console, ssh or su), or naming /usr/local/share as
# desktop sessions do, or with a ~/.config/fish/config.fish holding the line
# the README gives. Every directory of the fish_complete_path it ends up with
# is then moved into the scratch root, so fish finds pairconv's completion only
# if it is installed where fish looks; and one fish for each setting is asked
# what it offers for each command line being typed (complete -C), as it does
# on Tab.
# Usage: check_fish_completion.sh CMAKE BUILD_DIR
# Exits with 77 when fish is not installed.
set -euo pipefail
command -v fish >/dev/null || { echo "fish is not installed"; exit 77; }
cmake=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The README's line for fish when XDG_DATA_DIRS does not name /usr/local/share.
config_line='set -a fish_complete_path /usr/local/share/fish/vendor_completions.d'

tree=$scratch/tree
mkdir -p "$tree/set one" "$tree/sets" "$tree/-old"
touch "$tree/1.in" "$tree/1.ans" "$tree/setup.txt"
cd "$tree"

# help_options PAIRCONV: the long options PAIRCONV --help lists, sorted and
# joined by "|".
help_options() {
  "$1" --help | sed -n -e 's/^  -[[:alnum:]], \(--[[:alnum:]-]*\).*/\1/p' \
    -e 's/^      \(--[[:alnum:]-]*\).*/\1/p' | LC_ALL=C sort | paste -sd '|'
}

failures=0
row=0
# check EXPECTED LINE: EXPECTED is the sorted offers (without their
# descriptions) joined by "|".
check() {
  expected+=("$1")
  lines+=("$2")
}

# complete: asks one fish, set up for the row, what it offers for each of
# $lines, and compares.
complete() {
  printf '%s\n' "${lines[@]}" >"$scratch/lines"
  local results=() offers=() line got i=0
  # fish loads a command's completion only when the command is there.
  mapfile -t results < <(env -i PATH="$root$prefix/bin:$PATH" HOME="$home" \
    ${xdg_data_dirs:+XDG_DATA_DIRS="$xdg_data_dirs"} ROOT="$root" TYPED_LINES="$scratch/lines" fish -c '
      set fish_complete_path $ROOT$fish_complete_path
      for line in (cat $TYPED_LINES)
        complete -C "$line"
        echo "<<end>>"
      end' </dev/null)
  for line in "${results[@]}"; do
    if [ "$line" != "<<end>>" ]; then
      offers+=("${line%%$'\t'*}")
      continue
    fi
    got=$( ((${#offers[@]})) && printf '%s\n' "${offers[@]}" | LC_ALL=C sort | paste -sd '|' || true)
    if [ $i -lt ${#lines[@]} ] && [ "$got" != "${expected[i]}" ]; then
      echo "with $prefix, $kind: completing '${lines[i]}': offered '$got', expected '${expected[i]}'"
      failures=$((failures + 1))
    fi
    offers=()
    i=$((i + 1))
  done
  if [ $i -ne ${#lines[@]} ]; then
    echo "with $prefix, $kind: fish answered $i of ${#lines[@]} command lines"
    failures=$((failures + 1))
  fi
}

# prefix|kind|XDG_DATA_DIRS|config.fish
while IFS='|' read -r prefix kind xdg_data_dirs config; do
  root=$scratch/root${prefix//\//-}
  row=$((row + 1))
  home=$scratch/home$row
  if [ ! -d "$root" ]; then
    mkdir -p "$root"
    # --component: the manifest goes to install_manifest_Unspecified.txt,
    # leaving the build's own install_manifest.txt to a real install.
    DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" --component Unspecified >/dev/null
  fi
  mkdir -p "$home/.config/fish"
  printf '%s\n' "$config" >"$home/.config/fish/config.fish"

  expected=()
  lines=()
  check '--count=auto' 'pairconv --count='
  check '--count=auto' 'pairconv --count=a'
  check 'auto' 'pairconv -c '
  check 'auto' 'pairconv -nc '                   # -c ends the bundle: the next word is its value
  check '-old/|set one/|sets/' 'pairconv -C '    # directories only, not setup.txt
  check '--directory=set one/|--directory=sets/' 'pairconv --directory=se'
  check 'set one/|sets/' 'pairconv -n -C se'
  check '--directory|--dry-run' 'pairconv --d'
  check '--resume' 'pairconv --undo --re'
  check '--jobs' 'pairconv --j'
  check '--no-progress' 'pairconv --no-p'
  check '' 'pairconv -j '                        # a number, not a directory
  check '' 'pairconv --jobs='
  # The DIR operands: directories only, before or after options; a word that
  # starts with "-" is an option unless "--" came before.
  check '-old/|set one/|sets/' 'pairconv -c 3 '
  check 'set one/|sets/' 'pairconv sets -n se'
  check '--no-progress' 'pairconv sets --no-p'
  check '' 'pairconv 1.'
  check '' 'pairconv -o'
  check '-old/' 'pairconv -- -'
  check '-old/|set one/|sets/' 'pairconv -n -- -c '
  # Every long option that --help lists, and no other.
  check "$(help_options "$root$prefix/bin/pairconv")" 'pairconv --'
  complete
  echo "fish completion with $prefix, $kind: checked"
done <<EOF
/usr|no XDG_DATA_DIRS||
/usr/local|XDG_DATA_DIRS of a desktop session|/usr/local/share:/usr/share|
/usr/local|the README's line in config.fish||$config_line
EOF

[ "$failures" -eq 0 ] && echo "fish completion: ok"
