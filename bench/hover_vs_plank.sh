#!/usr/bin/env bash
# Compares what the dock costs with what Plank, another dock, costs for the same work, side by side
# in one X session (two monitors, openbox, xcompmgr, a private session bus): six tiles, magnification
# 1.65, Plank at the same icon size and zoom. Each run starts one dock alone, times its first frame
# on screen, measures its CPU at rest, then sweeps the pointer along its own row of tiles and
# measures the CPU of the dock, the X server and the compositor, and the dock's resident memory.
# The docks run in turns (Pilvo, Plank, Pilvo, Plank …), ROUNDS rounds at two sizes: the icon size
# Pilvo derives by default and about 58, which it derives from "dockWidthFraction" 0.22.
# Usage: bench/hover_vs_plank.sh [PROGRAM]   (PROGRAM defaults to build/pilvo, which is built first;
# ROUNDS=3 by default. Installs Plank through scripts/setup when it is missing. Not run by CI.)
# CPU figures are percent of one core, from the kernel's per-thread run times; a busy machine
# inflates the X server's and the compositor's figures for both docks alike.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly rounds="${ROUNDS:-3}"
# A dock finishes its start-up work in the background for a while after it shows: rest is measured
# from `settle_seconds` after the screen stopped changing.
readonly settle_seconds=5
readonly idle_seconds=10
readonly sweep_seconds=10
readonly moves_per_second=50
readonly magnification=1.65
readonly small_width_fraction=0.22
# The left monitor's bottom band, where both docks show, and where the pointer waits at rest.
readonly dock_area=1920x240+0+840
readonly rest_point=(960 300)
# The applications pinned in both docks; with Finder and the Trash they make six tiles.
readonly applications=(Notes Mail Paint Music)

command -v plank >/dev/null || scripts/setup bench
source bench/dock-bench-session

build_dock_bench "${1:-}"

# One session for every run: the settings store of the bus and Plank's launchers live in one
# configuration folder, which the bus (and so the settings service it starts) must share.
bench_root="$(pwd)/build/bench-hover"
mkdir -p "$bench_root"
export XDG_CONFIG_HOME="$bench_root/config" XDG_CACHE_HOME="$bench_root/cache"
export XDG_DATA_HOME="$bench_root/data" XDG_RUNTIME_DIR="$bench_root/runtime" GSETTINGS_BACKEND=dconf
rm -rf "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
plank_pid=""
trap '[ -z "$plank_pid" ] || kill "$plank_pid" 2>/dev/null; stop_demo_session || true' EXIT
start_virtual_display "$bench_root/display"
x_server_pid=${virtual_display_pids[0]}
compositor_pid=${virtual_display_pids[2]}

# Pilvo's home: the demo session's bundles, none of them running, with only `applications` pinned
# and no folders.
bench_home="$bench_root/home"
bench_log="$bench_root/pilvo.log"
lay_out_demo_session "$bench_home" >/dev/null
python3 - "$bench_home" "${applications[@]}" <<'PYTHON'
import plistlib
import sys
from pathlib import Path

home = Path(sys.argv[1])
tiles = [{"tile-data": {"file-data": {"_CFURLString": str(home / "Applications" / f"{name}.app")},
                        "file-label": name}} for name in sys.argv[2:]]
with open(home / "Library" / "Preferences" / "com.apple.dock.plist", "wb") as file:
    plistlib.dump({"persistent-apps": tiles, "persistent-others": []}, file, fmt=plistlib.FMT_BINARY)
PYTHON

# Plank's launchers for the same tiles: Finder, the applications with their icons, the Trash.
launchers="$XDG_CONFIG_HOME/plank/dock1/launchers"
desktop_files="$bench_root/applications"
mkdir -p "$launchers" "$desktop_files"
write_launcher() {
  local name="$1" icon="$2"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true\nIcon=%s\n' "$name" "$icon" \
    >"$desktop_files/$name.desktop"
  printf '[PlankDockItemPreferences]\nLauncher=file://%s\n' "$desktop_files/$name.desktop" \
    >"$launchers/$name.dockitem"
  plank_items+=("'$name.dockitem'")
}
plank_items=()
write_launcher Finder system-file-manager
for name in "${applications[@]}"; do
  write_launcher "$name" "$bench_home/Applications/$name.app/Contents/Resources/$name.png"
