#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ source of our own, compiled as
# clang compiles it in a build folder of its own; fails on any finding.
#   check-tidy.sh [BUILD_DIR] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$root/build-tidy}")
jobs=${2:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_AUTOGEN_ORIGIN_DEPENDS=OFF \
  >/dev/null
# The generated sources the code includes (moc's), without building the rest.
mapfile -t generated < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_-]*_autogen\):.*/\1/p')
ninja -C "$build" -j "$jobs" "${generated[@]}" >/dev/null

mapfile -t files < <(python3 - "$build" <<'PY'
import json, sys
build = sys.argv[1].rstrip('/') + '/'
entries = json.load(open(build + 'compile_commands.json'))
print('\n'.join(sorted({e['file'] for e in entries if not e['file'].startswith(build)})))
PY
)
run-clang-tidy -quiet -p "$build" -j "$jobs" "${files[@]}"
