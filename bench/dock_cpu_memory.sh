#!/usr/bin/env bash
# Measures the optimised program on a virtual display with two monitors and the demo session:
# time from start to the first frame on screen, CPU while idle and while the pointer sweeps along
# the dock, and resident memory after the sweep.
# Usage: bench/dock_cpu_memory.sh [PROGRAM]   (PROGRAM defaults to build/pilvo, which is built
# first; targets: start under 0.5 s, idle under 0.3 %, sweep under 4 % of one core, memory under
# 80 MB)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly idle_seconds=20
readonly sweep_seconds=10
readonly moves_per_second=60
# The left monitor's dock: its band at the bottom, the row of its tiles and how far a sweep goes.
readonly dock_area=1920x200+0+880
readonly tile_row=1050
readonly sweep_from=300
readonly sweep_to=1620
source bench/dock-bench-session
prepare_dock_bench bench "$@"
xdotool mousemove 960 300
now_ns() { date +%s%N; }

# The dock's first frame: the probe reads the band every few milliseconds and prints when it first
# shows something.
probe_output="$bench_dir/bench-first-frame"
start_screen_probe "$dock_area" 10 "$probe_output"
started=$(now_ns)
start_demo_dock "$dock_program" "$bench_home" "$bench_log"
if ! wait "$probe_pid"; then
  echo "the dock showed nothing within 10 s" >&2
  exit 1
fi
first_frame_ms=$(($(tail -n 1 "$probe_output") - started / 1000000))
wait_for_demo_dock_ready "$bench_log"

cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$demo_dock_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
# Percent of one core spent by the dock since TICKS were read at NS.
cpu_percent() {
  local ticks="$1" ns="$2"
  awk -v t="$(($(cpu_ticks) - ticks))" -v hz="$ticks_per_second" -v ns="$(($(now_ns) - ns))" \
    'BEGIN { printf "%.2f", t / hz / (ns / 1e9) * 100 }'
}

wait_for_still_screen "$dock_area"
ticks=$(cpu_ticks) ns=$(now_ns)
sleep "$idle_seconds"
idle=$(cpu_percent "$ticks" "$ns")

# One xdotool run of moves back and forth along the tiles, at the given rate.
sweep_moves "$sweep_from" "$sweep_to" "$tile_row" "$sweep_seconds" "$moves_per_second"
ticks=$(cpu_ticks) ns=$(now_ns)
xdotool "${moves[@]}"
sweep=$(cpu_percent "$ticks" "$ns")
sweep_ms=$((($(now_ns) - ns) / 1000000))
resident_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$demo_dock_pid/status")

cat <<EOF
dock CPU and memory ($dock_program, two monitors, demo session)
  start to first frame:   ${first_frame_ms} ms        (target under 500 ms)
  idle for ${idle_seconds} s:          ${idle} % of one core   (target under 0.3 %)
  sweep ($((sweep_seconds * moves_per_second)) moves in ${sweep_ms} ms): ${sweep} % of one core   (target under 4 %)
  resident memory after:  $((resident_kb / 1024)) MB        (target under 80 MB)
EOF
