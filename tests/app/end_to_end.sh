#!/usr/bin/env bash
# End-to-end runs of the stand-alone application in a private home, on a private Xvfb display,
# with a private JACK server on the dummy back end (real-time paced, no sound card).
#
#   end_to_end.sh full     <ZEL3> <probe> <program template>
#       start (window centred, screenshot, audio blocks counted), second launches (a quoted
#       program path is loaded by the running copy; a folder, a missing file and no argument
#       change nothing; each second copy exits 0), SIGINT (state and settings saved), second
#       start with a program path (state restored, then the program of the path loaded, window
#       centred again although another position was saved)
#   end_to_end.sh no-audio <ZEL3>
#       no audio device at all: the window still opens and SIGINT quits cleanly
#   end_to_end.sh fit      <ZEL3> <screen> <width> [<screen> <width>...]
#       one start per screen ("1366x768"), each on an Xvfb of that size, all in one home that
#       holds no settings at first: the window lies wholly on the screen and its editor has the
#       width given (the largest desktop size that fits); each run quits with SIGINT
#   end_to_end.sh race     <probe> <program template>
#       two launches at the same moment, both given a program path: one copy keeps running and
#       loads the program the other handed over; the other ends with status 0
#
# "full" and "race" start from a home that holds no folder at all, without XDG_RUNTIME_DIR, as
# on a new account: the application makes every folder it needs (and the wave cache) itself.
# The probe is the application with an observer that prints "probe blocks=<n> program=<name>"
# every 100 ms. Set ZEL_KEEP_TEST_HOME to keep the work folder.
set -uo pipefail
mode="$1"
app="$2"
probe="${3:-}"
template="${4:-}"

fail() { echo "FAIL: $*"; exit 1; }

root="${ZEL_TEST_HOME_ROOT:-/tmp}"
mkdir -p "$root"
work="$(mktemp -d "$root/app-e2e-XXXXXX")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TZ=UTC
unset XDG_RUNTIME_DIR
mkdir -p "$HOME"
chmod 700 "$HOME"
if { [ "$mode" = no-audio ] || [ "$mode" = fit ]; } && [ -n "${ZEL_SHARED_CACHE:-}" ] && [ -f "$ZEL_SHARED_CACHE" ]; then
  mkdir -p "$XDG_CONFIG_HOME/ZEL"
  ln -s "$ZEL_SHARED_CACHE" "$XDG_CONFIG_HOME/ZEL/wavecache.dat"
  sum="$(dirname "$ZEL_SHARED_CACHE")/wavecache.sum"
  if [ -f "$sum" ]; then ln -s "$sum" "$XDG_CONFIG_HOME/ZEL/wavecache.sum"; fi
fi
settings="$XDG_CONFIG_HOME/ZEL3/ZEL3.settings"
snapshots="${ZEL_SNAPSHOT_DIR:-$work/snapshots}"
mkdir -p "$snapshots"

xvfb_pid="" jack_pid="" app_pid="" other_pid=""
cleanup() {
  for p in $app_pid $other_pid $jack_pid $xvfb_pid; do kill "$p" 2>/dev/null; done
  for p in $app_pid $other_pid $jack_pid $xvfb_pid; do wait "$p" 2>/dev/null; done
  if [ -z "${ZEL_KEEP_TEST_HOME:-}" ]; then rm -rf "$work"; else echo "work folder kept: $work"; fi
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_support.sh"
start_xvfb "$work"

export JACK_DEFAULT_SERVER="zel-e2e-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
# JACK names a client's socket after the client and the user, not the server: a name of our own.
jack_is_running() { [ "$(jack_wait -n "zel-e2e-wait-$$" -c 2>/dev/null)" = "running" ]; }
start_jack() {
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
  jack_pid=$!
  # A client that connects while the server is still starting can be turned away: ask again.
  until_ok 20 jack_is_running || { cat "$work/jack.log"; fail "jackd did not start"; }
}

# The main window of the application: the viewable top-level window titled "ZEL3".
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^ZEL3$' 2>/dev/null); do
    echo "$id"
    return 0
  done
  return 1
}

