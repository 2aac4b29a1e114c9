#!/usr/bin/env bash
# The build-time helper that loads the plug-in module (the LV2 manifest writer, run as the build
# runs it) connects to no X server: in private mount and network namespaces a listener holds
# display :0 (its socket file and its abstract name) and answers every connection by closing it;
# the test fails when the helper connected, or wrote no manifest.
#
#   helper_display_test.sh <ZEL3.lv2> <the build's helper environment and command...>
# The plug-in module's path is appended to the command (a copy, in a work folder of its own).
set -uo pipefail
if [ -z "${ZEL_IN_NAMESPACE:-}" ]; then
  map=(); [ "$(id -u)" -eq 0 ] || map=(-r)
  exec env ZEL_IN_NAMESPACE=1 unshare "${map[@]}" -mn bash "$0" "$@"
fi
bundle="$1"; shift

root="${ZEL_TEST_HOME_ROOT:-/tmp}"
mkdir -p "$root" /tmp/.X11-unix
work="$(mktemp -d "$root/helper-display-XXXXXX")"
trap 'kill "$listener" 2>/dev/null; rm -rf "$work"' EXIT
mount -t tmpfs none /tmp/.X11-unix || { echo "FAIL: cannot mount a private /tmp/.X11-unix"; exit 1; }

python3 - "$work/connections" <<'PY' &
import select, socket, sys
out = sys.argv[1]
listening = []
for name in ("/tmp/.X11-unix/X0", "\0/tmp/.X11-unix/X0"):
    s = socket.socket(socket.AF_UNIX)
    s.bind(name)
    s.listen(8)
    listening.append(s)
open(out + ".ready", "w").close()
while True:
    ready, _, _ = select.select(listening, [], [])
    for s in ready:
        c, _ = s.accept()
        c.close()
        with open(out, "a") as f:
            f.write("connected\n")
PY
listener=$!
for _ in $(seq 100); do [ -f "$work/connections.ready" ] && break; sleep 0.05; done
[ -f "$work/connections.ready" ] || { echo "FAIL: the listener on :0 did not start"; exit 1; }

mkdir -p "$work/ZEL3.lv2"
cp "$bundle/ZEL3.so" "$work/ZEL3.lv2/"
"$@" "$work/ZEL3.lv2/ZEL3.so" > "$work/helper.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/helper.log"; echo "FAIL: the helper ended with $rc"; exit 1; }
[ -s "$work/ZEL3.lv2/manifest.ttl" ] || { cat "$work/helper.log"; echo "FAIL: no manifest.ttl written"; exit 1; }
if [ -f "$work/connections" ]; then
  echo "FAIL: the helper connected to display :0 ($(wc -l < "$work/connections") connection(s))"
  exit 1
fi
echo "the helper wrote the manifest without connecting to an X server"
