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
# (default build/cross/ARCH); PX_CROSS_BUILD_TYPE the build type
# (RelWithDebInfo, the project's default and what a board's build gets; CI
# runs Debug as well).
# Extra arguments are passed to ctest (e.g. -R Scan).
#
#   bash scripts/cross-test.sh ARCH --callgrind
#
# instead builds the benchmark driver (Release, the target's Google Benchmark)
# and counts, with the target's own valgrind (callgrind) run under qemu, the
# target's instructions per description for our parse, parse + read every
# value, and write over the benchmarks' common set, as scripts/bench.sh
# --callgrind does on the host (PX_BENCH_LOOPS passes, default 3). The tool
# binary is started directly: valgrind's launcher would exec it, and the host
# cannot exec a target binary without binfmt.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
shift || true
case "$arch" in
  aarch64) deb=arm64 triplet=aarch64-linux-gnu qemu=qemu-aarch64 processor=aarch64 vg=arm64 ;;
  armhf) deb=armhf triplet=arm-linux-gnueabihf qemu=qemu-arm processor=armv7l vg=arm ;;
  s390x) deb=s390x triplet=s390x-linux-gnu qemu=qemu-s390x processor=s390x vg=s390x ;;
  *)
    echo "usage: $0 aarch64|armhf|s390x [--callgrind | ctest arguments]" >&2
    exit 2
    ;;
esac
callgrind=0
if [[ "${1:-}" == "--callgrind" ]]; then
  callgrind=1
  shift
fi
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
  # px-sdp's libcurl, with every library it loads
  libcurl4-openssl-dev libcurl4 libbrotli1 libcom-err2 libdb5.3 libffi8 libgmp10 libgnutls30
  libgssapi-krb5-2 libhogweed6 libidn2-0 libk5crypto3 libkeyutils1 libkrb5-3 libkrb5support0
  libldap-2.5-0 libnettle8 libnghttp2-14 libp11-kit0 libpsl5 librtmp1 libsasl2-2
  libsasl2-modules-db libssh2-1 libssl3 libtasn1-6 libunistring2 libzstd1 zlib1g
)
# Architecture-independent header packages: the target's root needs their
# CMake package files as well.
indep=(libcli11-dev nlohmann-json3-dev)
if ((callgrind)); then packages+=(libbenchmark-dev libbenchmark1debian valgrind); fi

