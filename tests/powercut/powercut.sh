#!/bin/bash
# The power-cut suite's steps (README.md here says how they fit):
#   powercut.sh kernel CACHE
#       fetch Debian's kernel into CACHE and pack the guest's base initramfs
#   powercut.sh record CACHE OUT FS PROGRAMS WORKLOAD:VARIANT...
#       prepare a disk for each row, run the rows in one guest on FS with each
#       disk's writes logged, and leave each row's disks and log in OUT
#   powercut.sh check OUT WORKLOAD:VARIANT CHECKER
#       check every crash state of one row's log
# A step that cannot run here (not root, no loop devices, no QEMU, no
# kernel package) says why and ends with status 77, which CTest reports as
# a skip; a check whose recording was skipped skips for the same reason.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=workloads.sh
. "$here/workloads.sh"

# Unmounts what a step cut short left mounted under DIR, and detaches the
# loop devices of the images there.
release() {
  local dir=$1 mount image loop
  for mount in $(awk '{print $2}' /proc/mounts | grep "^$dir/" | sort -r); do umount "$mount" || true; done
  for image in "$dir"/*.img "$dir"/*/*.img "$dir"/work/worker*/state.img "$dir"/*/work/worker*/state.img; do
    [ -f "$image" ] || continue
    for loop in $(losetup -j "$image" | cut -d: -f1); do losetup -d "$loop" || true; done
  done
}

skip() {
  echo "SKIP: $*"
  [ -n "${out:-}" ] && mkdir -p "$out" && echo "$*" > "$out/skipped"
  exit 77
}

modules="virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci virtio_blk
  crc32c_generic crc32c-intel jbd2 mbcache crc16 ext4 libcrc32c xfs zstd_compress raid6_pq xor btrfs"

