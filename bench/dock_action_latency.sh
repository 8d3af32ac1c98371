#!/usr/bin/env bash
# Runs bench_dock_action_latency (click to launched process, right-click to menu) on a virtual
# display of its own, with the optimised program built first. Arguments go to the benchmark.
# Usage: bench/dock_action_latency.sh [--benchmark_filter=...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build --preset default --target pilvo bench_dock_action_latency pilvo_windows_client >/dev/null
unset DISPLAY WAYLAND_DISPLAY
source scripts/virtual-display.sh
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'stop_virtual_display; rm -rf "$XDG_RUNTIME_DIR"' EXIT
start_virtual_display build/bench-actions-display
build/bench/bench_dock_action_latency "$@"