# The main window's geometry as "x y width height".
window_geometry() {
  local id
  id="$(main_window)" || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Whether the main window has its editor's size (more than a stub) and is centred on the
# 1920 x 1080 screen within 2 pixels.
is_centred() {
  local x y w h
  read -r x y w h <<<"$(window_geometry)" || return 1
  [ -n "$h" ] && [ "$w" -gt 200 ] && [ "$h" -gt 200 ] || return 1
  local dx=$((x + w / 2 - 960)) dy=$((y + h / 2 - 540))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

# The window is mapped before the editor has sized it: wait for the final geometry.
check_centred() {
  until_ok 10 is_centred || fail "the main window is not centred: $(window_geometry)"
  echo "window (x y w h): $(window_geometry)"
}

last_probe() { grep '^probe blocks=' "$1" | tail -n 1; }
blocks_in() { last_probe "$1" | sed -E 's/^probe blocks=([0-9]+).*/\1/'; }
program_in() { last_probe "$1" | sed -E 's/^probe blocks=[0-9]+ program=//'; }
blocks_above() { local b; b="$(blocks_in "$1")"; [ -n "$b" ] && [ "$b" -gt "$2" ]; }
program_is() { [ "$(program_in "$1")" = "$2" ]; }

# start_app <binary> <log> [argument]: starts it in the background (in the folder $start_dir when
# that is set) and waits for its main window.
start_app() {
  (cd "${start_dir:-.}" && exec "$1" ${3:+"$3"}) >"$2" 2>&1 &
  app_pid=$!
  until_ok 30 main_window >/dev/null || { cat "$2"; fail "the main window did not appear"; }
}

# quit_app <log>: SIGINT, then the application must end by itself with status 0.
quit_app() { quit_on_sigint "$1" 20 "the application"; }

setting_value() { # key: the val attribute of the key in the settings file
  sed -n -E "s/.*<VALUE name=\"$1\" val=\"([^\"]*)\".*/\1/p" "$settings" | head -n 1
}
has_setting() { grep -q "<VALUE name=\"$1\"" "$settings"; }

case "$mode" in
full)
  start_jack
  start_app "$probe" "$work/run1.log"
  check_centred

  # The audio callbacks run: the processor's block count rises (256 samples at 48 kHz is
  # 187.5 blocks a second, once the wave tables are loaded).
  until_ok 30 blocks_above "$work/run1.log" 0 || { cat "$work/run1.log"; fail "no audio block was rendered"; }
  first="$(blocks_in "$work/run1.log")"
  until_ok 10 blocks_above "$work/run1.log" $((first + 50)) || fail "the block count stopped at $first"
  initial_program="$(program_in "$work/run1.log")"
  import -window root "$snapshots/app-main-window.png" || fail "no screenshot"

  # Second launches that name nothing to load: each ends with status 0 and nothing changes.
  mkdir -p "$work/a folder"
  for argument in "$work/a folder" "$work/missing.zelprog" ""; do
    if [ -n "$argument" ]; then "$app" "\"$argument\"" >"$work/second.log" 2>&1; else "$app" >"$work/second.log" 2>&1; fi
    status=$?
    [ "$status" -eq 0 ] || { cat "$work/second.log"; fail "second launch with '$argument' exited $status"; }
  done
  sleep 0.5
  program_is "$work/run1.log" "$initial_program" || fail "a second launch without a program file changed the program"
  kill -0 "$app_pid" 2>/dev/null || fail "the running copy ended"

  # A second launch with a quoted program path: the running copy loads it.
  mkdir -p "$work/my programs"
  program="$work/my programs/hand over.zelprog"
  sed 's#<Name>[^<]*</Name>#<Name>Hand Over E2E</Name>#' "$template" >"$program"
  "$app" "\"$program\"" >"$work/second.log" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/second.log"; fail "second launch with a program exited $status"; }
  until_ok 5 program_is "$work/run1.log" "Hand Over E2E" || { tail -n 3 "$work/run1.log"; fail "the running copy did not load the program"; }

  # SIGINT quits normally and saves the plug-in state and the settings file.
  quit_app "$work/run1.log"
  [ -f "$settings" ] || fail "no settings file at $settings"
  for key in audioSetup filterState windowX windowY shouldMuteInput; do
    has_setting "$key" || fail "the settings file has no $key"
  done
  [ -n "$(setting_value filterState)" ] || fail "the saved plug-in state is empty"
  [ "$(setting_value shouldMuteInput)" = "0" ] || fail "the audio input was saved as muted"

  # A second start opens centred although another position was saved, and loads the program
  # file it is given (a path relative to its working folder) over the restored state.
  sed -i -E 's/(name="windowX" val=)"[^"]*"/\1"10"/; s/(name="windowY" val=)"[^"]*"/\1"20"/' "$settings"
  [ "$(setting_value windowX)" = "10" ] || fail "could not store a window position"
  mkdir -p "$work/first launch"
  sed 's#<Name>[^<]*</Name>#<Name>First Launch E2E</Name>#' "$template" >"$work/first launch/opened.zelprog"
  start_dir="$work/first launch" start_app "$probe" "$work/run2.log" "opened.zelprog"
  check_centred
  until_ok 10 program_is "$work/run2.log" "First Launch E2E" || { tail -n 3 "$work/run2.log"; fail "the first launch did not load the file it was given"; }
  quit_app "$work/run2.log"

  # The state it saved holds that program: a start without an argument restores it.
  start_app "$probe" "$work/run3.log"
  until_ok 10 program_is "$work/run3.log" "First Launch E2E" || { tail -n 3 "$work/run3.log"; fail "the state was not restored"; }
  quit_app "$work/run3.log"
  ;;
fit)
  shift 2
  while [ "$#" -ge 2 ]; do
    screen="$1" want="$2"; shift 2
    start_xvfb "$work" "$screen"
    screen_w="${screen%x*}" screen_h="${screen#*x}"
    start_app "$app" "$work/fit-$screen.log"
    # The window, title bar included, lies wholly on the screen at the editor width expected.
    fits() {
      local x y w h
      read -r x y w h <<<"$(window_geometry)" || return 1
      [ -n "$h" ] && [ "$w" -eq "$want" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] \
        && [ $((x + w)) -le "$screen_w" ] && [ $((y + h)) -le "$screen_h" ] \
        && [ "$h" -ge $((want * 960 / 1752)) ]
    }
    until_ok 10 fits || { cat "$work/fit-$screen.log"; fail "on $screen the window is not $want wide and wholly on the screen: $(window_geometry)"; }
    echo "$screen: window (x y w h): $(window_geometry)"
    import -window root "$snapshots/app-window-$screen.png" || fail "no screenshot"
    quit_app "$work/fit-$screen.log"
  done
  ;;
