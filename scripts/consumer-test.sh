#!/usr/bin/env bash
# The library as a host project meets it: a Release build installed into a
# temporary prefix, then the example programs built against that prefix once
# through the CMake package (find_package) and once through pkg-config, and
# run on a bundled description. When dpkg-deb is there, the Debian package is
# made too and its contents and dependencies checked.
#
#   scripts/consumer-test.sh            (PX_PKG_BUILD_DIR: build folder, default build/pkg)
set -euo pipefail
# ldconfig lives in /sbin, which a plain user's PATH on Debian does not name.
export PATH="$PATH:/usr/sbin:/sbin"
cd "$(dirname "$0")/.."
root=$PWD
build=${PX_PKG_BUILD_DIR:-build/pkg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
sample=$root/examples/data/dahua-h264-aac.sdp

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "consumer-test: $*" >&2
  exit 1
}

step "build and install into $prefix"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_BUILD_TESTS=OFF \
  -DPX_BUILD_EXAMPLES=OFF -DPX_BUILD_BENCH=OFF -DPX_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j4
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && for d in lib*/; do echo "$d"; break; done)
libdir=${libdir%/}
for f in "$libdir/libpx_parser_sdp.so" "$libdir/libpx_parser_sdp.so.10" \
  "$libdir/libpx_parser_sdp.so.10.5.18" include/px_parser_sdp.h \
  include/px_parser_sdp/sdp_interfaces.h include/px_parser_sdp/sdp_types.h \
  "$libdir/cmake/px_parser_sdp/px_parser_sdpConfig.cmake" \
  "$libdir/cmake/px_parser_sdp/px_parser_sdpConfigVersion.cmake" \
  "$libdir/pkgconfig/px_parser_sdp.pc"; do
  [[ -e "$prefix/$f" ]] || fail "not installed: $f"
done
[[ $(readlink "$prefix/$libdir/libpx_parser_sdp.so") == libpx_parser_sdp.so.10 ]] ||
  fail "the development link does not name the SONAME"
if [[ -e "$build/tools/px-sdp" ]]; then
  [[ -x "$prefix/bin/px-sdp" ]] || fail "px-sdp not installed"
  "$prefix/bin/px-sdp" --help >/dev/null || fail "the installed px-sdp does not run"
fi
echo "installed: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"

run_examples() {
  local dir=$1
  "$dir/read_description" "$sample" | grep "media 0: video" >/dev/null ||
    fail "read_description ($dir) did not read the sample"
  "$dir/guide_read_session" "$sample" | grep 'session "Media Server"' >/dev/null ||
    fail "guide_read_session ($dir)"
  "$dir/guide_codec_config" "$sample" 0 | grep "41 configuration bytes: 00 00 00 01 67" >/dev/null ||
    fail "guide_codec_config ($dir)"
  "$dir/guide_build_description" | grep $'^m=video 0 RTP/AVP 96\r$' >/dev/null ||
    fail "guide_build_description ($dir)"
  "$dir/guide_edit_answer" "$sample" 198.51.100.7 | grep $'^m=video 40000 RTP/AVP 96\r$' >/dev/null ||
    fail "guide_edit_answer ($dir)"
  # The programs must have loaded the installed library, not the build tree's.
  ldd "$dir/read_description" | grep "$prefix/$libdir/libpx_parser_sdp.so.10" >/dev/null ||
    fail "read_description ($dir) does not load the installed library"
}

step "consumer through find_package(px_parser_sdp CONFIG)"
cmake -S packaging/consumer -B "$work/with-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/with-cmake"
run_examples "$work/with-cmake"

step "consumer through pkg-config"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[[ $(pkg-config --modversion px_parser_sdp) == 10.5.18.4185 ]] || fail "pkg-config version"
cmake -S packaging/consumer -B "$work/with-pkgconfig" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPX_CONSUMER_PKGCONFIG=ON >/dev/null
cmake --build "$work/with-pkgconfig"
run_examples "$work/with-pkgconfig"
# And by hand, as a Makefile would do it.
c++ -std=c++11 -Wall -Wextra -Werror examples/read_description.cpp -o "$work/by-hand" \
  $(pkg-config --cflags --libs px_parser_sdp) -Wl,-rpath,"$prefix/$libdir"
"$work/by-hand" "$sample" | grep "media 0: video" >/dev/null || fail "hand-built consumer"
unset PKG_CONFIG_PATH

if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  step "Debian package"
  (cd "$build" && cpack -G DEB >/dev/null)
  debs=("$build"/px-parser-sdp_*.deb)
  deb=$(realpath "${debs[0]}")
  dpkg-deb -I "$deb" | sed -n '/Package:/,$p'
  depends=$(dpkg-deb -f "$deb" Depends)
  contents=$(dpkg-deb -c "$deb")
  dpkg-deb -x "$deb" "$work/deb"
  # Every shared library a packaged binary needs (but its own) comes from a
  # package that Depends names.
  for bin in "$work/deb/usr/lib/libpx_parser_sdp.so.10.5.18" "$work/deb/usr/bin/px-sdp"; do
    [[ -e "$bin" ]] || continue
    for needed in $(objdump -p "$bin" | awk '/NEEDED/ {print $2}'); do
      [[ "$needed" == libpx_parser_sdp.so.* ]] && continue
      # (awk reads to the end: an early exit would kill ldconfig with SIGPIPE,
      # which pipefail turns into a failure)
      path=$(ldconfig -p | awk -v n="$needed" '!found && $1 == n && /x86-64|x86_64|64bit/ {print $NF; found = 1}')
      # (with a merged /usr the file may be registered under either name)
      pkg=$( (dpkg -S "$path" || dpkg -S "$(readlink -f "$path")") 2>/dev/null |
        head -1 | cut -d: -f1 || true)
      [[ -n "$pkg" ]] || fail "no package owns $needed"
      echo "$(basename "$bin") needs $needed from $pkg"

      [[ "$depends" == *"$pkg"* ]] ||
        fail "$(basename "$bin") needs $needed from $pkg, which Depends lacks: $depends"
    done
  done
  for f in ./usr/lib/libpx_parser_sdp.so.10.5.18 ./usr/lib/libpx_parser_sdp.so.10 \
    ./usr/include/px_parser_sdp.h ./usr/lib/pkgconfig/px_parser_sdp.pc \
    ./usr/lib/cmake/px_parser_sdp/px_parser_sdpConfig.cmake; do
    grep -q " $f" <<<"$contents" || fail "not in the package: $f"
  done
  # Unpacked anywhere, the package's own files work together.
  if [[ -e "$work/deb/usr/bin/px-sdp" ]]; then
    LD_LIBRARY_PATH="$work/deb/usr/lib" "$work/deb/usr/bin/px-sdp" --help >/dev/null ||
      fail "px-sdp from the package does not run"
  fi
  # Would apt accept it here? (a simulation: nothing is installed)
  if command -v apt-get >/dev/null; then
    apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get -s"; }
    grep -E '^(Inst|Conf) px-parser-sdp' "$work/apt.log" || true
  fi
  echo "package: $deb"
fi

step "consumer test passed"
