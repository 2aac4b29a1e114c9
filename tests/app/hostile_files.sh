#!/usr/bin/env bash
# The stand-alone application with a FIFO, a socket, a device node, a link to a device and a link
# to a FIFO at every path it reads or writes (the three settings files, the bank, the wave cache
# and its checksum, the data-protection key, the cloud token files, the single-instance lock and
# socket, the Sounds folder), one kind at a time, in a private home on a private Xvfb display with
# no audio device:
#
#   hostile_files.sh <ZEL3>
#
# Each kind runs twice: once with every path but the application's own settings file and the key
# file taken (so that the quit save to the settings file can be seen), once with those two taken
# and a protected trip key stored, so that the key file is read at start. Every run must show its
# window within a few seconds, tell what it could not use (on its log), end within a few seconds
# of SIGINT with status 0, and leave every node as it was: same type, same device numbers, same
# inode, nothing kept aside beside it, nothing written in its place.
#
# Device nodes are made with mknod in the test's own folder (numbers 1,3 and 1,5: a null and a
# zero device), never in /dev; where mknod is not permitted (no root, a restricted sandbox) the
# device kinds are reported as skipped and the FIFO and socket kinds still run.
set -uo pipefail
app="$1"

fail() { echo "FAIL: $*"; exit 1; }

root="${ZEL_TEST_HOME_ROOT:-/tmp}"
mkdir -p "$root"
work="$(mktemp -d "$root/hostile-XXXXXX")"
xvfb_pid="" app_pid=""
cleanup() {
  for p in $app_pid $xvfb_pid; do kill -9 "$p" 2>/dev/null; done
  for p in $app_pid $xvfb_pid; do wait "$p" 2>/dev/null; done
  if [ -z "${ZEL_KEEP_TEST_HOME:-}" ]; then rm -rf "$work"; else echo "work folder kept: $work"; fi
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_support.sh"
start_xvfb "$work"
# No JACK server by this name and no sound card: the application runs without an audio device.
export JACK_DEFAULT_SERVER="zel-hostile-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1 TZ=UTC
unset XDG_RUNTIME_DIR

main_window() { xdotool search --onlyvisible --name '^ZEL3$' >/dev/null 2>&1; }

kinds="${ZEL_HOSTILE_KINDS:-fifo socket device link-to-device link-to-fifo}" # a subset for one look
if mknod "$work/mknod-probe" c 1 3 2>/dev/null; then
  rm -f "$work/mknod-probe"
else
  echo "SKIPPED: device nodes (mknod is not permitted here); FIFOs and sockets still run"
  kinds="$(echo " $kinds " | sed -E 's/ (device|link-to-device) / /g; s/ (device|link-to-device) / /g')"
fi

# make_node <kind> <path> <nodes folder>: puts the kind of node at path (a link's target goes to
# the nodes folder) and records "<path>|<what stat says of the node>" in $nodes/list.
make_node() {
  local kind="$1" path="$2" nodes="$3" target
  mkdir -p "$(dirname "$path")"
  rm -rf "$path"
  case "$kind" in
  fifo) mkfifo "$path"; target="$path" ;;
  socket)
    # Bound by its name inside its folder: a test home deep in a build tree is longer than a
    # socket address may be.
    python3 -c 'import os, socket, sys; os.chdir (os.path.dirname (sys.argv[1])); socket.socket (socket.AF_UNIX).bind (os.path.basename (sys.argv[1]))' "$path"
    target="$path" ;;
  device) mknod "$path" c 1 3; target="$path" ;;
  link-to-device) target="$nodes/$(basename "$path").node"; mknod "$target" c 1 5; ln -s "$target" "$path" ;;
  link-to-fifo) target="$nodes/$(basename "$path").node"; mkfifo "$target"; ln -s "$target" "$path" ;;
  esac
  [ -e "$target" ] || [ -p "$target" ] || [ -S "$target" ] || fail "could not make a $kind at $path"
  echo "$target|$(stat -c '%F %t:%T %i' "$target")" >>"$nodes/list"
  [ "$target" = "$path" ] || echo "$path|$(stat -c '%F %i' "$path")" >>"$nodes/list"
}

