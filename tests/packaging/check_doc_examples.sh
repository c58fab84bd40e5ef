#!/usr/bin/env bash
# Runs every console example of the documents and requires the very output
# they show, character for character.
# Usage: check_doc_examples.sh BIN_DIR SHIM FILE_OR_DIRECTORY...
#   BIN_DIR  the directory of the built pairconv, put first on PATH
#   SHIM     doc_examples_shim.so, which presses Ctrl-C where an example does
#   a directory stands for the .md files in it, read when the check runs
#
# An example is a ```console block: each line starting with "$ " is a
# command (a line ending in a backslash goes on on the next one), and the
# lines up to the next command are what it prints, standard output and
# standard error together, as a terminal shows them. The commands of a
# block run in order in one bash, in a new empty directory, with LC_ALL=C;
# ls writes columns 80 wide where its output is shown, as on a terminal.
# HTML comments right before a block say more about it:
#   <!-- setup: COMMANDS -->     run first, unseen (what the block starts
#                                from); any failure of theirs fails the block
#   <!-- not run: REASON -->     the block cannot run here (and says why)
#   <!-- expected to fail: REASON -->  run and shown, but its mismatch does
#                                not fail the check: the program must change
# A command whose output starts with ^C is interrupted where its setup says,
# through PAIRCONV_DOC_INTERRUPT (see doc_examples_shim.cpp).
set -uo pipefail
shopt -s nullglob
bin_dir=$(cd "$1" && pwd)
shim=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
documents=()
for named in "$@"; do
  if [ -d "$named" ]; then
    documents+=("$named"/*.md)
  elif [ -e "$named" ]; then
    documents+=("$named")
  fi
done
[ -x "$bin_dir/pairconv" ] || { echo "no pairconv in $bin_dir" >&2; exit 1; }
[ -f "$shim" ] || { echo "no shim at $shim" >&2; exit 1; }

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

# Splits the documents into one directory a block: where (FILE:LINE),
# mark (not run / expected to fail, with the reason), setup, commands/N
# and expected/N.
split_blocks() {
  awk -v out="$work/blocks" '
    function reset_comments() { setup = ""; mark = "" }
    function append(file, text) { print text >> file; close(file) }
    function take_comment(text) {
      if (text ~ /^setup:/) { sub(/^setup:[ \t]*/, "", text); setup = setup text "\n" }
      else if (text ~ /^not run:/ || text ~ /^expected to fail:/) mark = text
    }
    FNR == 1 { reset_comments(); in_comment = 0; in_block = 0 }
    in_comment {
      if (index($0, "-->")) { line = $0; sub(/-->.*/, "", line); comment = comment line
                              in_comment = 0; take_comment(comment) }
      else comment = comment $0 "\n"
      next
    }
    !in_block && /^<!--/ {
      comment = $0; sub(/^<!--[ \t]*/, "", comment)
      if (index(comment, "-->")) { sub(/[ \t]*-->.*/, "", comment); take_comment(comment) }
      else { comment = comment "\n"; in_comment = 1 }
      next
    }
    !in_block && /^```console[ \t]*$/ {
      in_block = 1; blocks++; command = 0; continued = 0
      dir = out "/" sprintf("%04d", blocks)
      system("mkdir -p \"" dir "/commands\" \"" dir "/expected\"")
      printf "%s:%d\n", FILENAME, FNR > (dir "/where"); close(dir "/where")
      printf "%s", setup > (dir "/setup"); close(dir "/setup")
      printf "%s", mark > (dir "/mark"); close(dir "/mark")
      reset_comments()
      next
    }
    in_block && /^```[ \t]*$/ { in_block = 0; next }
    in_block {
      # Each write is closed at once: a document may hold many blocks, and
      # this check may run where few descriptors are allowed.
      if (continued) { append(dir "/commands/" command, $0); continued = /\\$/; next }
      if (substr($0, 1, 2) == "$ ") {
        command++
        append(dir "/commands/" command, substr($0, 3))
        printf "" > (dir "/expected/" command); close(dir "/expected/" command)
        continued = /\\$/
        next
      }
      if (command == 0) { append(dir "/broken", "text before the first command"); next }
      append(dir "/expected/" command, $0)
      next
    }
    # Comments tell of the block that follows them, with nothing between.
    !/^[ \t]*$/ { reset_comments() }
  ' "$@"
}

