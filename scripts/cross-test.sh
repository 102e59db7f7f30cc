#!/usr/bin/env bash
# Builds the library, px-sdp and the whole test suite for another machine with
# Debian's cross compilers, and runs the tests under qemu-user:
#
#   bash scripts/cross-test.sh aarch64   # 64-bit ARM, NEON
#   bash scripts/cross-test.sh armhf     # 32-bit ARM: a 32-bit size_t
#   bash scripts/cross-test.sh s390x     # big-endian, 64-bit
#
# The compilers and qemu come from `PX_SETUP_EXTRAS=1 bash scripts/setup.sh`,
# which also adds the three Debian architectures to apt's lists. The target's
# own libraries (Boost.Thread, GoogleTest, the header-only CLI11 and JSON
# packages) are Debian's packages for that architecture, fetched with
# `apt-get download` and unpacked into a private root below the build folder,
# so that nothing of the host's installation changes and the host's and the
# target's package versions never have to agree.
#
# The receiver tests (they run real receivers built for the host) and the
# benchmarks are left out of a cross build. Everything else runs: the unit and
# API tests, the replay of the fixtures through the fuzz targets, the tool's
# tests and the exported-symbol check.
#
# PX_JOBS sets the build and test parallelism; PX_CROSS_DIR the build folder
# (default build/cross/ARCH); PX_CROSS_BUILD_TYPE the build type (Debug).
# Extra arguments are passed to ctest (e.g. -R Scan).
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
shift || true
case "$arch" in
  aarch64) deb=arm64 triplet=aarch64-linux-gnu qemu=qemu-aarch64 processor=aarch64 ;;
  armhf) deb=armhf triplet=arm-linux-gnueabihf qemu=qemu-arm processor=armv7l ;;
  s390x) deb=s390x triplet=s390x-linux-gnu qemu=qemu-s390x processor=s390x ;;
  *)
    echo "usage: $0 aarch64|armhf|s390x [ctest arguments]" >&2
    exit 2
    ;;
esac
jobs=${PX_JOBS:-$(nproc)}
top=$(pwd)
work=${PX_CROSS_DIR:-build/cross/$arch}
mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root

for tool in "$triplet-g++" "$qemu"; do
  if ! command -v "$tool" >/dev/null; then
    echo "cross-test: $tool is missing; run PX_SETUP_EXTRAS=1 bash scripts/setup.sh" >&2
    exit 2
  fi
done

# The target's libraries. libc, libstdc++ and libgcc come with the cross
# compiler (/usr/$triplet); everything else the build links or includes is
# unpacked here once.
packages=(
  libboost1.74-dev libboost-thread1.74-dev libboost-thread1.74.0
  libboost-atomic1.74-dev libboost-atomic1.74.0 libboost-chrono1.74-dev libboost-chrono1.74.0
  libboost-date-time1.74-dev libboost-date-time1.74.0 libboost-system1.74-dev libboost-system1.74.0
  libboost-serialization1.74-dev libboost-serialization1.74.0
  libgtest-dev libgmock-dev
)
# Architecture-independent header packages: the target's root needs their
# CMake package files as well.
indep=(libcli11-dev nlohmann-json3-dev)
stamp=$root/.unpacked
if [[ ! -f $stamp ]]; then
  echo "== cross-test $arch: unpacking the target's libraries into $root"
  rm -rf "$root" "$work/debs"
  mkdir -p "$root" "$work/debs"
  names=()
  for p in "${packages[@]}"; do names+=("$p:$deb"); done
  names+=("${indep[@]}")
  if ! (cd "$work/debs" && apt-get download -qq "${names[@]}"); then
    echo "cross-test: apt-get download failed; is $deb in apt's architectures?" \
      "(PX_SETUP_EXTRAS=1 bash scripts/setup.sh adds it)" >&2
    exit 2
  fi
  for f in "$work"/debs/*.deb; do dpkg-deb -x "$f" "$root"; done
  touch "$stamp"
fi

# The toolchain file: the cross compiler, the two roots to find packages in,
# and qemu as the emulator through which ctest (and gtest's test discovery)
# run every target binary. The target's libraries are found through the
# binaries' build RPATH; qemu's -L gives the loader and libc.
toolchain=$work/toolchain.cmake
emulator="$qemu;-L;/usr/$triplet;-E;LD_LIBRARY_PATH=$root/usr/lib/$triplet"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER $triplet-gcc)
set(CMAKE_CXX_COMPILER $triplet-g++)
set(CMAKE_LIBRARY_ARCHITECTURE $triplet)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet $root)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR "$emulator")
EOF

build=$work/build
echo "== cross-test $arch: configure and build in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE="${PX_CROSS_BUILD_TYPE:-Debug}" -DPX_WARNINGS_AS_ERRORS=ON \
  -DPX_BUILD_BENCH=OFF -DPX_BUILD_EXAMPLES=OFF -DPX_BUILD_RECEIVER_TESTS=OFF
cmake --build "$build" -j"$jobs"
echo "== cross-test $arch: ctest under $qemu"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
