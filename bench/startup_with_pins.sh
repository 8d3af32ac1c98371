#!/usr/bin/env bash
# Time from start to the ready line with many pinned items: half of them applications with icons of
# their own (each a different picture), half documents. No display: the offscreen platform.
# Usage: bench/startup_with_pins.sh [PROGRAM]   (PROGRAM defaults to build/pilvo, which is built
# first; targets: under 0.5 s with 1 000 pins, under 1 s with 10 000)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly counts=(1000 10000)
readonly runs=${RUNS:-5}
readonly program="${1:-build/pilvo}"
[ $# -eq 0 ] && cmake --build --preset default --target pilvo >/dev/null
bench_dir="$(cd "$(dirname "$program")" && pwd)/bench-pins"

# A home whose stored pin list holds COUNT items.
make_home() {
  local home=$1 count=$2
  rm -rf "$home"
  python3 - "$home" "$count" <<'PY'
import json, os, plistlib, struct, sys, zlib
home, count = sys.argv[1], int(sys.argv[2])
def png(path, rgb, side=128):
    row = b"\x00" + bytes(rgb + (255,)) * side
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(row * side)) + chunk(b"IEND", b""))
items = os.path.join(home, "Items")
os.makedirs(items)
pins = []
for i in range(count):
    if i % 2 == 0:
        bundle = os.path.join(items, f"App{i}.app")
        os.makedirs(os.path.join(bundle, "Contents", "Resources"))
        png(os.path.join(bundle, "Contents", "Resources", "icon.png"), (i * 37 % 256, i * 91 % 256, i * 53 % 256))
        with open(os.path.join(bundle, "Contents", "Info.plist"), "wb") as f:
            plistlib.dump({"CFBundleIdentifier": f"com.example.bench.app{i}", "CFBundleName": f"App{i}",
                           "CFBundleExecutable": f"App{i}", "CFBundleIconFile": "icon.png"}, f)
        pins.append({"path": bundle, "kind": "application"})
    else:
        path = os.path.join(items, f"Note {i}.txt")
        open(path, "w").close()
        pins.append({"path": path, "kind": "file"})
preferences = os.path.join(home, "Library", "Preferences")
os.makedirs(preferences)
with open(os.path.join(preferences, "com.quorvalen.Pilvo.plist"), "wb") as f:
    plistlib.dump({"Pilvo.pinnedItems.v1": json.dumps(pins).encode(), "replaceSystemDock": False}, f,
                  fmt=plistlib.FMT_BINARY)
PY
}

# Milliseconds from the start to the ready line; the program is then ended by SIGTERM, as a user would.
time_to_ready() {
  local home=$1 log
  log=$(mktemp)
  local start
  start=$(date +%s%N)
  HOME="$home" QT_QPA_PLATFORM=offscreen "$program" 2>"$log" &
  local pid=$!
  until grep -q "Pilvo ready." "$log"; do
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.005
  done
  echo $((($(date +%s%N) - start) / 1000000))
  kill -TERM "$pid"
  wait "$pid"
  rm -f "$log"
}

for count in "${counts[@]}"; do
  home="$bench_dir/home-$count"
  make_home "$home" "$count"
  times=()
  for ((run = 0; run < runs; run++)); do
    times+=("$(time_to_ready "$home")")
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "start to ready with $count pins: median ${sorted[$((runs / 2))]} ms (runs: ${times[*]} ms)"
done
