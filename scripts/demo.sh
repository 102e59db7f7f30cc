#!/usr/bin/env bash
# All set-up, a Release build, then the main job on a bundled real camera
# description (H.264 video and AAC audio): the decoded session, its media
# sections and their codec configuration, with the H.264 parameter sets named.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${PX_BUILD_DIR:-build/demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_BUILD_TESTS=OFF -DPX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
file=${1:-examples/data/dahua-h264-aac.sdp}
if [[ -x "$build/tools/px-sdp" ]]; then
  "$build/tools/px-sdp" show "$file"
else
  "$build/examples/read_description" "$file"
fi
