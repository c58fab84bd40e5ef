# The workloads, one a function pair: prepare_NAME ROOT fills the first
# filesystem (mounted at ROOT, the second at ROOT/b) before the guest runs;
# describe_NAME writes the guest's commands to guest.sh and the facts the
# check needs to expect.tsv (see powercut_check.cpp), in the row's directory,
# the current one. Each file of a pair holds its directory and original name,
# so that a file found under the wrong name or with lost data shows.
# Sourced by powercut.sh.

# The workloads whose disk holds a second filesystem, mounted at b.
two_filesystems="second_fs tmpdir_list"

# pairs DIR FROM TO [CONVERTED]: pairs FROM to TO in ROOT/DIR, under their
# converted names when CONVERTED is 1.
pairs() {
  local dir=$1 from=$2 to=$3 converted=${4:-0} n
  mkdir -p "$root/$dir"
  for ((n = from; n <= to; n++)); do
    if ((converted)); then
      printf '%s/%d.in\n' "$dir" "$n" > "$root/$dir/.$n.in"
      printf '%s/%d.ans\n' "$dir" "$n" > "$root/$dir/.$n.out"
    else
      printf '%s/%d.in\n' "$dir" "$n" > "$root/$dir/$n.in"
      printf '%s/%d.ans\n' "$dir" "$n" > "$root/$dir/$n.ans"
    fi
  done
}
fact() { (IFS=$'\t'; printf '%s\n' "$*") >> expect.tsv; }

# One directory of 30 pairs, converted.
prepare_convert() { pairs set 1 30; }
describe_convert() {
  echo 'pairconv -C set -c 30' > guest.sh
  fact dir set 30 30 0
  fact recover converted 0 'pairconv -C set --resume -c 30'
}

# One converted directory turned back. The way out of an undo cut short is
# the same command with --resume, or, where a torn .info leaves it no count
# (it says so, naming --count), --count=auto.
prepare_undo() { pairs set 1 30 1 && printf '30\n1000\n' > "$root/set/.info"; }
describe_undo() {
  echo 'pairconv -C set --undo' > guest.sh
  fact dir set 30 30 30
  fact final original
  fact recover original 0 'out=$(pairconv -C set --undo --resume 2>&1) || { printf "%s\n" "$out" | grep -q -- --count && pairconv -C set --undo --resume --count=auto; }'
}

# A conversion resumed: pairs 1 to 10 converted by a run that wrote .info
# with 10, 11 to 20 by one interrupted since; the new .info replaces the old.
prepare_resume() { pairs set 1 20 1 && pairs set 21 30 && printf '10\n1000\n' > "$root/set/.info"; }
describe_resume() {
  echo 'pairconv -C set --resume -c 30' > guest.sh
  fact dir set 30 30 10
  fact recover converted 0 'pairconv -C set --resume -c 30'
}

# An archive of 40 directories of 2 to 5 pairs, counted, with one job or four.
prepare_archive() {
  local i
  for ((i = 1; i <= 40; i++)); do pairs "$(printf 'p%02d' "$i")" 1 $((i % 4 + 2)); done
}
describe_archive() {
  local jobs=$1 i
  echo "pairconv -j$jobs --count=auto -- p*" > guest.sh
  for ((i = 1; i <= 40; i++)); do fact dir "$(printf 'p%02d' "$i")" $((i % 4 + 2)) $((i % 4 + 2)) 0; done
  fact recover converted 0 "pairconv -j$jobs --resume --count=auto -- p*"
}
prepare_archive_j1() { prepare_archive; }
describe_archive_j1() { describe_archive 1; }
prepare_archive_j4() { prepare_archive; }
describe_archive_j4() { describe_archive 4; }