race)
  # The probe and the program template come as the second and third arguments here.
  template="$probe" probe="$app"
  program="$work/race.zelprog"
  sed 's#<Name>[^<]*</Name>#<Name>Race E2E</Name>#' "$template" >"$program"
  [ ! -e "$XDG_CONFIG_HOME" ] || fail "the home is not fresh"
  "$probe" "\"$program\"" >"$work/a.log" 2>&1 &
  app_pid=$!
  "$probe" "\"$program\"" >"$work/b.log" 2>&1 &
  other_pid=$!

  # One of them hands its command line over and ends with status 0.
  ended_pid="" ended_log="" running_log=""
  end=$((SECONDS + 30))
  while [ -z "$ended_pid" ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      ended_pid=$app_pid ended_log="$work/a.log" running_log="$work/b.log" app_pid=$other_pid
    elif ! kill -0 "$other_pid" 2>/dev/null; then
      ended_pid=$other_pid ended_log="$work/b.log" running_log="$work/a.log"
    fi
    [ "$SECONDS" -ge "$end" ] && { cat "$work/a.log" "$work/b.log"; fail "both copies are still running"; }
    sleep 0.1
  done
  other_pid=""
  wait "$ended_pid"
  status=$?
  [ "$status" -eq 0 ] || { cat "$ended_log"; fail "the second copy exited $status"; }
  grep -q '^probe blocks=' "$ended_log" && fail "the second copy ran a processor of its own"

  until_ok 30 main_window >/dev/null || { cat "$running_log"; fail "the main window did not appear"; }
  until_ok 10 program_is "$running_log" "Race E2E" || { tail -n 3 "$running_log"; cat "$ended_log"; fail "the running copy did not load the handed-over program"; }
  [ "$(xdotool search --onlyvisible --name '^ZEL3$' 2>/dev/null | wc -l)" -eq 1 ] || fail "more than one main window"
  run_folder="$XDG_CONFIG_HOME/ZEL3/run"
  [ "$(stat -c %a "$run_folder")" = 700 ] || fail "the channel folder is not private: $(stat -c %a "$run_folder")"
  kill -0 "$app_pid" 2>/dev/null || fail "the running copy ended"
  quit_app "$running_log"
  ;;
no-audio)
  # No JACK server runs under this name and there is no sound card: no audio device at all.
  start_app "$app" "$work/run.log"
  check_centred
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/run.log"; fail "the application ended without an audio device"; }
  quit_app "$work/run.log"
  [ -f "$settings" ] || fail "no settings file after quitting"
  has_setting filterState || fail "the plug-in state was not saved"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "PASS: $mode"
