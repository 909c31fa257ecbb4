#!/bin/sh
# Builds a libFuzzer target with clang outside the g++ tree and runs it for a bounded time.
# Usage: run.sh OUTPUT_DIR [SECONDS] [TARGET]; TARGET is fuzz_load_html (default) or
# fuzz_dom_ops. Exits 77 (skipped) without clang++.
set -eu
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzz target skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=$1
seconds=${2:-60}
target=${3:-fuzz_load_html}
mkdir -p "$out/obj" "$out/corpus"
rm -f "$out"/obj/*.o

flags="-std=c++2b -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
export flags root out
# One object per source, built in parallel; a fresh build each run so no header change is missed.
find "$root/src" -name '*.cpp' | sort | tr '\n' '\0' |
  xargs -0 -P "$(nproc)" -n 1 sh -c '
    obj="$out/obj/$(echo "${1#$root/src/}" | tr / _).o"
    clang++ $flags -I"$root/include" -I"$root/src" -c "$1" -o "$obj"' sh

clang++ -std=c++2b -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/include" -I"$root/src" "$here/$target.cpp" "$out"/obj/*.o -o "$out/$target"

# The seeds stay in the source tree; inputs the fuzzer finds go to the output folder.
if [ "$target" = fuzz_load_html ]; then
  set -- -dict="$here/html.dict" -max_len=65536 "$out/corpus" "$here/corpus"
else
  set -- -max_len=4096 "$out/corpus"
fi
exec "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/" \
  -print_final_stats=1 "$@"
