#!/usr/bin/env bash
# Measures how soon a resting dock starts magnifying when the pointer enters its zone beside the
# shelf, where the panel takes no pointer input: the pointer is moved there as an input device
# moves it (XTest relative motion, from one connection kept for all rounds), and the same probe
# times the first changed frame of the dock's band. Then the dock's CPU while idle. Runs on a
# virtual display with two monitors and the demo session.
# Usage: bench/zone_entry_latency.sh [PROGRAM [ROUNDS]]   (PROGRAM defaults to build/pilvo, built
# first; target: median entry under 25 ms over 20 entries, idle CPU no higher than before)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly rounds="${2:-20}"
readonly idle_seconds=20
# The left monitor's dock band, the row of its tiles and where the pointer waits between rounds.
readonly dock_area=1920x200+0+880
readonly tile_row=1050
readonly away_row=600
# How far left of the shelf's end the pointer comes to rest: inside the zone's side margin.
readonly beside_shelf=8
source bench/dock-bench-session
cmake --build --preset default --target bench_zone_entry_probe >/dev/null
prepare_dock_bench bench-entry "${1:-}"
start_demo_dock "$dock_program" "$bench_home" "$bench_log"
wait_for_demo_dock_ready "$bench_log"
xdotool mousemove 960 "$away_row"
wait_for_still_screen "$dock_area"

# The shelf's left end: the first column of the tile row that is not the desktop's colour.
row_pixels=$(import -window root -crop "1920x1+0+$tile_row" +repage txt:-)
shelf_left=$(awk -F'[,: ]+' 'NR == 2 { background = $NF } NR > 1 && $NF != background { print $1; exit }' \
  <<<"$row_pixels")
entry_x=$((shelf_left - beside_shelf))

mapfile -t latencies < <(build/bench/bench_zone_entry_probe "$dock_area" "$entry_x" "$away_row" "$tile_row" "$rounds")
((${#latencies[@]} == rounds)) || exit 1
spread=$(printf '%s\n' "${latencies[@]}" | sort -g | awk '{ v[NR] = $1 }
  END { printf "median %s ms, quartiles %s and %s ms, from %s to %s ms", v[int((NR + 1) / 2)],
        v[int((NR + 3) / 4)], v[int((3 * NR + 1) / 4)], v[1], v[NR] }')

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
  entry to first changed frame: $spread over $rounds  (target: median under 25 ms)
  all entries (ms):             ${latencies[*]}
  idle for ${idle_seconds} s:              ${idle} % of one core
REPORT
