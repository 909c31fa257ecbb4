#!/bin/sh
# Builds the engine's libFuzzer targets with Debian's clang-16 in a folder of their own and runs
# one for a bounded time. Usage: run.sh OUTPUT_DIR TARGET [SECONDS]; TARGET is decode, settings,
# registry or conv_lines. CI runs each briefly; run it with more seconds to fuzz on demand.
# Exits 77 (skipped) without clang++-16 and its fuzzer runtime.
set -eu
if ! command -v clang++-16 >/dev/null 2>&1 || [ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]; then
  echo "clang-16 or libclang-rt-16-dev missing: fuzz target skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=$1
target=$2
seconds=${3:-20}
# libstdc++ 12 offers std::expected only when the compiler says it has C++20 concepts in full;
# clang 16 has what <expected> uses but does not say so yet.
flags="-std=c++2b -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -Wno-macro-redefined -D__cpp_concepts=202002L"
includes="-I$root/platform/include -I$root/tlib-image/include -I$root/tlib-image/src -I$root/core/include
  -I$root/core/src -I$root/app/include -I$root/tlib/base/include -I$root/tlib/lang/include"
case "$target" in
  decode)
    # The rare kinds' decoders are modules the image layer loads from the g++ build; this
    # clang build has none, so those kinds answer Unsupported here.
    sources=$(ls "$root"/tlib-image/src/*.cpp "$root"/platform/src/*.cpp |
      grep -vE '/(rare_codec_entry|decode_exr|decode_jxl|decode_j2k|decode_svg|system_decoder_heif|system_decoder_raw)\.cpp$')
    extra_defines="-DQV_CODEC_BUILD_DIR=\"/nonexistent\""
    packages="libjpeg libpng libwebp libwebpdemux libwebpmux libtiff-4 lcms2 zlib libdeflate OpenEXR libjxl
      libjxl_threads libopenjp2 librsvg-2.0 libheif libraw_r"
    libs="-lgif -lsquish"
    ;;
  settings)
    sources="$root/core/src/settings_text.cpp $root/core/src/settings_store.cpp $root/core/src/utf8_text.cpp
      $root/core/src/log.cpp $(ls "$root"/platform/src/*.cpp)"
    packages="" libs="" ;;
  registry)
    sources="$root/platform/src/registry_text.cpp $root/platform/src/registry_hive.cpp $root/platform/src/result.cpp"
    packages="" libs="" ;;
  conv_lines)
    sources="$root/app/src/std_streams.cpp $root/platform/src/utf8.cpp"
    packages="" libs="" ;;
  *) echo "unknown target $target"; exit 2 ;;
esac
cflags="" ldflags=""
if [ -n "$packages" ]; then
  cflags="$(pkg-config --cflags $packages) ${extra_defines:-}"
  # LibRaw was built with GCC's OpenMP: its runtime, not clang's.
  ldflags=$(pkg-config --libs $packages | sed 's/-fopenmp/-lgomp/g')
fi
obj="$out/obj-$target"
mkdir -p "$obj" "$out/corpus-$target"
export flags includes cflags obj
# One object per source, built in parallel; objects newer than their source and every header
# are kept, so a second run starts at once.
newest_header=$(find "$root"/platform "$root"/tlib-image "$root"/core "$root"/app -name '*.hpp' -newer "$obj" 2>/dev/null | head -n1)
[ -n "$newest_header" ] && rm -f "$obj"/*.o
printf '%s\n' $sources | xargs -P "$(nproc)" -I{} sh -c '
  o="$obj/$(basename "{}" .cpp).o"
  [ "$o" -nt "{}" ] || clang++-16 $flags $includes $cflags -c "{}" -o "$o"'
touch "$obj"
# Only this list's objects: the folder may keep objects of sources since left out.
objects=$(printf '%s\n' $sources | while read -r s; do printf '%s ' "$obj/$(basename "$s" .cpp).o"; done)
clang++-16 $flags -fsanitize=fuzzer $includes $cflags "$here/fuzz_$target.cpp" $objects $ldflags $libs -lpthread \
  -o "$out/fuzz_$target"

# Seeds: the committed corpus, and for the decoders the outside PNG suite.
set -- "$out/corpus-$target" "$here/corpus/$target"
[ "$target" = decode ] && [ -d "$root/../shared/testdata/pngsuite" ] && set -- "$@" "$root/../shared/testdata/pngsuite"
exec "$out/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=262144 \
  -artifact_prefix="$out/$target-" -print_final_stats=1 "$@"
