#!/bin/bash
# Builds the program and starts it from its folder build/holvane/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/setup_packages.sh"
holvane_install_missing
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build "$top/build" --target holvane
cd "$top/build/holvane"
exec ./holvane "$@"
