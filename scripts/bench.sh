#!/usr/bin/env bash
# The benchmarks in one command: installs what they need (Google Benchmark,
# the peers' development packages, pkg-config) with apt-get, builds Release in
# build/bench, runs every case and prints the summary table.
#
#   bash scripts/bench.sh                      # full run, median of 5 repetitions
#   PX_BENCH_REPS=1 bash scripts/bench.sh --px-quick   # quick look
#
# Environment: PX_BENCH_REPS (repetitions, default 5), PX_BENCH_MIN_TIME
# (seconds per repetition, default 0.2), PX_BUILD_JOBS (default 4),
# PX_BENCH_DIR (build folder, default build/bench). Extra arguments go to the
# benchmark binary (--benchmark_filter=..., --px-quick, --px-no-scaling,
# --px-table=FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config libboost-thread-dev libbenchmark-dev
          libgstreamer-plugins-base1.0-dev libosip2-dev libsofia-sip-ua-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  echo "bench: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${PX_BENCH_DIR:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_BUILD_BENCH=ON \
  -DPX_BUILD_TESTS=OFF -DPX_BUILD_TOOLS=OFF -DPX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target px_sdp_bench -j"${PX_BUILD_JOBS:-4}"

exec "$build/bench/px_sdp_bench" \
  --benchmark_repetitions="${PX_BENCH_REPS:-5}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_min_time="${PX_BENCH_MIN_TIME:-0.2}" \
  "$@"