# Unpacks the packages not unpacked yet (a stamp file for each).
unpack() {
  local names=() p
  for p in "$@"; do
    [[ -f $root/.unpacked/$p ]] || names+=("$p")
  done
  ((${#names[@]})) || return 0
  echo "== cross-test $arch: unpacking ${names[*]} into $root"
  rm -rf "$work/debs"
  mkdir -p "$root/.unpacked" "$work/debs"
  if ! (cd "$work/debs" && apt-get download -qq -o APT::Sandbox::User=root "${names[@]}"); then
    echo "cross-test: apt-get download failed; is $deb in apt's architectures?" \
      "(PX_SETUP_EXTRAS=1 bash scripts/setup.sh adds it)" >&2
    exit 2
  fi
  local f
  for f in "$work"/debs/*.deb; do dpkg-deb -x "$f" "$root"; done
  for p in "${names[@]}"; do touch "$root/.unpacked/$p"; done
  rm -rf "$work/debs"
}
names=()
for p in "${packages[@]}"; do names+=("$p:$deb"); done
unpack "${names[@]}" "${indep[@]}"

# pkg-config must not hand the host's libraries to the target's build.
export PKG_CONFIG_LIBDIR=$root/usr/lib/$triplet/pkgconfig:$root/usr/share/pkgconfig
export PKG_CONFIG_SYSROOT_DIR=$root

# The toolchain file: the cross compiler, the two roots to find packages in,
# and qemu as the emulator through which ctest (and gtest's test discovery)
# run every target binary. The target's libraries are found through the
# binaries' build RPATH; qemu's -L gives the loader and libc.
toolchain=$work/toolchain.cmake
# (Some of libcurl's libraries live in /lib/$triplet: the link finds them
# through -rpath-link, given on the configure line below so that a build
# folder configured before keeps it too.)
emulator="$qemu;-L;/usr/$triplet;-E;LD_LIBRARY_PATH=$root/usr/lib/$triplet:$root/lib/$triplet"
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

if ((callgrind)); then
  # The same driver built for the host too, over the same set (no peer is
  # found in either build, so every description ours accepts is in it), for
  # the figure to compare with.
  vglib=$root/usr/libexec/valgrind
  loops=${PX_BENCH_LOOPS:-3}
  for side in "$arch" host; do
    build=$work/bench-$side
    if [[ $side == host ]]; then chain=(); else chain=(-DCMAKE_TOOLCHAIN_FILE="$toolchain"); fi
    echo "== cross-test $arch: the benchmark driver for $side in $build"
    cmake -S "$top" -B "$build" -G Ninja "${chain[@]}" -DCMAKE_BUILD_TYPE=Release -DPX_BUILD_BENCH=ON \
      -DPX_BUILD_TESTS=OFF -DPX_BUILD_TOOLS=OFF -DPX_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$build" --target px_sdp_bench -j"$jobs" >/dev/null
  done
  echo
  echo "| instructions per description | parse | parse + read every value | write |"
  echo "|---|---|---|---|"
  declare -A counted=([parse]=- [write]=-)
  for side in "$arch" host; do
    if [[ $side == host ]]; then
      run=(valgrind)
    else
      run=("$qemu" -L "/usr/$triplet" -E "LD_LIBRARY_PATH=$root/usr/lib/$triplet"
           -E "VALGRIND_LIB=$vglib" -E "VALGRIND_LAUNCHER=$root/usr/bin/valgrind"
           -E G_SLICE=always-malloc "$vglib/callgrind-$vg-linux")
    fi
    row="| ours, $side |"
    for op in parse read write; do
      out=$(mktemp)
      if G_SLICE=always-malloc "${run[@]}" --tool=callgrind --callgrind-out-file="$out" \
           --toggle-collect='*DriveLoop*' "$work/bench-$side/bench/px_sdp_bench" --px-drive="$op" \
           --px-drive-engine=ours --px-loops="$loops" >"$out.log" 2>&1; then
        items=$(sed -n 's/^drove .* over \([0-9]*\) descriptions.*/\1/p' "$out.log")
        ir=$(sed -n 's/^summary: *//p' "$out")
        if [[ -n $items && $items -gt 0 && -n $ir ]]; then
          row="$row $((ir / (items * loops))) |"
          counted[$op]=$items
        else
          row="$row - |"
        fi
      else
        row="$row failed |"
        tail -5 "$out.log" >&2
      fi
      rm -f "$out" "$out.log"
    done
    echo "$row"
  done
  echo
  echo "Over the ${counted[parse]} descriptions that ours accepts (write: the ${counted[write]} that it"
  echo "also writes), $loops passes each;"
  echo "the $arch row counts the target's own instructions (callgrind for $arch run under"
  echo "$qemu; qemu's translation is not counted), the host row is x86-64."
  exit 0
fi

type=${PX_CROSS_BUILD_TYPE:-RelWithDebInfo}
build=$work/build-$type
echo "== cross-test $arch: configure and build ($type) in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-rpath-link,$root/lib/$triplet" \
  -DCMAKE_BUILD_TYPE="$type" -DPX_WARNINGS_AS_ERRORS=ON \
  -DPX_BUILD_BENCH=OFF -DPX_BUILD_EXAMPLES=OFF -DPX_BUILD_RECEIVER_TESTS=OFF
cmake --build "$build" -j"$jobs"
echo "== cross-test $arch: ctest under $qemu"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
