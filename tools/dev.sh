#!/usr/bin/env bash
# One entry for every developer task. Each command installs what is missing first.
#   dev.sh run        build and launch the application
#   dev.sh test       build and run the whole test suite headless
#   dev.sh sanitize   the same tests in an AddressSanitizer + UBSan build
#   dev.sh bench      build in Release and run the benchmarks
#   dev.sh fuzz [S]   build the libFuzzer targets and run each for S seconds (default 60)
#   dev.sh tidy       run clang-tidy (.clang-tidy) over our sources
#   dev.sh format     rewrite our sources with clang-format
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/tools/install-deps.sh"

configure() { # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

configure_and_build() { # dir, extra cmake args...
  configure "$@"
  cmake --build "$1" -j "$jobs"
}

run_tests() { # dir
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

case "${1:-}" in
  run)
    # The application alone: the tests and benchmarks wait for "test" and "bench".
    configure "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$root/build" -j "$jobs" --target orvane-ventoria
    exec "$root/build/shell/orvane-ventoria"
    ;;
  test)
    configure_and_build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests "$root/build"
    ;;
  sanitize)
    configure_and_build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVENTORIA_SANITIZE=ON \
      -DVENTORIA_BUILD_BENCHMARKS=OFF
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      run_tests "$root/build-asan"
    ;;
  bench)
    configure_and_build "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DVENTORIA_BUILD_TESTS=OFF
    shift
    "$root/tools/run-benchmarks.sh" "$root/build-release" "$@"
    ;;
  fuzz)
    seconds=${2:-60}
    # Only the fuzz targets are built (the script does it): clang warns where gcc does not.
    cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DVENTORIA_BUILD_FUZZERS=ON -DVENTORIA_BUILD_TESTS=OFF \
      -DVENTORIA_BUILD_BENCHMARKS=OFF >/dev/null
    "$root/fuzz/run-fuzzers.sh" "$root/build-fuzz" "$seconds"
    ;;
  tidy)
    "$root/tools/check-tidy.sh" "$root/build-tidy" "$jobs"
    ;;
  format)
    git ls-files '*.cpp' '*.h' | xargs clang-format -i
    ;;
  *)
    sed -n '2,10p' "$0"
    exit 2
    ;;
esac