kernel() {
  local cache=$1
  if [ -f "$cache/vmlinuz" ] && [ -f "$cache/base.cpio" ] && [ "$cache/base.cpio" -nt "$here/init.sh" ]; then
    echo "kernel and initramfs cached in $cache"
    return 0
  fi
  command -v cpio > /dev/null || skip "cpio is missing (apt-get install cpio)"
  [ -x /bin/busybox ] && ! readelf -l /bin/busybox 2> /dev/null | grep -q 'program interpreter' ||
    skip "a static busybox is missing (apt-get install busybox-static)"
  local package
  package=$(apt-cache depends linux-image-amd64 2> /dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)/\1/p' | head -n 1)
  [ -n "$package" ] || skip "apt-cache names no kernel package for linux-image-amd64 (run apt-get update)"
  rm -rf "$cache/unpack" "$cache/root" && mkdir -p "$cache/unpack" "$cache/root"
  (cd "$cache/unpack" && apt-get download "$package" > download.log 2>&1) ||
    skip "cannot download $package: $(tail -n 1 "$cache/unpack/download.log")"
  dpkg-deb -x "$cache/unpack"/*.deb "$cache/unpack/tree"
  local root=$cache/root module file
  mkdir -p "$root"/{bin,dev,proc,sys,tmp,mnt/a,rows,progs,lib/modules}
  cp /bin/busybox "$root/bin/busybox"
  for applet in sh mount umount insmod dd cat echo sync kill poweroff sleep ls; do ln -s busybox "$root/bin/$applet"; done
  : > "$root/modules.order"
  for module in $modules; do
    file=$(find "$cache/unpack/tree/lib/modules" -name "$module.ko" | head -n 1)
    [ -n "$file" ] || skip "$package has no $module.ko"
    cp "$file" "$root/lib/modules/" && echo "$module" >> "$root/modules.order"
  done
  cp "$here/init.sh" "$root/init" && chmod +x "$root/init"
  (cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet > "$cache/base.cpio.new")
  cp "$cache/unpack/tree/boot/vmlinuz-"* "$cache/vmlinuz"
  mv "$cache/base.cpio.new" "$cache/base.cpio"
  rm -rf "$cache/unpack" "$cache/root"
  echo "$package unpacked into $cache"
}

fs_size() { case $1 in ext4) echo 64 ;; xfs) echo 300 ;; btrfs) echo 1024 ;; esac; }
mkfs_of() {
  case $1 in
    ext4) mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 "$2" ;;
    xfs) mkfs.xfs -q -f "$2" ;;
    btrfs) mkfs.btrfs -q -f "$2" > /dev/null ;;
  esac
}

# prepare_row DIR FS WORKLOAD VARIANT PROGRAMS SERIAL
prepare_row() {
  local dir=$1 fs=$2 workload=$3 variant=$4 programs=$5 serial=$6
  local name=${workload//-/_} size mib=$((1024 * 1024)) parts=1 p offset loop
  size=$(($(fs_size "$fs") * mib))
  [[ " $two_filesystems " == *" $name "* ]] && parts=2
  rm -rf "$dir" && mkdir -p "$dir/mnt"
  local marker=$((mib + parts * size)) total=$((mib + parts * size + 4 * mib))
  truncate -s "$total" "$dir/disk.img"
  {
    echo "label: dos"
    for ((p = 0; p < parts; p++)); do echo "start=$(((mib + p * size) / 512)), size=$((size / 512)), type=83"; done
  } | sfdisk -q "$dir/disk.img" > /dev/null
  local loops=()
  for ((p = 0; p < parts; p++)); do
    offset=$((mib + p * size))
    loop=$(losetup -f --show -o "$offset" --sizelimit "$size" "$dir/disk.img")
    loops+=("$loop")
    mkfs_of "$fs" "$loop"
  done
  mount "${loops[0]}" "$dir/mnt"
  if ((parts == 2)); then mkdir "$dir/mnt/b" && mount "${loops[1]}" "$dir/mnt/b"; fi
  root=$dir/mnt "prepare_$name"
  sync
  ((parts == 2)) && umount "$dir/mnt/b"
  umount "$dir/mnt"
  for loop in "${loops[@]}"; do losetup -d "$loop"; done
  cp --sparse=always "$dir/disk.img" "$dir/base.img"
  : > "$dir/log.bin"
  (
    cd "$dir"
    : > expect.tsv
    fact fs "$fs"
    fact program "$programs/$variant"
    for ((p = 0; p < parts; p++)); do fact partition $((mib + p * size)) "$size"; done
    fact marker "$marker" $((4 * mib))
    # Where init.sh mounts the first filesystem and runs the workload.
    fact guest /mnt/a
    "describe_$name"
  )
  {
    echo "NAME=$workload.$variant"
    echo "SERIAL=$serial"
    echo "FS=$fs"
    echo "VARIANT=$variant"
    echo "MARK_PAGE=$((marker / 4096))"
    # Set in every row's file: init.sh sources them one after another.
    if ((parts == 2)); then echo "SECOND=1"; else echo "SECOND="; fi
  } > "$dir/env"
}

record() {
  local cache=$1 fs=$3 programs=$4
  out=$2
  shift 4
  [ "$(id -u)" = 0 ] || skip "not root: loop devices and mounts need root"
  [ -e /dev/loop-control ] || skip "no loop devices (/dev/loop-control)"
  command -v qemu-system-x86_64 > /dev/null || skip "qemu-system-x86_64 is missing (apt-get install qemu-system-x86)"
  command -v sfdisk > /dev/null || skip "sfdisk is missing (apt-get install fdisk)"
  case $fs in
    ext4) command -v e2fsck > /dev/null || skip "e2fsprogs is missing" ;;
    xfs) command -v mkfs.xfs > /dev/null || skip "xfsprogs is missing (apt-get install xfsprogs)" ;;
    btrfs) command -v mkfs.btrfs > /dev/null || skip "btrfs-progs is missing (apt-get install btrfs-progs)" ;;
  esac
  [ -f "$cache/vmlinuz" ] && [ -f "$cache/base.cpio" ] || skip "no guest kernel in $cache (the powercut.kernel step was skipped)"
  [ -d "$out" ] && release "$out"
  rm -rf "$out" && mkdir -p "$out/initrd/progs"
  local row i=0 workload variant drives=()
  for row in "$@"; do
    workload=${row%%:*} variant=${row#*:}
    i=$((i + 1))
    local dir="$out/$workload.$variant"
    prepare_row "$dir" "$fs" "$workload" "$variant" "$programs" "row$i"
    mkdir -p "$out/initrd/rows/$i" "$out/initrd/progs/$variant"
    cp "$dir/env" "$dir/guest.sh" "$out/initrd/rows/$i/"
    cp "$programs/$variant/pairconv" "$out/initrd/progs/$variant/pairconv"
    drives+=(-blockdev "driver=file,node-name=data$i,filename=$dir/disk.img,cache.direct=off"
      -blockdev "driver=file,node-name=log$i,filename=$dir/log.bin"
      -blockdev "driver=blklogwrites,node-name=lw$i,file=data$i,log=log$i,log-sector-size=512"
      -device "virtio-blk-pci,drive=lw$i,serial=row$i")
  done
  (cd "$out/initrd" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet > ../rows.cpio)
  cat "$cache/base.cpio" "$out/rows.cpio" > "$out/initrd.cpio"
  local began=$SECONDS
  # A guest that hangs is stopped; nothing waits on the clock otherwise.
  timeout 900 qemu-system-x86_64 -accel tcg -m 1024 -smp 2 -nodefaults -display none -no-reboot \
    -kernel "$cache/vmlinuz" -initrd "$out/initrd.cpio" \
    -append "console=ttyS0 panic=-1 quiet rdinit=/init" \
    -serial "file:$out/console.log" "${drives[@]}"
  echo "guest ran $((SECONDS - began)) s"
  grep '^powercut:' "$out/console.log" || true
  grep -q 'powercut: all rows done' "$out/console.log" || {
    echo "the guest did not finish; its console:"
    tail -n 40 "$out/console.log"
    exit 1
  }
  for row in "$@"; do ls -l "$out/${row%%:*}.${row#*:}/log.bin" | awk '{print $5, $9}'; done
}

check() {
  out=$1
  local row=$2 checker=$3
  [ -f "$out/skipped" ] && { echo "SKIP: $(cat "$out/skipped")"; exit 77; }
  local dir="$out/${row%%:*}.${row#*:}"
  [ -f "$dir/log.bin" ] || { echo "no recording in $dir: run its powercut.record step"; exit 1; }
  out=
  [ -d "$dir/work" ] && release "$dir"
  rm -rf "$dir/work" && mkdir -p "$dir/work"
  # A deliberately broken program passes only when a state catches it.
  [ "${row#*:}" = normal ] || export POWERCUT_EXPECT_BROKEN=1
  local status=0
  # Kept beside the recording, to be read after a run that did not show it.
  "$checker" "$dir/expect.tsv" "$dir/log.bin" "$dir/base.img" "$dir/disk.img" "$dir/work" |
    tee "$dir/check.log" || status=$?
  release "$dir"
  rm -rf "$dir/work"
  return $status
}

step=$1
shift
"$step" "$@"