# check_nodes <nodes folder>: every recorded node is as it was and nothing lies beside it.
check_nodes() {
  local entry path was now
  while IFS= read -r entry; do
    path="${entry%%|*}" was="${entry#*|}"
    if [ -L "$path" ]; then now="$(stat -c '%F %i' "$path")"; else now="$(stat -c '%F %t:%T %i' "$path" 2>/dev/null)"; fi
    [ "$now" = "$was" ] || fail "$path was \"$was\", is now \"${now:-gone}\""
    ls -d "$path".* 2>/dev/null | grep -q . && fail "something was put beside $path: $(ls -d "$path".*)"
    ls -a "$(dirname "$path")" | grep -q "^\.$(basename "$path")\.tmp-" && fail "a temporary file was left beside $path"
  done <"$1/list"
  return 0
}

# run_case <name> <home> <log> <paths that must be told...>
run_case() {
  local name="$1" home="$2" log="$3"; shift 3
  export HOME="$home" XDG_CONFIG_HOME="$home/.config"
  local started=$SECONDS
  "$app" >"$log" 2>&1 &
  app_pid=$!
  until_ok 20 main_window || { cat "$log"; fail "$name: the window did not appear within 20 s"; }
  echo "$name: window after $((SECONDS - started)) s"
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || { cat "$log"; fail "$name: the application ended"; }
  local told
  for told in "$@"; do
    grep -qF -- "$told" "$log" || { cat "$log"; fail "$name: nothing was told about $told"; }
  done
  quit_on_sigint "$log" 10 "$name: the application"
}

shared_cache="${ZEL_SHARED_CACHE:-}"
link_cache() { # <home>: the tests' wave cache, so that a start does not build the tables
  if [ -n "$shared_cache" ] && [ -f "$shared_cache" ]; then
    mkdir -p "$1/.config/ZEL"
    ln -sf "$shared_cache" "$1/.config/ZEL/wavecache.dat"
    ln -sf "$(dirname "$shared_cache")/wavecache.sum" "$1/.config/ZEL/wavecache.sum"
  fi
}

for kind in $kinds; do
  # 1. Everything but the application's settings and the key file.
  home="$work/$kind-a/home" nodes="$work/$kind-a/nodes"
  mkdir -p "$home" "$nodes"
  chmod 700 "$home"
  config="$home/.config"
  mkdir -p "$config/ZEL3/run"
  chmod 700 "$config/ZEL3/run"
  for path in "$config/ZEL3/ZEL3UpdateCheck.settings" "$config/KORVANTE/ZEL_Settings.xml" \
              "$config/ZEL/Default.zelpresets" "$config/ZEL/wavecache.dat" "$config/ZEL/wavecache.sum" \
              "$config/KORVANTE/CloudDoc/google_drive_tokens.json" "$config/KORVANTE/CloudDoc/onedrive_tokens.json" \
              "$config/ZEL3/run/ZEL3.lock" "$config/ZEL3/run/ZEL3.socket" "$home/Documents/ZEL/Sounds"; do
    # A socket at the channel's socket name is what a copy that crashed leaves: ours to replace.
    [ "$kind" = socket ] && [ "$(basename "$path")" = ZEL3.socket ] && continue
    make_node "$kind" "$path" "$nodes"
  done
  run_case "$kind (all but the settings and the key)" "$home" "$work/$kind-a.log" \
    "$config/KORVANTE/ZEL_Settings.xml" "$config/ZEL/Default.zelpresets" \
    "$config/ZEL/wavecache.dat" "$config/ZEL/wavecache.sum"
  check_nodes "$nodes"
  grep -q '<VALUE name="filterState"' "$config/ZEL3/ZEL3.settings" 2>/dev/null \
    || fail "$kind: the quit save did not reach the settings file"

  # 2. The application's settings and the key file, with a protected trip key stored.
  home="$work/$kind-b/home" nodes="$work/$kind-b/nodes"
  mkdir -p "$home" "$nodes"
  chmod 700 "$home"
  config="$home/.config"
  link_cache "$home"
  mkdir -p "$config/KORVANTE/keys"
  chmod 700 "$config/KORVANTE/keys"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="TripKey" val="dp1:%s"/>\n</PROPERTIES>\n' \
    "$(head -c 48 /dev/urandom | base64 -w0)" >"$config/KORVANTE/ZEL_Settings.xml"
  make_node "$kind" "$config/ZEL3/ZEL3.settings" "$nodes"
  make_node "$kind" "$config/KORVANTE/keys/data-protection.key" "$nodes"
  run_case "$kind (the settings and the key)" "$home" "$work/$kind-b.log" \
    "$config/ZEL3/ZEL3.settings" "Trip key unreadable"
  check_nodes "$nodes"
done
echo "PASS: hostile files ($kinds)"