done
write_launcher Trash user-trash
plank_settings=net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/
configure_plank() {
  local icon_size="$1"
  gsettings set "$plank_settings" dock-items "[$(IFS=,; echo "${plank_items[*]}")]"
  gsettings set "$plank_settings" icon-size "$icon_size"
  gsettings set "$plank_settings" zoom-enabled true
  gsettings set "$plank_settings" zoom-percent "$(awk -v m="$magnification" 'BEGIN { printf "%d", m * 100 + 0.5 }')"
  gsettings set "$plank_settings" hide-mode none
  gsettings set "$plank_settings" show-dock-item false
  [ "$(gsettings get "$plank_settings" icon-size)" = "$icon_size" ] || {
    echo "Plank's settings did not take" >&2
    exit 1
  }
}

# Pilvo's own preferences for a run: a fresh file, so that the icon size is derived again.
pilvo_preferences="$bench_home/Library/Preferences/com.quorvalen.Pilvo.plist"
configure_pilvo() {
  local width_fraction="$1"
  python3 - "$pilvo_preferences" "$width_fraction" "$magnification" <<'PYTHON'
import plistlib
import sys

preferences = {"magnification": float(sys.argv[3])}
if sys.argv[2] != "default":
    preferences["dockWidthFraction"] = float(sys.argv[2])
with open(sys.argv[1], "wb") as file:
    plistlib.dump(preferences, file, fmt=plistlib.FMT_BINARY)
PYTHON
}
pilvo_icon_size() {
  python3 -c 'import plistlib, sys; print(round(plistlib.load(open(sys.argv[1], "rb"))["restingIconSize"]))' \
    "$pilvo_preferences"
}

now_ns() { date +%s%N; }
# Nanoseconds PID's live threads have run.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'; }
# Percent of a core, to `$3` decimals (2 unless given).
percent() { awk -v ns="$1" -v wall="$2" -v digits="${3:-2}" 'BEGIN { printf "%.*f", digits, (ns > 0 ? ns : 0) / wall * 100 }'; }
band_pixels() { import -window root -crop "$dock_area" +repage -depth 8 rgb:-; }

# The box (x0 y0 x1 y1, screen pixels) where two dumps of the band differ: where the dock drew.
drawn_box() {
  python3 - "$1" "$2" "${dock_area}" <<'PYTHON'
import re
import sys

before = open(sys.argv[1], "rb").read()
after = open(sys.argv[2], "rb").read()
width, height, left, top = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", sys.argv[3]).groups())
rows = [y for y in range(height) if before[y * width * 3:(y + 1) * width * 3] != after[y * width * 3:(y + 1) * width * 3]]
if not rows:
    sys.exit(1)
columns = [x for x in range(width) if any(before[(y * width + x) * 3:(y * width + x) * 3 + 3] !=
                                          after[(y * width + x) * 3:(y * width + x) * 3 + 3] for y in rows[::4])]
print(left + columns[0], top + rows[0], left + columns[-1], top + rows[-1])
PYTHON
}

# Runs the dock DOCK ("pilvo" or "plank") at ICON_SIZE once and prints one line of figures; with
# a third argument "warm-up" it only starts and stops the dock.
run_dock() {
  local dock="$1" icon_size="$2" mode="${3:-measure}"
  xdotool mousemove "${rest_point[@]}"
  wait_for_still_screen "$dock_area"
  band_pixels >"$bench_root/before.rgb"
  local probe_output="$bench_root/probe" probe_pid
  start_screen_probe "$dock_area" 20 "$probe_output"
  local started dock_pid
  started=$(now_ns)
  if [ "$dock" = pilvo ]; then
    start_demo_dock "$dock_program" "$bench_home" "$bench_log"
    dock_pid=$demo_dock_pid
  else
    plank >"$bench_root/plank.log" 2>&1 &
    plank_pid=$!
    dock_pid=$plank_pid
  fi
  wait "$probe_pid" || {
    echo "$dock showed nothing within 20 s" >&2
    exit 1
  }
  local first_ms=$(($(tail -n 1 "$probe_output") - started / 1000000))
  [ "$dock" != pilvo ] || wait_for_demo_dock_ready "$bench_log"
  # The first change may be an empty window: the dock has shown once its band holds still with the
  # dock drawn in it.
  local box_text="" attempt
  for attempt in $(seq 20); do
    wait_for_still_screen "$dock_area"
    band_pixels >"$bench_root/after.rgb"
    box_text=$(drawn_box "$bench_root/before.rgb" "$bench_root/after.rgb") && break
    sleep 0.5
  done
  if [ -z "$box_text" ]; then
    import -window root "$bench_root/nothing-drawn.png"
    echo "$dock showed nothing in its band; the screen is in $bench_root/nothing-drawn.png" >&2
    exit 1
  fi
  if [ "$mode" = warm-up ]; then
    stop_dock "$dock"
    return
  fi
  local box
  read -r -a box <<<"$box_text"

  sleep "$settle_seconds"
  local ns dock_ns
  ns=$(now_ns) dock_ns=$(run_ns "$dock_pid")
  sleep "$idle_seconds"
  local idle
  idle=$(percent $(($(run_ns "$dock_pid") - dock_ns)) $(($(now_ns) - ns)) 3)

  # Back and forth along the resting tiles at their middle height, from the first tile's middle to
  # the last one's.
  local from=$((box[0] + icon_size / 2)) to=$((box[2] - icon_size / 2))
  local row=$((box[3] - icon_size * 6 / 10))
  local moves
  sweep_moves "$from" "$to" "$row" "$sweep_seconds" "$moves_per_second"
  local x_ns compositor_ns
  ns=$(now_ns) dock_ns=$(run_ns "$dock_pid") x_ns=$(run_ns "$x_server_pid") compositor_ns=$(run_ns "$compositor_pid")
  xdotool "${moves[@]}"
  local wall=$(($(now_ns) - ns))
  local dock_cpu x_cpu compositor_cpu
  dock_cpu=$(percent $(($(run_ns "$dock_pid") - dock_ns)) "$wall")
  x_cpu=$(percent $(($(run_ns "$x_server_pid") - x_ns)) "$wall")
  compositor_cpu=$(percent $(($(run_ns "$compositor_pid") - compositor_ns)) "$wall")
  local resident_kb
  resident_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$dock_pid/status")

  xdotool mousemove "${rest_point[@]}"
  stop_dock "$dock"
  echo "$dock $icon_size $dock_cpu $x_cpu $compositor_cpu $idle $((resident_kb / 1024)) $first_ms $((box[2] - box[0] + 1))"
}

