# Sourced by scripts/test and scripts/run: a virtual X display with two monitors side by side,
# a window manager, a compositor and a session bus. Everything started here is stopped on exit.

virtual_display_pids=()

stop_virtual_display() {
  for pid in "${virtual_display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${virtual_display_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  virtual_display_pids=()
}

# Waits up to ten seconds for a command to succeed.
wait_for() {
  for _ in $(seq 100); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "virtual display: timed out waiting for: $*" >&2
  return 1
}

start_virtual_display() {
  local log_dir="$1"
  mkdir -p "$log_dir"
  local fd_file="$log_dir/display-number"
  exec 9>"$fd_file"
  Xvfb -displayfd 9 -noreset -nolisten tcp -screen 0 3840x1080x24 >"$log_dir/xvfb.log" 2>&1 &
  virtual_display_pids+=($!)
  exec 9>&-
  wait_for test -s "$fd_file"
  export DISPLAY=":$(tr -d '\n' <"$fd_file")"
  wait_for xdpyinfo

  # The left monitor takes over the output, so the whole-screen monitor goes away.
  xrandr --setmonitor PILVO-LEFT 1920/508x1080/286+0+0 screen >/dev/null
  xrandr --setmonitor PILVO-RIGHT 1920/508x1080/286+1920+0 none >/dev/null

  openbox --sm-disable >"$log_dir/openbox.log" 2>&1 &
  virtual_display_pids+=($!)
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

  xcompmgr >"$log_dir/xcompmgr.log" 2>&1 &
  virtual_display_pids+=($!)

  local bus_output
  bus_output=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_output")
  virtual_display_pids+=("$(sed -n 2p <<<"$bus_output")")
}
