#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a given time and prints its executions.
#   fuzz/run-fuzzers.sh BUILD_DIR [SECONDS] [JOBS]
# BUILD_DIR is configured with clang++ and -DVENTORIA_BUILD_FUZZERS=ON (tools/dev.sh fuzz does
# that). The targets run side by side, at most JOBS at a time (default: the number of cores).
# Each grows its own corpus in BUILD_DIR/fuzz-corpus/<target>, seeded from fuzz/corpus; any
# finding is kept in BUILD_DIR/fuzz-findings/<target> and makes the script fail.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  sed -n '2,7p' "$0"
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

cmake --build "$build" --target fuzz_all

# Every target fuzz/CMakeLists.txt declares, so a new one runs without being listed here too.
mapfile -t targets < <(sed -n 's/^ventoria_add_fuzzer(\(fuzz_[a-z0-9_]*\).*/\1/p' "$here/CMakeLists.txt")
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets declared in $here/CMakeLists.txt" >&2
  exit 2
fi
for source in "$here"/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  if [[ ! " ${targets[*]} " == *" $name "* ]]; then
    echo "fuzz: $source is not declared in $here/CMakeLists.txt" >&2
    exit 2
  fi
done
logs="$build/fuzz-logs"
mkdir -p "$logs"

run_one() { # target
  local target=$1 name=${1#fuzz_}
  local corpus="$build/fuzz-corpus/$target" findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  # The JSON reader is not instrumented, so its tokens come from a dictionary.
  local dict=()
  [[ -f "$here/dict/$name.dict" ]] && dict=(-dict="$here/dict/$name.dict")
  # Small inputs find parser faults fastest; 64 KiB still holds a whole climate page.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    QT_QPA_PLATFORM=offscreen \
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
    "$corpus" "$here/corpus/$name" >"$logs/$target.log" 2>&1 && echo 0 >"$logs/$target.rc" ||
    echo $? >"$logs/$target.rc"
}

for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do
    wait -n || true
  done
  rm -f "$logs/$target.rc"
  run_one "$target" &
done
wait

status=0
passed=0
failed=0

printf '%-24s %8s %14s %12s  %s\n' target seconds executions exec/s result
for target in "${targets[@]}"; do
  log="$logs/$target.log"
  result=ok
  [[ $(cat "$logs/$target.rc" 2>/dev/null) == 0 ]] || result="FINDING (see $log)"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [[ $result == ok ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
  printf '%-24s %8s %14s %12s  %s\n' "$target" "$seconds" "${executions:-?}" "${rate:-?}" "$result"
done
echo "fuzz: $passed passed, $failed failed"
exit $status
