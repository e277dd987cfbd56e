#!/usr/bin/env bash
# Installs the Debian packages Ringfall builds and tests with (listed in debian-packages.txt).
# `--arm64` also installs the ARM64 cross compiler, qemu and the arm64 libraries of
# debian-packages-arm64.txt (adding the arm64 architecture to dpkg first).
# Skips apt when everything is already installed; uses sudo when not run as root.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lists=("$here/debian-packages.txt")
arm64=0
for arg in "$@"; do
  case "$arg" in
    --arm64) arm64=1; lists+=("$here/debian-packages-arm64.txt") ;;
    *) echo "usage: $0 [--arm64]" >&2; exit 2 ;;
  esac
done
mapfile -t packages < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ "$arm64" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
