#!/usr/bin/env bash
# Soaks the optimised program on the two-monitor virtual display with the demo session: six
# application bundles start and quit in turn, one every 0.6 s, each with a window of its own (every
# fifth minimised once mapped), while the pointer sweeps along the dock now and then. Prints the
# dock's resident memory, open descriptors and threads at the start, every minute and at the end.
# Usage: bench/soak.sh [options] [SECONDS] [PROGRAM]
#   SECONDS      how long applications come and go (default 600)
#   PROGRAM      the dock (default build/pilvo, which is built first with the windowed test client)
#   --no-windows the bundles run a copy of sleep and show no window
#   --no-minimise no window is minimised
#   --no-sweeps  the pointer stays away from the dock
# SOAK_WRAPPER, when set, is put before PROGRAM (for example "heaptrack -o build/soak.heaptrack");
# SOAK_WINDOW_CLIENT names another windowed test client. The dock counts every bundle process of
# this user as running, so nothing else should start bundles meanwhile.
# Target: under 5 MB of growth after the first minute; descriptors and threads end where they began.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=1 minimise_every=5 sweeps=1
while [ $# -gt 0 ]; do
  case "$1" in
  --no-windows) windows=0 ;;
  --no-minimise) minimise_every=0 ;;
  --no-sweeps) sweeps=0 ;;
  --*) echo "bench/soak.sh: unknown option $1" >&2; exit 2 ;;
  *) break ;;
  esac
  shift
done
readonly soak_seconds="${1:-600}"
readonly dock_program="${2:-build/pilvo}"
# The windowed test client, built with the program.
readonly window_client="${SOAK_WINDOW_CLIENT:-build/tests/pilvo_windows_client}"

readonly cycle_seconds=0.6
readonly bundle_count=6
# How many of the soak's applications run at once; the oldest quits when another starts.
readonly running_at_once=3
# A pointer sweep along the left dock's tiles every this many cycles.
readonly sweep_every=20
readonly sweep_moves=60
readonly sweep_from=300
readonly sweep_to=1620
readonly tile_row=1050
# The first and the last reading are taken at rest: once the toolkit's idle worker threads (which it
# ends after 30 s without work) are gone, or after this many seconds.
readonly settle_seconds=90

