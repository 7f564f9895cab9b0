# Sourced by the benchmarks that work on an NTFS image: mounts $IMG on $MNT through ntfs-3g in
# the foreground, so that after umount its end can be waited for (the image is then complete).
mount_image() {
  ntfs-3g -o no_detach,big_writes "$IMG" "$MNT" &
  DRIVER=$!
  for _ in $(seq 1 2000); do grep -q " $MNT " /proc/self/mountinfo && return 0; sleep 0.01; done
  echo "ntfs-3g did not mount" >&2
  exit 1
}
unmount_image() {
  umount "$MNT"
  wait "$DRIVER" || true
}
# A benchmark that stops early leaves no mounted volume behind.
trap 'grep -q " $MNT " /proc/self/mountinfo && umount "$MNT" || true' EXIT
