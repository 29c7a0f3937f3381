#!/bin/sh
# Runs a test program in a mount namespace of its own with a small tmpfs
# (64 KiB) mounted at a fresh folder, named in TIDEWELL_SMALL_DISK, so that a
# full disk and a read-only folder are the kernel's own refusals. The mount is
# private to the program and goes with it. Exits 77 (skipped) where the
# namespace or the mount is refused (not root, no unshare).
if ! command -v unshare >/dev/null 2>&1; then
    echo "skipped: unshare is not installed" >&2
    exit 77
fi
disk=$(mktemp -d) || exit 1
trap 'rmdir "$disk"' EXIT
if ! unshare -m sh -c 'mount -t tmpfs -o size=64k tidewell-small-disk "$1"' sh "$disk" 2>/dev/null
then
    echo "skipped: a private tmpfs cannot be mounted here (needs root: unshare -m and mount)" >&2
    exit 77
fi
unshare -m sh -c 'mount -t tmpfs -o size=64k tidewell-small-disk "$1" || exit 1
disk=$1
shift
TIDEWELL_SMALL_DISK=$disk exec "$@"' sh "$disk" "$@"