if [ $# -lt 2 ]; then
  cmake --build --preset default --target pilvo pilvo_windows_client >/dev/null
fi
if [ "$windows" = 1 ] && [ ! -x "$window_client" ]; then
  echo "bench/soak.sh: $window_client is missing; build the default preset" >&2
  exit 1
fi
unset DISPLAY WAYLAND_DISPLAY

bench_dir="$(cd "$(dirname "$dock_program")" && pwd)"
readonly bench_home="$bench_dir/soak-home"
readonly bench_log="$bench_dir/soak-dock.log"

source scripts/demo-session
soak_pids=()
soak_inputs=()
quit_application() {
  local slot="$1"
  [ -n "${soak_pids[$slot]:-}" ] || return 0
  local input="${soak_inputs[$slot]:-}"
  if [ -n "$input" ]; then
    # Said, not left to the end of input: later clients inherited this pipe's writing end.
    echo quit >&"$input" || true
    exec {input}>&-
  else
    kill "${soak_pids[$slot]}" 2>/dev/null || true
  fi
  wait "${soak_pids[$slot]}" 2>/dev/null || true
  soak_pids[$slot]="" soak_inputs[$slot]=""
}
stop_soak() {
  local slot
  for slot in "${!soak_pids[@]}"; do
    quit_application "$slot"
  done
  stop_demo_session || true
}
trap stop_soak EXIT

start_demo_display "$bench_home" "$bench_dir/soak-display"
xdotool mousemove 960 300

# The soak's bundles, not pinned, each with its own icon.
applications=()
for ((i = 0; i < bundle_count; i++)); do
  contents="$bench_home/Applications/Soak $i.app/Contents"
  mkdir -p "$contents/MacOS" "$contents/Resources"
  if [ "$windows" = 1 ]; then
    cp "$window_client" "$contents/MacOS/Soak$i"
  else
    cp "$(command -v sleep)" "$contents/MacOS/Soak$i"
  fi
  convert -size 256x256 xc:none -fill "hsl($((i * 60)),70%,50%)" -draw "roundrectangle 16,16 240,240 48,48" \
    "PNG32:$contents/Resources/Soak$i.png"
  python3 - "$contents/Info.plist" "$i" <<'PYTHON'
import plistlib, sys
info = {"CFBundleIdentifier": f"com.example.soak{sys.argv[2]}", "CFBundleName": f"Soak {sys.argv[2]}",
        "CFBundleExecutable": f"Soak{sys.argv[2]}", "CFBundleIconFile": f"Soak{sys.argv[2]}.png"}
with open(sys.argv[1], "wb") as file:
    plistlib.dump(info, file, fmt=plistlib.FMT_BINARY)
PYTHON
  applications+=("$contents/MacOS/Soak$i")
done

# shellcheck disable=SC2086 # the wrapper is a command line of its own
HOME="$bench_home" ${SOAK_WRAPPER:-} "$dock_program" 2>"$bench_log" &
demo_dock_pid=$!
wait_for_demo_dock_ready "$bench_log"

# The dock's own process: under a wrapper it is a child of the wrapper's. Its watchdog runs the
# same executable with a recovery mode as first argument.
dock_pid="$demo_dock_pid"
if [ -n "${SOAK_WRAPPER:-}" ]; then
  dock_executable=$(realpath "$dock_program")
  for candidate in $(pgrep -x "$(basename "$dock_program")" || true); do
    if [ "$(readlink "/proc/$candidate/exe" 2>/dev/null)" = "$dock_executable" ] &&
      tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qx "HOME=$bench_home" &&
      ! tr '\0' '\n' <"/proc/$candidate/cmdline" | sed -n 2p | grep -q '^--'; then
      dock_pid="$candidate"
    fi
  done
fi

settle() {
  local waited
  for ((waited = 0; waited < settle_seconds; waited++)); do
    sleep 1
    grep -qx "Thread (pooled)" /proc/"$dock_pid"/task/*/comm 2>/dev/null || return 0
  done
}

# What the open descriptors are, by kind ("socket", "anon_inode:[pidfd]", a file's path), counted.
descriptor_kinds() {
  find "/proc/$dock_pid/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' | sed 's/^\(socket\|pipe\):\[[0-9]*\]$/\1/' |
    sort | uniq -c
}

settle
started_ns=$(date +%s%N)
cycles=0
reading() {
  local label="$1" resident_kb descriptors threads
  resident_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$dock_pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$dock_pid/status")
  descriptors=$(find "/proc/$dock_pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  printf '%-10s %7d %10.1f %12d %8d\n' "$label" "$cycles" "$(awk -v k="$resident_kb" 'BEGIN { print k / 1024 }')" \
    "$descriptors" "$threads"
  last_resident_kb="$resident_kb"
}

echo "soak of $dock_program: ${soak_seconds} s, windows=$windows, minimise every ${minimise_every}th," \
  "sweeps=$sweeps"
printf '%-10s %7s %10s %12s %8s\n' time cycles "RSS (MB)" descriptors threads
reading start
start_kb="$last_resident_kb"
start_descriptors=$(descriptor_kinds)
minute_kb=""

sweep_pid=""
sweep() {
  local moves=() step=$(((sweep_to - sweep_from) / sweep_moves)) i
  for ((i = 0; i <= sweep_moves; i++)); do
    moves+=(mousemove "$((sweep_from + i * step))" "$tile_row" sleep 0.016)
  done
  xdotool "${moves[@]}" mousemove 960 300
}

pending_minimise=""
next_minute=60
while true; do
  elapsed=$((($(date +%s%N) - started_ns) / 1000000000))
  [ "$elapsed" -lt "$soak_seconds" ] || break
  if [ "$elapsed" -ge "$next_minute" ]; then
    reading "$((next_minute / 60)) min"
    [ -n "$minute_kb" ] || minute_kb="$last_resident_kb"
    next_minute=$((next_minute + 60))
  fi
  if [ -n "$pending_minimise" ] && [ -n "${soak_inputs[$pending_minimise]:-}" ]; then
    echo minimize >&"${soak_inputs[$pending_minimise]}" || true
  fi
  pending_minimise=""

  slot=$((cycles % running_at_once))
  quit_application "$slot"
  executable="${applications[$((cycles % bundle_count))]}"
  if [ "$windows" = 1 ]; then
    exec {input}> >(cd "$bench_home" && HOME="$bench_home" exec "$executable" \
      $((200 + slot * 500)) 200 400 300 "Soak window $cycles" >/dev/null)
    soak_pids[$slot]=$! soak_inputs[$slot]="$input"
    if [ "$minimise_every" -gt 0 ] && [ $((cycles % minimise_every)) -eq 0 ]; then
      pending_minimise="$slot"
    fi
  else
    (cd "$bench_home" && HOME="$bench_home" exec "$executable" infinity) &
    soak_pids[$slot]=$! soak_inputs[$slot]=""
  fi

  if [ "$sweeps" = 1 ] && [ $((cycles % sweep_every)) -eq 0 ]; then
    if [ -z "$sweep_pid" ] || ! kill -0 "$sweep_pid" 2>/dev/null; then
      sweep &
      sweep_pid=$!
    fi
  fi
  cycles=$((cycles + 1))
  sleep "$cycle_seconds"
done
[ -z "$sweep_pid" ] || wait "$sweep_pid" 2>/dev/null || true
for slot in "${!soak_pids[@]}"; do
  quit_application "$slot"
done
settle
reading end
end_descriptors=$(descriptor_kinds)
if [ "$start_descriptors" != "$end_descriptors" ]; then
  echo "descriptors at the start and at the end:"
  diff <(echo "$start_descriptors") <(echo "$end_descriptors") || true
fi
[ -n "$minute_kb" ] || minute_kb="$start_kb"
echo "growth after the first minute: $(((last_resident_kb - minute_kb) / 1024)) MB (target under 5 MB)"
