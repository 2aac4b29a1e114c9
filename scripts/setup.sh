#!/usr/bin/env bash
# One-time (idempotent) set-up of a Debian 12 machine for building and testing ZEL3:
# Debian packages, the JUCE 8 module sources, the German locale the text tests use.
# Quiet when everything is already in place.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils ccache
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev
  zlib1g-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev libtinyxml2-dev libssl-dev
  clang libclang-rt-14-dev
  xvfb xauth jackd2 imagemagick xdotool locales fonts-dejavu-core fonts-ipafont-gothic
  jalv ladspa-sdk lv2-dev sordi
  python3 debian-archive-keyring
)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# German numeric locale, so the locale-independence tests really run under a comma decimal point.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  echo "setup: generating de_DE.UTF-8"
  sudo_if_needed sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | sudo_if_needed tee -a /etc/locale.gen >/dev/null
  sudo_if_needed locale-gen >/dev/null
fi

"$here/scripts/fetch-juce.sh"
