#!/usr/bin/env bash
# Installs what is needed, builds an optimised tree and runs the main program
# with the given arguments.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Standard input belongs to the program (the headless mode reads its file list there).
"$here/scripts/install-deps.sh" </dev/null
build="${QV_BUILD_DIR:-$here/build/release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF </dev/null
cmake --build "$build" -j "$(nproc)" </dev/null
exec "$build/app/Quorvantix" "$@"
