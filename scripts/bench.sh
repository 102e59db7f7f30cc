#!/usr/bin/env bash
# The benchmarks in one command: installs what they need (Google Benchmark,
# the peers' development packages, pkg-config) with apt-get, builds Release in
# build/bench, runs every case and prints the summary table.
#
#   bash scripts/bench.sh                      # full run, median of 5 repetitions
#   PX_BENCH_REPS=1 bash scripts/bench.sh --px-quick   # quick look
#   bash scripts/bench.sh --callgrind          # instruction counts instead of times
#
# --callgrind runs the same parse, whole-job (parse, read every value, free)
# and write work of every engine under valgrind's callgrind and prints
# instructions per description: figures that repeat exactly on a busy
# machine, where times wander.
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
callgrind=0
if [[ "${1:-}" == "--callgrind" ]]; then
  callgrind=1
  shift
  packages+=(valgrind)
fi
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

bench="$build/bench/px_sdp_bench"
if ((callgrind)); then
  loops=${PX_BENCH_LOOPS:-10}
  echo
  echo "| engine | parse: instructions per description | parse + read every value: instructions per description | write: instructions per description |"
  echo "|---|---|---|---|"
  for engine in ours gst osip sofia floor; do
    row="| $engine |"
    for op in parse read write; do
      [[ $engine == floor && $op != parse ]] && { row="$row - |"; continue; }
      out=$(mktemp)
      if G_SLICE=always-malloc valgrind --tool=callgrind --callgrind-out-file="$out" \
           --toggle-collect='*DriveLoop*' "$bench" --px-drive="$op" --px-drive-engine="$engine" \
           --px-loops="$loops" >"$out.log" 2>&1; then
        items=$(sed -n 's/^drove .* over \([0-9]*\) descriptions.*/\1/p' "$out.log")
        ir=$(sed -n 's/^summary: *//p' "$out")
        if [[ -n $items && $items -gt 0 && -n $ir ]]; then
          row="$row $((ir / (items * loops))) |"
        else
          row="$row - |"
        fi
      else
        row="$row failed |"
      fi
      rm -f "$out" "$out.log"
    done
    echo "$row"
  done
  echo
  echo "parse, and parse + read every value (every query of ours; every field of a peer's parsed"
  echo "structure), then free: the common set (files every peer accepts and writes back and ours accepts);"
  echo "write: the common-write set (those ours can also write); $loops passes each."
  echo
  echo "| shape (ours parse) | instructions per byte: 10 KB | 100 KB | 1 MB |"
  echo "|---|---|---|---|"
  for shape in fmtp-lines media-sections bw-email rtpmap-values long-line sprop-sets; do
    row="| $shape |"
    for bytes in 10000 100000 1000000; do
      passes=$((1000000 / bytes))
      out=$(mktemp)
      if G_SLICE=always-malloc valgrind --tool=callgrind --callgrind-out-file="$out" \
           --toggle-collect='*DriveLoop*' "$bench" --px-drive=parse \
           --px-drive-scale="$shape:$bytes" --px-loops="$passes" >"$out.log" 2>&1; then
        ir=$(sed -n 's/^summary: *//p' "$out")
        size=$(sed -n 's/.*input bytes \([0-9]*\).*/\1/p' "$out.log")
        row="$row $(awk -v ir="$ir" -v n=$((passes * size)) 'BEGIN { printf "%.1f", ir / n }') |"
      else
        row="$row failed |"
      fi
      rm -f "$out" "$out.log"
    done
    echo "$row"
  done
  exit 0
fi

exec "$bench" \
  --benchmark_repetitions="${PX_BENCH_REPS:-5}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="${PX_BENCH_MIN_TIME:-0.2}" \
  "$@"
