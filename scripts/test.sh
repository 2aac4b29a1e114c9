#!/usr/bin/env bash
# Sets up a Debian 12 machine (idempotent), builds everything and runs every test:
#   1. the Release build and all its ctest cases (GUI cases under a private Xvfb display), with
#      the LV2 and VST3 plug-ins in their own hosts, then both bundles in pluginval;
#   2. an AddressSanitizer+UndefinedBehaviorSanitizer build (clang) with the GUI and both plug-ins,
#      its "asan" cases (the widget, view, browser, page, settings and editor cases under the same
#      Xvfb display, and the in-process plug-in host on the sanitized bundles) and the libFuzzer
#      targets, each fuzzed briefly from its seed corpus;
#   3. a ThreadSanitizer build (clang) with both plug-ins, running the "tsan" cases (the code that
#      crosses threads, and the plug-in host).
# Between 1 and 2 a Debug build runs every case again with assertions live (a failed assertion
# fails its case). Each build builds only what its run starts (no benchmarks outside Release; the
# sanitizer builds only the test binaries of their labels), and all share the Release build's
# wave cache. First, a check that the JUCE fetch falls back when its pinned version is gone.
# Exits non-zero on any failure. ZEL_JOBS sets the parallelism (default: all cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
status=0

# The JUCE fetch asked for a version the mirror does not have takes the suite's current 8.0
# package and says so (into a folder of its own, removed afterwards).
mkdir -p build
fallback="$here/build/juce-fallback"
rm -rf "$fallback"
if ZEL_JUCE_VERSION="8.0.0+zel-absent-1" ZEL_JUCE_DEST="$fallback/juce" bash scripts/fetch-juce.sh \
     > "$fallback.log" 2>&1 \
   && grep -q "taking JUCE 8\.0\." "$fallback.log" && [ -f "$fallback/juce/modules/juce_core/juce_core.h" ]; then
  echo "JUCE fetch: $(grep -o 'taking JUCE [^,]*' "$fallback.log") in place of a version the mirror lacks"
else
  cat "$fallback.log"; echo "JUCE fetch: the fallback to the suite's current 8.0 package FAILED"; status=1
fi
rm -rf "$fallback"

configure build -DCMAKE_BUILD_TYPE=Release
build build
# The Release build's wave cache (its plug-ins' build-time helpers or its fixture write it); the
# fixtures and plug-in helpers of the other builds load it.
shared_wavebank="$here/build/test-home/shared-wavebank"

# A private X server for the cases that need a display.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
exec 3>"$here/build/xvfb.display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp > "$here/build/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 600); do [ -s build/xvfb.display ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
if [ ! -s build/xvfb.display ]; then
  tail -n 20 build/xvfb.log
  echo "Xvfb did not start (log: build/xvfb.log): the cases that need a display cannot run. TESTS FAILED"
  exit 1
fi
export DISPLAY=":$(cat build/xvfb.display)"
# A display is expected from here on: a case that needs one fails without it, never skips.
export ZEL_REQUIRE_DISPLAY=1

(cd build && ctest -j "$jobs" --output-on-failure --timeout 600) || status=1

# Both plug-in bundles in pluginval at strictness 10 on the private display, each run in a home of
# its own that shares the tests' wave cache. pluginval is built from its source against our JUCE
# tree (cached in ~/.cache/pluginval-build); ZEL_PLUGINVAL_DIR overrides where that source lies.
pluginval_src="${ZEL_PLUGINVAL_DIR:-$here/../shared/tools/pluginval}"
if JOBS="$jobs" bash "$pluginval_src/build.sh" third_party/juce build/tools-pluginval > build/pluginval.build.log 2>&1; then
  for bundle in build/plugins/ZEL3.vst3 build/plugins/ZEL3.lv2; do
    pv_home="$(mktemp -d "$here/build/pluginval-home-XXXXXX")"
    mkdir -p "$pv_home/.config/ZEL"
    for cache_file in wavecache.dat wavecache.sum; do # the cache and the checksum that vouches for it
      [ -f "$shared_wavebank/ZEL/$cache_file" ] \
        && ln -s "$shared_wavebank/ZEL/$cache_file" "$pv_home/.config/ZEL/$cache_file"
    done
    log="build/pluginval-$(basename "$bundle").log"
    if HOME="$pv_home" XDG_CONFIG_HOME="$pv_home/.config" build/tools-pluginval/pluginval \
         --strictness-level 10 --validate "$bundle" > "$log" 2>&1; then
      echo "pluginval: $(basename "$bundle") passed at strictness 10"
    else
      tail -n 60 "$log"; echo "pluginval: $(basename "$bundle") FAILED (log: $log)"; status=1
    fi
    rm -rf "$pv_home"
  done
else
  tail -n 30 build/pluginval.build.log; echo "pluginval: build FAILED"; status=1
fi

# The Debug build: the same cases with the framework's and our assertions live.
mkdir -p build-debug
configure build-debug -DCMAKE_BUILD_TYPE=Debug -DZEL_PLUGINS=OFF -DZEL_BENCH=OFF \
  "-DZEL_SHARED_WAVEBANK_DIR=$shared_wavebank"
build build-debug
# (The application's end-to-end runs and the two renders of all 128 factory programs are left to
# the Release and sanitizer builds: unoptimised they take minutes and check no assertion more; the
# hostile-files run builds the wave tables in memory, which unoptimised outlasts its quit bound.)
(cd build-debug && ctest -j "$jobs" --output-on-failure --timeout 900 \
   -E '^(app_end_to_end|app_hostile_files|FactoryBank\.EveryProgramSounds.*|FactoryPrograms\..*)$') || status=1

# Sanitizer builds (clang): fuzzers, memory errors, data races.
export CC=clang CXX=clang++
mkdir -p build-asan build-tsan
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_HEADLESS_ONLY=OFF -DZEL_FUZZ=ON \
  "-DZEL_SANITIZE=address,undefined" "-DZEL_TEST_LABELS=asan|fuzz" "-DZEL_SHARED_WAVEBANK_DIR=$shared_wavebank"
build build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 \
   UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/tests/sanitizers/ubsan.supp" \
   ctest -j "$jobs" --output-on-failure -L 'asan|fuzz' --no-tests=error) || status=1

configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_HEADLESS_ONLY=OFF -DZEL_SANITIZE=thread \
  -DZEL_TEST_LABELS=tsan "-DZEL_SHARED_WAVEBANK_DIR=$shared_wavebank"
build build-tsan
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1:suppressions=$here/tests/sanitizers/tsan.supp" ctest -j "$jobs" --output-on-failure -L tsan --no-tests=error) || status=1

if [ "$status" -ne 0 ]; then echo "TESTS FAILED"; else echo "ALL TESTS PASSED"; fi
exit "$status"
