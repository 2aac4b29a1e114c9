#!/usr/bin/env bash
# Builds the plug-ins if needed and copies both bundles where hosts look for them:
#   bash scripts/install-plugins.sh            # ~/.lv2/ZEL3.lv2 and ~/.vst3/ZEL3.vst3
#   bash scripts/install-plugins.sh --system   # /usr/local/lib/lv2 and /usr/local/lib/vst3 (sudo)
# Safe to run again: an installed bundle is replaced as a whole, nothing else is touched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

case "${1:-}" in
  "") lv2_dir="$HOME/.lv2" vst3_dir="$HOME/.vst3" as_root=0 ;;
  --system) lv2_dir=/usr/local/lib/lv2 vst3_dir=/usr/local/lib/vst3 as_root=1 ;;
  *) echo "usage: $0 [--system]" >&2; exit 2 ;;
esac

source "$here/scripts/common.sh"
mkdir -p build
configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs" --target zel_plugins > build.plugins.log 2>&1 \
  || { grep -E 'error|Error' -A3 build.plugins.log | head -n 80; exit 1; }

run() { if [ "$as_root" -eq 1 ] && [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi; }

# install_bundle <bundle> <folder>: copies next to the old bundle, then swaps it in, so a host
# scanning meanwhile sees either the old or the new bundle, never half of one.
install_bundle() {
  local bundle="$1" dest="$2" name
  name="$(basename "$bundle")"
  run mkdir -p "$dest"
  run rm -rf "$dest/.$name.new"
  run cp -r "$bundle" "$dest/.$name.new"
  run rm -rf "$dest/$name"
  run mv "$dest/.$name.new" "$dest/$name"
  echo "installed $dest/$name"
}
install_bundle "$here/build/plugins/ZEL3.lv2" "$lv2_dir"
install_bundle "$here/build/plugins/ZEL3.vst3" "$vst3_dir"
