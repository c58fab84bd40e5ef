#!/bin/sh
# The guest's init: loads the drivers, then runs each row of the recording on
# its own disk (found by its serial), and powers off. Each row's disk has its
# filesystems in partitions and a marker area after them: a page written with
# "started" once the filesystems are mounted and synced, and one with
# "returned STATUS" and what the program wrote to standard error once it
# returned, each synced (dd conv=fsync), so that the log shows where they fell.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
while read -r module; do
  insmod "/lib/modules/$module.ko" || echo "powercut: cannot load $module"
done < /modules.order

for row in /rows/*; do
  . "$row/env"
  disk=
  for serial in /sys/block/vd*/serial; do
    [ "$(cat "$serial")" = "$SERIAL" ] && disk=${serial#/sys/block/} && disk=${disk%/serial}
  done
  echo "powercut: row $NAME on /dev/$disk"
  mount -t "$FS" "/dev/${disk}1" /mnt/a || { echo "powercut: cannot mount /dev/${disk}1"; continue; }
  if [ -n "$SECOND" ]; then
    mount -t "$FS" "/dev/${disk}2" /mnt/a/b || { echo "powercut: cannot mount /dev/${disk}2"; continue; }
  fi
  cd /mnt/a || continue
  sync
  echo started | dd of="/dev/$disk" bs=4096 seek="$MARK_PAGE" conv=sync,fsync 2> /dev/null
  PATH="/progs/$VARIANT:/bin" sh "$row/guest.sh" > /tmp/out 2> /tmp/err
  status=$?
  { echo "returned $status"; cat /tmp/err; } > /tmp/mark
  dd if=/tmp/mark of="/dev/$disk" bs=4096 seek="$((MARK_PAGE + 1))" conv=sync,fsync 2> /dev/null
  echo "powercut: row $NAME returned $status"
  cd /
done
echo "powercut: all rows done"
poweroff -f
