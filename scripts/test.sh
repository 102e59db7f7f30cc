#!/usr/bin/env bash
# All set-up, then the whole test suite:
#   1. a Debug build with warnings as errors, run by ctest;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (the asan-ubsan preset), run by ctest;
#   3. the consumer test: install into a temporary prefix, build the examples
#      against it through find_package and pkg-config, make the .deb;
#   4. under CI=true, a clang build with warnings as errors (built, not run),
#      then each fuzz target for 60 seconds (scripts/fuzz.sh);
#   5. under CI=true, the suite cross-built for aarch64, armhf and s390x, each
#      optimized and as Debug, and run under qemu-user (scripts/cross-test.sh;
#      about a minute a build).
# PX_QUICK=1 stops after step 1; PX_JOBS sets the build and test parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${CI:-}" == true ]]; then
  PX_SETUP_EXTRAS=1 bash scripts/setup.sh # clang for the fuzzers, the cross tools
else
  bash scripts/setup.sh
fi
jobs=${PX_JOBS:-$(nproc)}

build=${PX_BUILD_DIR:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPX_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
if [[ "${PX_QUICK:-0}" == 1 ]]; then exit 0; fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan-ubsan
cmake --build --preset asan-ubsan -j"$jobs"
ctest --preset asan-ubsan -j"$jobs"

echo "== consumer test"
bash scripts/consumer-test.sh

if [[ "${CI:-}" == true ]]; then
  # The suite above is gcc's; clang warns of other things (unused lambda
  # captures, string literals joined in an array), and the code is kept
  # free of both compilers' warnings.
  echo "== clang build with warnings as errors"
  CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DPX_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build build/clang -j"$jobs"
fi

if [[ "${CI:-}" == true ]]; then
  echo "== fuzzing, 60 seconds per target"
  bash scripts/fuzz.sh "${PX_FUZZ_SECONDS:-60}"
fi

if [[ "${CI:-}" == true ]]; then
  for arch in aarch64 armhf s390x; do
    for type in RelWithDebInfo Debug; do
      echo "== cross build and tests: $arch ($type) under qemu-user"
      PX_JOBS=$jobs PX_CROSS_BUILD_TYPE=$type bash scripts/cross-test.sh "$arch"
    done
  done
fi
