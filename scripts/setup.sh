#!/usr/bin/env bash
# Installs everything the build, the tests, the tool and the benchmarks need,
# from Debian's packages, on a fresh Debian 12 or Ubuntu (a minimal root too).
# Safe to run again: only missing packages are fetched.
#
# PX_SETUP_EXTRAS=1 (set by scripts/test.sh under CI=true) adds what the
# optional steps use: clang and its sanitizer runtime for the fuzzers,
# valgrind for the instruction counts, and the real receivers that the
# receiver tests and the peer benchmarks hand written descriptions to
# (FFmpeg's ffprobe, GStreamer's SDP library, GNU oSIP, Sofia-SIP). Without
# them those tests report themselves skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost-thread-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # The consumer test's Debian package: CPack's shlibdeps runs
  # dpkg-shlibdeps, which needs the file program to tell ELF files apart.
  dpkg-dev file
)
if [[ "${PX_SETUP_EXTRAS:-0}" == 1 ]]; then
  packages+=(clang lld libclang-rt-14-dev valgrind
             ffmpeg libgstreamer-plugins-base1.0-dev libosip2-dev libsofia-sip-ua-dev)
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
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
