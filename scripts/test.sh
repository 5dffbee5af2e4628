#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test headless.
#   scripts/test.sh              the normal build in ./build
#   scripts/test.sh --sanitize   a second build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                in ./build-sanitize, where any report fails the run; with clang,
#                                the HTML parser's fuzz target then runs for 60 seconds (./build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-}"
case "$mode" in
  ""|--sanitize) ;;
  *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
esac
scripts/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

if [ -z "$mode" ]; then
  scripts/build.sh
  exec ctest --test-dir build --output-on-failure --parallel "$jobs"
fi

# -O1 and line tables only (-g1) keep the reports readable and the build quick; no benchmarks.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize --parallel "$jobs"
# Reports go to files, so one from a child process whose end a test does not check counts too.
reports="$PWD/build-sanitize/reports"
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:"
  cat "$reports"/*
  status=1
fi
[ "$status" -eq 0 ] || exit "$status"
unset ASAN_OPTIONS UBSAN_OPTIONS

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: the fuzz run is skipped"
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target fuzz_html_parser
# New inputs go to a folder of the build; the shipped corpus is only read.
rm -rf build-fuzz/corpus-new && mkdir -p build-fuzz/corpus-new build-fuzz/artifacts
LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp" \
  build-fuzz/fuzz/fuzz_html_parser -max_total_time=60 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus-new fuzz/corpus