# Writes the script that runs block $1, each command followed by a line
# \036 N STATUS that ends its output.
block_script() {
  local block=$1 n command
  cat <<EOF
# ls writes columns where its output is the block's own, as on a terminal.
exec 9>&1
ls() {
  if [ /proc/\$BASHPID/fd/1 -ef /proc/\$\$/fd/9 ]; then command ls -C "\$@"; else command ls "\$@"; fi
}
exec 3>&1 4>&2 >"$block/setup.log" 2>&1
set -e
$(cat "$block/setup")
set +e
exec 1>&3 2>&4
printf '\036 0 0\n'
EOF
  for ((n = 1; n <= $(ls "$block/commands" | wc -l); n++)); do
    command=$(cat "$block/commands/$n")
    if head -c 2 "$block/expected/$n" | grep -q '^^C'; then
      printf '( export LD_PRELOAD=%q; eval %q )\n' "$shim" "$command"
    else
      printf 'eval %q\n' "$command"
    fi
    printf '__status=$?; printf '"'"'\\036 %d %%d\\n'"'"' "$__status"; (exit "$__status")\n' "$n"
  done
}

passed=0 failed=0 not_run=0 expected_failures=0
split_blocks "${documents[@]}" || {
  echo "check_doc_examples: cannot split the documents into their examples" >&2
  exit 1
}
for block in "$work"/blocks/*/; do
  block=${block%/}
  where=$(cat "$block/where")
  mark=$(cat "$block/mark")
  if [ -e "$block/broken" ]; then
    echo "FAIL $where: a console block must start with a \$ command (a Windows console" \
      "goes in a doscon or pwsh-session block, or is marked <!-- not run: REASON -->)"
    failed=$((failed + 1))
    continue
  fi
  if [[ $mark == "not run:"* ]]; then
    echo "not run $where (${mark#not run: })"
    not_run=$((not_run + 1))
    continue
  fi
  scratch=$block/scratch
  mkdir "$scratch"
  block_script "$block" >"$block/script"
  (cd "$scratch" && env -u LD_PRELOAD -u PAIRCONV_DOC_INTERRUPT LC_ALL=C COLUMNS=80 \
    PATH="$bin_dir:$PATH" HOME="$scratch" bash "$block/script" </dev/null >"$block/output" 2>&1)
  mismatch=""
  if ! grep -q $'^\036 0 0$' "$block/output"; then
    mismatch="its setup failed:
$(cat "$block/setup.log")"
  else
    # Each command's output, from the end of the one before to its own end
    # mark (which follows a last line left without its line break).
    mkdir "$block/actual"
    awk -v dir="$block/actual" '
      { p = index($0, "\036")
        if (p == 0) { text = text $0 "\n"; next }
        text = text substr($0, 1, p - 1); split(substr($0, p + 1), mark, " ")
        printf "%s", text > (dir "/" mark[1]); close(dir "/" mark[1]); text = "" }
    ' "$block/output"
    for ((n = 1; n <= $(ls "$block/commands" | wc -l); n++)); do
      actual=$(cat "$block/actual/$n" 2>/dev/null)
      expected=$(cat "$block/expected/$n")
      if [ "$actual" != "$expected" ]; then
        mismatch+="\$ $(cat "$block/commands/$n")
$(diff -u --label shown --label printed <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed '/^@@/d')
"
      fi
    done
  fi
  if [[ $mark == "expected to fail:"* ]]; then
    if [ -n "$mismatch" ]; then
      echo "expected failure $where (${mark#expected to fail: })"
      printf '%s\n' "$mismatch" | sed 's/^/    /'
    else
      echo "NOW PASSES $where: drop its \"expected to fail\" mark"
    fi
    expected_failures=$((expected_failures + 1))
  elif [ -n "$mismatch" ]; then
    echo "FAIL $where"
    printf '%s\n' "$mismatch" | sed 's/^/    /'
    failed=$((failed + 1))
  else
    echo "ok $where"
    passed=$((passed + 1))
  fi
done
echo "doc examples: $passed ran as shown, $failed did not, $expected_failures expected to fail, $not_run not run"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