stop_dock() {
  if [ "$1" = pilvo ]; then
    kill -TERM "$demo_dock_pid"
    wait "$demo_dock_pid"
    demo_dock_pid=""
  else
    kill -TERM "$plank_pid"
    wait "$plank_pid" || true
    plank_pid=""
  fi
}

results="$bench_root/results"
: >"$results"
readonly row_format='%-6s %5s %9s %9s %13s %7s %7s %9s %6s\n'
# shellcheck disable=SC2059
printf "$row_format" dock icon "dock %" "X %" "compositor %" "idle %" "RSS MB" \
  "first ms" "width"
for fraction in default "$small_width_fraction"; do
  # A first start of each, not measured, learns the icon size Pilvo derives (which Plank then
  # gets) and reads both programs into the file cache.
  configure_pilvo "$fraction"
  run_dock pilvo 0 warm-up
  icon_size=$(pilvo_icon_size)
  configure_plank "$icon_size"
  run_dock plank "$icon_size" warm-up
  for ((round = 1; round <= rounds; round++)); do
    configure_pilvo "$fraction"
    for dock in pilvo plank; do
      # Not in a pipeline: the dock's process must stay this shell's child, for the exit trap.
      run_dock "$dock" "$icon_size" >"$bench_root/run"
      tee -a "$results" <"$bench_root/run" | xargs printf "$row_format"
      # Applications another session runs as the same user count as running here too and make
      # the row, and so the derived icon size, differ from the warm-up's.
      if [ "$dock" = pilvo ] && [ "$(pilvo_icon_size)" != "$icon_size" ]; then
        echo "Pilvo derived icon size $(pilvo_icon_size) in this round, Plank runs at $icon_size:" \
          "the two are not comparable; run the benchmark on a machine where nothing else runs." >&2
      fi
    done
  done
done

# Medians over the rounds and Pilvo's figures as a fraction of Plank's.
python3 - "$results" <<'PYTHON'
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)
for line in open(sys.argv[1]):
    dock, size, *figures = line.split()
    runs[(int(size), dock)].append([float(f) for f in figures])
names = ["dock", "X server", "compositor", "total", "idle", "RSS MB", "first ms"]
print()
print(f"{'median':<16}" + "".join(f"{n:>11}" for n in names))
for size in sorted({size for size, _ in runs}, reverse=True):
    medians = {}
    for dock in ("pilvo", "plank"):
        rows = [r[:3] + [sum(r[:3])] + r[3:6] for r in runs[(size, dock)]]
        medians[dock] = [statistics.median(column) for column in zip(*rows)]
        print(f"{dock + ' ' + str(size):<16}" + "".join(f"{m:>11.{3 if n == 'idle' else 2}f}" for n, m in zip(names, medians[dock])))
    ratios = [p / q if q else float("inf") for p, q in zip(medians["pilvo"], medians["plank"])]
    print(f"{'Pilvo/Plank':<16}" + "".join(f"{r:>11.2f}" for r in ratios))
PYTHON
