#!/usr/bin/env bash
# Measures how soon a resting dock starts magnifying when the pointer enters its zone beside the
# shelf, where the panel takes no pointer input: the pointer is moved there as an input device
# moves it (XTest relative motion), and a probe times the first changed frame of the dock's band.
# Then the dock's CPU while idle. Runs on a virtual display with two monitors and the demo session.
# Usage: bench/zone_entry_latency.sh [PROGRAM]   (PROGRAM defaults to build/pilvo, built first;
# target: median entry under 25 ms over 20 entries, idle CPU no higher than before)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly rounds=20
readonly idle_seconds=20
# The left monitor's dock band, the row of its tiles and where the pointer waits between rounds.
readonly dock_area=1920x200+0+880
readonly tile_row=1050
readonly away_row=600
# How far left of the shelf's end the pointer comes to rest: inside the zone's side margin.
readonly beside_shelf=8
source bench/dock-bench-session
prepare_dock_bench bench-entry "$@"
start_demo_dock "$dock_program" "$bench_home" "$bench_log"
wait_for_demo_dock_ready "$bench_log"
xdotool mousemove 960 "$away_row"
wait_for_still_screen "$dock_area"

# The shelf's left end: the first column of the tile row that is not the desktop's colour.
row_pixels=$(import -window root -crop "1920x1+0+$tile_row" +repage txt:-)
shelf_left=$(awk -F'[,: ]+' 'NR == 2 { background = $NF } NR > 1 && $NF != background { print $1; exit }' \
  <<<"$row_pixels")
entry_x=$((shelf_left - beside_shelf))

now_ms() { echo $(($(date +%s%N) / 1000000)); }
latencies=()
for ((round = 0; round < rounds; round++)); do
  xdotool mousemove "$entry_x" "$away_row"
  wait_for_still_screen "$dock_area"
  probe_output="$bench_dir/bench-entry-probe"
  "$probe" "$dock_area" 5 >"$probe_output" &
  probe_pid=$!
  until grep -q '^ready$' "$probe_output"; do
    sleep 0.005
  done
  entered=$(now_ms)
  xdotool mousemove_relative 0 $((tile_row - away_row))
  if ! wait "$probe_pid"; then
    echo "round $round: the dock did not change within 5 s" >&2
    exit 1
  fi
  latencies+=($(($(tail -n 1 "$probe_output") - entered)))
done
median=$(printf '%s\n' "${latencies[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')

xdotool mousemove 960 "$away_row"
wait_for_still_screen "$dock_area"
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$demo_dock_pid/stat"; }
ticks=$(cpu_ticks)
started_ns=$(date +%s%N)
sleep "$idle_seconds"
idle=$(awk -v t="$(($(cpu_ticks) - ticks))" -v hz="$(getconf CLK_TCK)" -v ns="$(($(date +%s%N) - started_ns))" \
  'BEGIN { printf "%.2f", t / hz / (ns / 1e9) * 100 }')

cat <<REPORT
zone entry beside the shelf ($dock_program, shelf from x = $shelf_left)
  entry to first changed frame: median ${median} ms over $rounds  (target under 25 ms)
  all entries (ms):             ${latencies[*]}
  idle for ${idle_seconds} s:              ${idle} % of one core
REPORT
