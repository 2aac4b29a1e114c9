#!/usr/bin/env bash
# Sets up (idempotent), builds and runs every benchmark in bench/ (not part of the tests).
# The benchmarks that need the wave tables share one cache in build/bench-home.
# Extra arguments go to every benchmark, e.g. --benchmark_min_time=0.5.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel-ccache}"
export CCACHE_BASEDIR="$here"
cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release > build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j "${ZEL_JOBS:-$(nproc)}" > build.build.log 2>&1 || { grep -E 'error' -A3 build.build.log | head -n 80; exit 1; }
mkdir -p build/bench-home
export HOME="$here/build/bench-home" XDG_CONFIG_HOME="$here/build/bench-home/.config"
for b in build/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
