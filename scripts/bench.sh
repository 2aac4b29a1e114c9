#!/usr/bin/env bash
# Sets up (idempotent), builds and runs every benchmark in bench/ (not part of the tests).
# The benchmarks that need the wave tables share one cache in build/bench-home.
# Extra arguments go to every benchmark, e.g. --benchmark_min_time=0.5.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
configure build -DCMAKE_BUILD_TYPE=Release
build build
mkdir -p build/bench-home
export HOME="$here/build/bench-home" XDG_CONFIG_HOME="$here/build/bench-home/.config"
for b in build/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
