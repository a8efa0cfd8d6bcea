#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (Debian 12, as root).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libcurl4-openssl-dev libminizip-dev zlib1g-dev libpugixml-dev
  libgtest-dev libgmock-dev
  nginx-light curl unzip fonts-wqy-zenhei xvfb xauth
  imagemagick  # screenshots of the client on the virtual screen
  # a start file that is not a program (the demo games are HTML pages) opens through xdg-open
  xdg-utils
  # the zip benchmark packs its archive with it
  zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
