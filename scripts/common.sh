# Sourced by run.sh, test.sh and bench.sh: set-up, the compiler cache, and quiet configure and
# build steps that print their log only when they fail. Expects $here (the repository root).
cd "$here"
jobs="${ZEL_JOBS:-$(nproc)}"

bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel-ccache}"
export CCACHE_BASEDIR="$here"
# Debug-info builds (Debug, sanitizers) hit the cache from any clone folder, not only this one.
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-6G}"

configure() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}
build() { # dir
  cmake --build "$1" -j "$jobs" > "$1.build.log" 2>&1 || { grep -E 'error|Error' -A3 "$1.build.log" | head -n 80; return 1; }
}
