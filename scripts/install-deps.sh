#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: apt-get skips what is present, npm ci restores the locked tree.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

apt_packages=(
  build-essential cmake pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  nlohmann-json3-dev libssl-dev libsqlite3-dev sqlite3 libgit2-dev zlib1g-dev libbrotli-dev
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  libpoppler-glib-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev librsvg2-dev libicu-dev
  xvfb xauth dbus-x11 zip unzip minisign xclip
  python3 python3-pytest units
  shared-mime-info desktop-file-utils
  poppler-utils clang libclang-rt-14-dev clang-format black librsvg2-bin
  locales xdotool webkit2gtk-driver
  # Headless Chromium runs the browser build's database worker on its real road (OPFS).
  chromium
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

bash "$here/scripts/check-node.sh"

(cd "$here/web" && npm ci --no-audit --no-fund)
