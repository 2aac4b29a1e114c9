# Sourced by the shell tests that run the application or a plug-in host: waiting for a condition
# and a private X server.

# until_ok <seconds> <command...>: runs the command every 0.1 s until it succeeds; false after
# the seconds have passed.
until_ok() {
  local end=$((SECONDS + $1)); shift
  while ! "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

# start_xvfb <work folder> [<width>x<height>]: a private X server on a free display, 1920x1080
# unless a size is given, replacing the one this script started last (its number comes back
# through a file descriptor); sets xvfb_pid and exports DISPLAY. Calls fail (the caller's) when it
# does not start.
start_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -f "$1/display"
  exec 5>"$1/display"
  Xvfb -displayfd 5 -screen 0 "${2:-1920x1080}x24" -nolisten tcp >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 5>&-
  until_ok 10 test -s "$1/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$1/display")"
}

# quit_on_sigint <log> <seconds> <what>: SIGINT to $app_pid, which must then end by itself within
# the seconds, with status 0; otherwise the log is shown and <what> named in the failure.
quit_on_sigint() {
  kill -INT "$app_pid"
  local end=$((SECONDS + $2))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && { cat "$1"; fail "$3 did not quit within $2 s of SIGINT"; }
    sleep 0.1
  done
  wait "$app_pid"
  local status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { cat "$1"; fail "$3 exited with status $status"; }
}
