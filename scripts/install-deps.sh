#!/usr/bin/env bash
# Installs what building and testing Talve needs on Debian 12, when missing.
# Runs apt-get as root, or through sudo for another user. The Win32 build's
# PCRE2 is built from Debian's source package by scripts/pcre2-mingw.sh into
# a cache folder outside the repository (once per machine).
set -euo pipefail

packages=(cmake g++ make python3 googletest libgtest-dev
          g++-mingw-w64-i686 wine wine32:i386 fonts-wine
          xvfb xdotool imagemagick x11-utils zip unzip p7zip-full clang libclang-rt-14-dev g++-multilib
          cups printer-driver-cups-pdf libcups2:i386 poppler-utils unicode-data
          chromium git patch diffutils file fonts-dejavu-core
          fonts-noto-cjk fonts-symbola
          libpcre2-dev libpcre2-dev:i386 dpkg-dev bzip2 xz-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" dpkg --add-architecture i386
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/pcre2-mingw.sh" >/dev/null
