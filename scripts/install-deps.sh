#!/usr/bin/env bash
# Installs everything the build, the programs and the tests need on a fresh Debian machine.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6svg6 \
  libgtest-dev libgmock-dev poppler-utils ntfs-3g fuse3 xvfb xauth x11-utils xdotool openbox libxcb1-dev \
  fonts-dejavu-core fonts-liberation2 qt6-translations-l10n xdg-utils pkexec polkitd dbus-daemon dbus-bin libicu-dev clang-format chromium >/dev/null
