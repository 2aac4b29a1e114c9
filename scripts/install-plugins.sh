#!/usr/bin/env bash
# Builds the plug-ins if needed and copies both bundles where hosts look for them:
#   bash scripts/install-plugins.sh            # ~/.lv2/ZEL3.lv2 and ~/.vst3/ZEL3.vst3
#   bash scripts/install-plugins.sh --system   # /usr/local/lib/lv2 and /usr/local/lib/vst3 (sudo)
# Options (after --system or alone):
#   --prefix DIR    a system install into DIR/lib/lv2 and DIR/lib/vst3 instead of /usr/local/...
#   --bundles DIR   install the bundles already built in DIR (ZEL3.lv2, ZEL3.vst3); no build
# Safe to run again: an installed bundle is replaced as a whole, nothing else is touched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { echo "usage: $0 [--system] [--prefix DIR] [--bundles DIR]" >&2; exit 2; }
system=0 prefix=/usr/local bundles=""
while [ $# -gt 0 ]; do
  case "$1" in
    --system) system=1 ;;
    --prefix) [ $# -ge 2 ] || usage; system=1 prefix="$2"; shift ;;
    --bundles) [ $# -ge 2 ] || usage; bundles="$2"; shift ;;
    *) usage ;;
  esac
  shift
done
if [ "$system" -eq 1 ]; then
  lv2_dir="$prefix/lib/lv2" vst3_dir="$prefix/lib/vst3"
else
  lv2_dir="$HOME/.lv2" vst3_dir="$HOME/.vst3"
fi

if [ -z "$bundles" ]; then
  source "$here/scripts/common.sh"
  mkdir -p build
  configure build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$jobs" --target zel_plugins > build.plugins.log 2>&1 \
    || { grep -E 'error|Error' -A3 build.plugins.log | head -n 80; exit 1; }
  bundles="$here/build/plugins"
fi

# Root's rights only for a system folder this user may not write (or create).
writable() { local d="$1"; while [ ! -e "$d" ]; do d="$(dirname "$d")"; done; [ -w "$d" ]; }
as_root=0
if [ "$system" -eq 1 ] && [ "$(id -u)" -ne 0 ] && ! { writable "$lv2_dir" && writable "$vst3_dir"; }; then as_root=1; fi
run() { if [ "$as_root" -eq 1 ]; then sudo "$@"; else "$@"; fi; }

# exchange <a> <b>: swaps the two names in one step (renameat2 with RENAME_EXCHANGE). Fails when
# the file system cannot, which leaves both as they were.
exchange() {
  run python3 - "$1" "$2" <<'EOF'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
if libc.renameat2(AT_FDCWD, os.fsencode(sys.argv[1]), AT_FDCWD, os.fsencode(sys.argv[2]), RENAME_EXCHANGE) != 0:
    e = ctypes.get_errno()
    sys.exit("exchange %s %s: %s" % (sys.argv[1], sys.argv[2], os.strerror(e)))
EOF
}

# install_bundle <bundle> <folder>: the new bundle is copied beside the old one, then the two
# names are exchanged in one step, so a host scanning meanwhile finds the old bundle or the new
# one, whole, at every moment; the old one (now under the temporary name) is removed last. A
# first install is one rename. A system install makes every file readable by all users whatever
# the umask (folders searchable), before the bundle takes its name.
install_bundle() {
  local bundle="$1" dest="$2" name new
  name="$(basename "$bundle")"
  new="$dest/.$name.new"
  [ -d "$bundle" ] || { echo "no bundle $bundle (build the plug-ins first)" >&2; exit 1; }
  run mkdir -p "$dest"
  [ "$system" -eq 1 ] && run chmod a+rx "$dest"
  run rm -rf "$new"
  run cp -R "$bundle" "$new"
  [ "$system" -eq 1 ] && run chmod -R u+rwX,go+rX,go-w "$new"
  if [ -e "$dest/$name" ] || [ -L "$dest/$name" ]; then
    if ! exchange "$new" "$dest/$name"; then
      # A file system without the exchange: the old bundle goes aside, the new one takes its
      # name in the next rename, a moment in which the name is missing.
      echo "install: $dest cannot exchange names; replacing $name by two renames" >&2
      run rm -rf "$dest/.$name.old"
      run mv -T "$dest/$name" "$dest/.$name.old"
      run mv -T "$new" "$dest/$name"
      new="$dest/.$name.old"
    fi
    run rm -rf "$new"
  else
    run mv -T "$new" "$dest/$name"
  fi
  echo "installed $dest/$name"
}
install_bundle "$bundles/ZEL3.lv2" "$lv2_dir"
install_bundle "$bundles/ZEL3.vst3" "$vst3_dir"
