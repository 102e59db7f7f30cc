#!/usr/bin/env bash
# Installs everything the build, the tests, the tool and the benchmarks need,
# from Debian's packages, on a fresh Debian 12 or Ubuntu (a minimal root too).
# Safe to run again: only missing packages are fetched.
#
# PX_SETUP_EXTRAS=1 (set by scripts/test.sh under CI=true) adds what the
# optional steps use: clang and its sanitizer runtime for the fuzzers,
# valgrind for the instruction counts, and the real receivers that the
# receiver tests and the peer benchmarks hand written descriptions to
# (FFmpeg's ffprobe, GStreamer's SDP library, GNU oSIP, Sofia-SIP), and
# GStreamer's RTSP server with its encoders for px-sdp's rtsp:// test. Without
# them those tests report themselves skipped. It also adds what
# scripts/cross-test.sh uses: the cross compilers for aarch64, armhf and s390x,
# qemu-user to run their binaries, and those three architectures in apt's
# lists (the script fetches the targets' libraries from them itself).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost-thread-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # px-sdp's RTSP DESCRIBE (Basic and Digest authentication included)
  libcurl4-openssl-dev
  # The consumer test's Debian package: CPack's shlibdeps runs
  # dpkg-shlibdeps, which needs the file program to tell ELF files apart.
  dpkg-dev file
)
if [[ "${PX_SETUP_EXTRAS:-0}" == 1 ]]; then
  packages+=(clang lld libclang-rt-14-dev valgrind
             ffmpeg libgstreamer-plugins-base1.0-dev libosip2-dev libsofia-sip-ua-dev
             g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu qemu-user
             # px-sdp's rtsp:// test: GStreamer's RTSP server with an H.264
             # encoder and an A-law audio track
             libgstrtspserver-1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
             gstreamer1.0-plugins-ugly)
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# The cross builds' target libraries come from apt's lists for their
# architectures; adding one installs nothing.
update=0
if [[ "${PX_SETUP_EXTRAS:-0}" == 1 ]]; then
  for arch in arm64 armhf s390x; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "setup: adding the $arch architecture to apt's lists"
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
      update=1
    fi
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})) || ((update)); then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
