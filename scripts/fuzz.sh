#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, then
# prints per target: executions, coverage (edges and features), corpus size
# and new crashes. Exits non-zero when any target found a crash.
#
#   scripts/fuzz.sh [seconds] [target...]     (default: 60 seconds, all three)
#
# Environment:
#   FUZZ_JOBS=N        run each target in libFuzzer's fork mode with N workers
#                      and keep going after a crash (for long runs); default 1
#   FUZZ_SEQUENTIAL=1  run the targets one after another instead of at once
#   FUZZ_MAX_LEN       largest input libFuzzer makes (default 16384 bytes)
#   PX_FUZZ_BUILD_DIR  build folder (default build/fuzz)
#
# The growing corpus of each target is kept in fuzz/corpus-<target>/ and the
# crash reproducers in fuzz/artifacts/ (both ignored by git); the repository's
# fixtures are the seeds. A reproducer worth keeping goes to
# tests/fixtures/regress/, where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(fuzz_decoder fuzz_round_trip fuzz_encoder); fi
jobs=${FUZZ_JOBS:-1}
build=${PX_FUZZ_BUILD_DIR:-build/fuzz}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed (PX_SETUP_EXTRAS=1 scripts/setup.sh installs it)" >&2
  exit 2
fi
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j4 --target "${targets[@]}"

mkdir -p fuzz/artifacts
max_len=${FUZZ_MAX_LEN:-16384}

run_one() {
  local name=$1
  local bin="$build/fuzz/$name"
  local corpus="fuzz/corpus-${name#fuzz_}"
  local log="fuzz/artifacts/$name.log"
  mkdir -p "$corpus"
  # Seeds: every description of the fixture tree (the regression inputs too).
  find tests/fixtures -type f -name '*.sdp' -exec cp -n -t "$corpus" {} + 2>/dev/null || true
  local mode=()
  if ((jobs > 1)); then
    mode=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  # The sanitizers abort on their first report, so every finding is a crash
  # artifact; leaks are findings too.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$bin" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -dict=fuzz/sdp.dict -print_final_stats=1 -artifact_prefix="fuzz/artifacts/${name}-" \
    "$corpus" >"$log" 2>&1 || true
}

stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
if [[ "${FUZZ_SEQUENTIAL:-0}" == 1 ]]; then
  for t in "${targets[@]}"; do run_one "$t"; done
else
  for t in "${targets[@]}"; do run_one "$t" & done
  wait
fi

status=0
printf '%-16s %12s %8s %8s %8s %8s\n' target executions cov ft corpus crashes
for t in "${targets[@]}"; do
  log="fuzz/artifacts/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  if [[ -z "$execs" ]]; then # fork mode reports its total on the status lines
    execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  fi
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  corpus=$(find "fuzz/corpus-${t#fuzz_}" -type f | wc -l)
  crashes=$(find fuzz/artifacts -maxdepth 1 -type f -newer "$stamp" \
    \( -name "$t-crash-*" -o -name "$t-leak-*" -o -name "$t-timeout-*" -o -name "$t-oom-*" \) |
    wc -l)
  printf '%-16s %12s %8s %8s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$crashes"
  if ((crashes > 0)) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    status=1
    find fuzz/artifacts -maxdepth 1 -type f -newer "$stamp" -name "$t-*" ! -name '*.log' \
      -printf '  reproducer: %p\n'
    echo "  log: $log"
  fi
done
exit $status
