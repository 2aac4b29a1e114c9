#!/usr/bin/env bash
# Debian's LV2 host jalv runs ZEL3.lv2 on a private JACK server (dummy back end, real-time paced,
# no sound card) in a private home; our MIDI client sends breath and note 69, jack_rec records
# the plug-in's output, and the recording must hold a 440 Hz tone.
#
#   jalv_test.sh <ZEL3.lv2> <zel_jack_midi_send> <zel_wav_pitch>
# Set ZEL_KEEP_TEST_HOME to keep the work folder.
set -uo pipefail
bundle="$1" midi_send="$2" wav_pitch="$3"
uri="urn:korvante:zel3"

fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; tail -n 30 "$f"; done; exit 1; }

root="${ZEL_TEST_HOME_ROOT:-/tmp}"
mkdir -p "$root"
work="$(mktemp -d "$root/jalv-XXXXXX")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" TZ=UTC
mkdir -p "$XDG_CONFIG_HOME/ZEL" "$XDG_RUNTIME_DIR" "$work/lv2"
chmod 700 "$HOME" "$XDG_RUNTIME_DIR"
if [ -n "${ZEL_SHARED_CACHE:-}" ] && [ -f "$ZEL_SHARED_CACHE" ]; then
  ln -s "$ZEL_SHARED_CACHE" "$XDG_CONFIG_HOME/ZEL/wavecache.dat"
  # The checksum file beside it, without which the cache is not trusted and the bank is rebuilt.
  sum="$(dirname "$ZEL_SHARED_CACHE")/wavecache.sum"
  [ -f "$sum" ] && ln -s "$sum" "$XDG_CONFIG_HOME/ZEL/wavecache.sum"
fi
# Only our bundle (and the LV2 core bundles Debian installs in /usr/lib/lv2) on the host's search path.
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/ZEL3.lv2"
export LV2_PATH="$work/lv2:/usr/lib/lv2"
unset DISPLAY

jack_pid="" jalv_pid="" rec_pid=""
cleanup() {
  exec 7>&- 2>/dev/null
  # The clients first, then the server, so that it leaves JACK's server registry clean.
  for p in $rec_pid $jalv_pid; do kill "$p" 2>/dev/null; done
  for p in $rec_pid $jalv_pid; do wait "$p" 2>/dev/null; done
  if [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; then
    # A server whose client died mid-cycle can hang on its way out: a bounded wait, then SIGKILL.
    for _ in $(seq 100); do kill -0 "$jack_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$jack_pid" 2>/dev/null
    wait "$jack_pid" 2>/dev/null
  fi
  if [ -z "${ZEL_KEEP_TEST_HOME:-}" ]; then rm -rf "$work"; else echo "work folder kept: $work"; fi
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_support.sh"

# JACK keeps a machine-wide registry of a few servers and gives the entry of a server that died
# without leaving it only to the next server of the same name: one name per build folder.
export JACK_DEFAULT_SERVER="zel-jalv-$(printf '%s' "$bundle" | cksum | cut -d' ' -f1)" JACK_NO_AUDIO_RESERVATION=1
# A generous client time-out: a client that is slow on a loaded machine is not removed.
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime --timeout 20000 -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
jack_pid=$!
jack_is_running() { [ "$(jack_wait -n "zel-jalv-wait-$$" -c 2>/dev/null)" = "running" ]; }
until_ok 20 jack_is_running || fail "jackd did not start"

# jalv reads commands from its standard input: a pipe that this script holds open.
client="zel3-jalv-$$"
mkfifo "$work/jalv.in"
jalv -x -n "$client" "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 7>"$work/jalv.in"
ports() { jack_lsp 2>/dev/null | grep "^$client:"; }
has_ports() { [ "$(ports | wc -l)" -ge 3 ]; }
until_ok 30 has_ports || fail "jalv did not register the plug-in's ports"
echo "ports: $(ports | tr '\n' ' ')"
# One line per port of the plug-in: name|properties|type.
port_table() {
  jack_lsp -p -t 2>/dev/null | awk -v c="$client:" '
    /^[^ \t]/ { if (n != "") print n "|" p "|" t; n = index($0, c) == 1 ? $0 : ""; p = ""; t = ""; next }
    /properties:/ { p = $0; next }
    { t = t $0 }
    END { if (n != "") print n "|" p "|" t }'
}
midi_in="$(port_table | awk -F'|' '$2 ~ /input/ && $3 ~ /midi/ { print $1; exit }')"
mapfile -t outs < <(port_table | awk -F'|' '$2 ~ /output/ && $3 ~ /audio/ { print $1 }')
[ -n "$midi_in" ] && [ "${#outs[@]}" -ge 1 ] || fail "no MIDI input or audio output among $(ports | tr '\n' ' ')"

# Record while the note plays. A note that arrives while the instance still loads its wave
# tables is dropped (and nothing else changes): until the recording sounds, a bounded number of
# attempts plays it again. The dummy back end keeps real time, so on a loaded machine a period can
# be missed (JACK logs an XRun) and the recording jumps: a recording out of tune is taken again
# only when JACK logged an XRun while it ran (ctest runs this case alone, so that is rare; a
# plug-in out of tune fails every attempt).
xruns() { grep -c "XRun" "$work/jack.log" 2>/dev/null || true; }
in_tune() { awk -v h="$1" 'BEGIN { exit !(h > 439 && h < 441) }'; }
result=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  xruns_before="$(xruns)"
  rm -f "$work/out.wav"
  jack_rec -f "$work/out.wav" -d 3 -b 16 "${outs[0]}" >"$work/rec.log" 2>&1 &
  rec_pid=$!
  sleep 0.3
  "$midi_send" "$midi_in" 2.2 >"$work/midi.log" 2>&1 || fail "the MIDI client failed"
  wait "$rec_pid"
  rec_pid=""
  [ -s "$work/out.wav" ] || fail "no recording"
  result="$("$wav_pitch" "$work/out.wav" 1.0)" || fail "cannot read the recording"
  rms="$(sed -E 's/.*rms=([0-9.]+).*/\1/' <<<"$result")"
  hz="$(sed -E 's/.*hz=([0-9.]+).*/\1/' <<<"$result")"
  awk -v r="$rms" 'BEGIN { exit !(r > 0.01) }' || continue
  in_tune "$hz" && break
  [ "$(xruns)" -gt "$xruns_before" ] || break
  echo "recording (attempt $attempt) out of tune during an XRun: $result"
done
echo "recording (attempt $attempt): $result"
awk -v r="$rms" 'BEGIN { exit !(r > 0.01) }' || fail "the recording is silent (rms $rms)"
in_tune "$hz" || fail "the tone is at $hz Hz, not 440 Hz"
kill -INT "$jalv_pid" 2>/dev/null
echo "jalv played 440 Hz"
