#!/usr/bin/env bash
# Sets up a Debian 12 machine (idempotent), builds ZEL3 and starts it.
# Until the standalone application is part of the build, it runs the engine benchmark instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel-ccache}"
export CCACHE_BASEDIR="$here"
cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release > build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j "${ZEL_JOBS:-$(nproc)}" > build.build.log 2>&1 || { grep -E 'error' -A3 build.build.log | head -n 80; exit 1; }
if [ -x build/app/ZEL3 ]; then
  exec build/app/ZEL3 "$@"
fi
for b in build/bench/*_bench; do
  [ -x "$b" ] && "$b"
done