# An archive too large for its way out to be printed whole: 200 directories
# of 100-character names, stopped by SIGTERM once it has done 13 renames
# (its listing, read through a pipe, says so; a background job of a
# non-interactive shell has SIGINT ignored). The way out rolls back through
# a list file, which must be on the disk once the message is printed.
list_dir() { printf 'd%03d%s' "$1" "$(printf 'x%.0s' {1..96})"; }
prepare_list() {
  local i
  for ((i = 1; i <= 200; i++)); do pairs "$(list_dir "$i")" 1 3; done
}
# interrupted COMMAND: the guest's commands that run COMMAND, a -v run, and
# send it SIGTERM on the 13th line of its listing before they read on.
interrupted() {
  echo '{'
  echo "  $1 &"
  cat << 'EOF'
  echo $! > /tmp/pairconv.pid
  wait $!
  echo $? > /tmp/pairconv.status
} | {
  n=0
  while read -r line; do
    n=$((n + 1))
    [ "$n" = 13 ] && kill -TERM "$(cat /tmp/pairconv.pid)"
  done
}
exit "$(cat /tmp/pairconv.status)"
EOF
}
# list_facts DIR: what the archive's interrupted run leaves, its lists in DIR.
list_facts() {
  local i
  for ((i = 1; i <= 200; i++)); do fact dir "$(list_dir "$i")" 3 3 0; done
  fact status 143
  fact final none
  fact printed
  fact lists-in "$1"
  fact resume converted 0 'pairconv -j1 -c 3 --resume -- d*'
  fact recover converted 0 'pairconv -j1 -c 3 --resume -- d*'
}
describe_list() {
  interrupted 'pairconv -v -j1 -c 3 -- d*' > guest.sh
  list_facts .
}

# The same archive, run by an ordinary user (uid 1000) in a directory that
# user cannot write (the first filesystem's root, root's, mode 0755), with
# $TMPDIR on the second filesystem: the roll-back's list goes there, and
# that filesystem too must be synced before the message names it. (The way
# out runs on the host, as root, as every row's does.)
prepare_tmpdir_list() {
  prepare_list
  chown -R 1000:1000 "$root"/d*
  mkdir -m 1777 "$root/b/tmp"
}
describe_tmpdir_list() {
  {
    # busybox's su finds the user in /etc/passwd, which the guest has not.
    echo 'busybox mkdir -p /etc && echo "user:x:1000:1000::/:/bin/sh" > /etc/passwd'
    interrupted "busybox su -s /bin/sh user -c 'TMPDIR=/mnt/a/b/tmp exec pairconv -v -j1 -c 3 -- d*'"
  } > guest.sh
  list_facts b/tmp
}

# --failed-list: a directory that is not there is the one named in the list,
# which must be on the disk once the run returned.
prepare_failed_list() { local d; for d in q1 q2 q3 q4 q5; do pairs "$d" 1 3; done; }
describe_failed_list() {
  local d
  echo 'pairconv -c 3 --failed-list=failed -- q1 q2 missing q3 q4 q5' > guest.sh
  for d in q1 q2 q3 q4 q5; do fact dir "$d" 3 3 0; done
  fact status 1
  fact file failed "$(printf 'missing\0' | od -An -tx1 | tr -d ' \n')"
  fact recover converted 1 'pairconv -c 3 --failed-list=failed --resume -- q1 q2 missing q3 q4 q5'
}

# -C onto a second filesystem, with a directory of the first among the
# operands: each filesystem must be synced.
prepare_second_fs() { pairs b/x 1 4 && pairs b/y 1 4 && pairs z 1 4; }
describe_second_fs() {
  echo 'pairconv -C b -c 4 -- x y ../z' > guest.sh
  fact dir b/x 4 4 0
  fact dir b/y 4 4 0
  fact dir z 4 4 0
  fact recover converted 0 'pairconv -C b --resume -c 4 -- x y ../z'
}

# A busy machine: another process syncs in a loop beside the program, so the
# log holds the half-done states a quiet run never reaches.
busy() {
  local command=$1
  cat > guest.sh << EOF
while :; do sync; done &
loop=\$!
$command
status=\$?
kill \$loop
exit \$status
EOF
}
prepare_busy_archive() { prepare_archive; }
describe_busy_archive() { describe_archive 4 && busy "$(cat guest.sh)"; }
# 20 directories converted up to 2 with .info, 3 and 4 to go: every .info is
# replaced while the machine syncs.
prepare_busy_resume() {
  local i
  for ((i = 1; i <= 20; i++)); do
    pairs "$(printf 'r%02d' "$i")" 1 2 1 && pairs "$(printf 'r%02d' "$i")" 3 4
    printf '2\n1000\n' > "$root/$(printf 'r%02d' "$i")/.info"
  done
}
describe_busy_resume() {
  local i
  busy 'pairconv -j4 --resume -c 4 -- r*'
  for ((i = 1; i <= 20; i++)); do fact dir "$(printf 'r%02d' "$i")" 4 4 2; done
  fact recover converted 0 'pairconv -j4 --resume -c 4 -- r*'
}
