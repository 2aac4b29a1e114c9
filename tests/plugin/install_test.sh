#!/usr/bin/env bash
# scripts/install-plugins.sh --system into a temporary prefix under umask 077, twice: every file
# and folder it installs is readable by all users (folders searchable), the installed bundles are
# the built ones, nothing temporary is left beside them, and while the second run replaces the
# bundles a watcher that looks at them without pause never finds one missing.
#
#   install_test.sh <repository root> <folder holding ZEL3.lv2 and ZEL3.vst3>
set -uo pipefail
root="$1" built="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/zel-install-XXXXXX")"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix="$work/prefix"
install() { (umask 077 && bash "$root/scripts/install-plugins.sh" --system --prefix "$prefix" --bundles "$built") \
              > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install-plugins.sh failed"; }; }

vst3_so="$(cd "$built" && ls ZEL3.vst3/Contents/*/ZEL3.so)" || fail "no VST3 module in $built"
watched=("$prefix/lib/lv2/ZEL3.lv2/manifest.ttl" "$prefix/lib/lv2/ZEL3.lv2/ZEL3.so"
         "$prefix/lib/vst3/$vst3_so" "$prefix/lib/vst3/ZEL3.vst3/Contents/Resources/moduleinfo.json")

install
for f in "${watched[@]}"; do [ -f "$f" ] || fail "first install: $f missing"; done

# The second run, watched: the watcher checks the files until the installer has ended (a bounded
# number of rounds; about a million in the time a replacement takes here).
for round in 1 2 3; do
  rm -f "$work/started"
  python3 - "$work/started" "$work/done" "${watched[@]}" > "$work/watch.log" 2>&1 <<'EOF' &
import os, sys
started, done, files = sys.argv[1], sys.argv[2], sys.argv[3:]
open(started, "w").close()
rounds = missing = 0
while rounds < 50_000_000 and not os.path.exists(done):
    for f in files:
        if not os.path.exists(f):
            missing += 1
            if missing == 1:
                print("missing:", f)
    rounds += 1
print("rounds", rounds, "missing", missing)
sys.exit(1 if missing else 0)
EOF
  watcher=$!
  until [ -e "$work/started" ]; do sleep 0.01; done
  install
  touch "$work/done"
  wait "$watcher" || { cat "$work/watch.log"; fail "round $round: a bundle was missing during the replacement"; }
  rm -f "$work/done"
done
echo "watcher: $(tail -n 1 "$work/watch.log")"

for b in ZEL3.lv2 ZEL3.vst3; do
  dir="$prefix/lib/$( [ "$b" = ZEL3.lv2 ] && echo lv2 || echo vst3 )"
  diff -r "$built/$b" "$dir/$b" > /dev/null || fail "$dir/$b differs from the built bundle"
  leftovers="$(find "$dir" -mindepth 1 -maxdepth 1 ! -name "$b")"
  [ -z "$leftovers" ] || fail "left beside $b: $leftovers"
done
unreadable="$(find "$prefix/lib/lv2" "$prefix/lib/vst3" \( -type f ! -perm -o=r \) -o \( -type d ! -perm -o=rx \))"
[ -z "$unreadable" ] || fail "not readable by all: $unreadable"
writable="$(find "$prefix/lib/lv2" "$prefix/lib/vst3" -perm /go=w)"
[ -z "$writable" ] || fail "writable by others: $writable"
echo "PASS"
