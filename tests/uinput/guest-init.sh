#!/bin/busybox sh
# /init of the amd64 guest (busybox sh): loads uinput and the 9p chain, mounts
# the host's root read-only with the guest's own /dev, /proc, /sys, /tmp and
# /run over it, runs the cases there with the host's programs, and powers off.
# /cases holds the source and build folders, a line each, and "bench" for
# the benchmark in place of the cases.

/bin/busybox mkdir -p /proc /sys /dev /host
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules/order); do
  insmod "/modules/$module.ko" || echo "uinput-test: FAIL guest: insmod $module"
done
# msize: 9p's default of 8 KiB a message makes every program start slowly.
if mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=262144 host /host; then
  mount -t devtmpfs devtmpfs /host/dev
  mkdir -p /host/dev/pts
  mount -t devpts -o ptmxmode=0666,newinstance devpts /host/dev/pts
  mount -t proc proc /host/proc
  mount -t sysfs sysfs /host/sys
  mount -t tmpfs -o mode=1777 tmpfs /host/tmp
  mount -t tmpfs -o mode=755 tmpfs /host/run
  echo "guest: up after $(cut -d' ' -f1 /proc/uptime) s"
  { read -r source; read -r build; read -r bench; } </cases
  chroot /host /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp \
    /bin/sh "$source/tests/uinput/guest-cases.sh" "$source" "$build" $bench
else
  echo "uinput-test: FAIL guest: the host's root did not mount"
fi
poweroff -f
