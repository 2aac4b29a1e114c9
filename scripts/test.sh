#!/usr/bin/env bash
# Sets up a Debian 12 machine (idempotent), builds everything and runs every test:
#   1. the Release build and all its ctest cases (GUI cases under a private Xvfb display);
#   2. an AddressSanitizer+UndefinedBehaviorSanitizer build (clang) with the GUI, its "asan" cases
#      (the widget, view, browser, page, settings and editor cases under the same Xvfb display)
#      and the libFuzzer targets, each fuzzed briefly from its seed corpus;
#   3. a ThreadSanitizer build (clang) running the "tsan" cases (the code that crosses threads).
# Between 1 and 2 a Debug build runs every case again with assertions live (a failed assertion
# fails its case).
# Exits non-zero on any failure. ZEL_JOBS sets the parallelism (default: all cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"

mkdir -p build
configure build -DCMAKE_BUILD_TYPE=Release
build build

# A private X server for the cases that need a display.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
exec 3>"$here/build/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp > "$here/build/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s build/xvfb.display ] && break; sleep 0.05; done
export DISPLAY=":$(cat build/xvfb.display)"

status=0
(cd build && ctest -j "$jobs" --output-on-failure --timeout 600) || status=1

# The Debug build: the same cases with the framework's and our assertions live.
mkdir -p build-debug
configure build-debug -DCMAKE_BUILD_TYPE=Debug
build build-debug
# (The application's end-to-end run is left to the Release build: unoptimised, its first start
# alone, which builds the wave tables, takes longer than that case allows.)
(cd build-debug && ctest -j "$jobs" --output-on-failure --timeout 900 -E '^app_end_to_end$') || status=1

# Sanitizer builds (clang): fuzzers, memory errors, data races.
export CC=clang CXX=clang++
mkdir -p build-asan build-tsan
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_HEADLESS_ONLY=OFF -DZEL_FUZZ=ON \
  "-DZEL_SANITIZE=address,undefined"
build build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 \
   UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tests/sanitizers/ubsan.supp" \
   ctest -j "$jobs" --output-on-failure -L 'asan|fuzz' --no-tests=ignore) || status=1

configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_HEADLESS_ONLY=OFF -DZEL_SANITIZE=thread
build build-tsan
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$jobs" --output-on-failure -L tsan --no-tests=ignore) || status=1

if [ "$status" -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit "$status"
