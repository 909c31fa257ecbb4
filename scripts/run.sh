#!/usr/bin/env bash
# Installs what is needed, builds an optimised tree and runs the main program
# with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build="${QV_BUILD_DIR:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
prog="$build/app/Quorvantix"
if [ -x "$prog" ]; then
  exec "$prog" "$@"
fi
echo "Built the libraries in $build; the Quorvantix program itself is not built yet." >&2
