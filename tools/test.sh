#!/bin/bash
# Builds everything and runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target
# seeded from the test fixtures, for 20,000 runs or a minute, whichever ends
# first. Each stage reports how long it took (the whole stays well inside the
# time of a two-core CI machine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s (all stages so far: $SECONDS s)"
  stage_start=$SECONDS
}
source "$top/tools/setup_packages.sh"
holvane_install_missing
stage_done "Packages"
jobs=$(nproc)

# The printing tests need a CUPS scheduler with the capture backend of
# tests/fixtures/printing. A scheduler this script starts is stopped at the
# end; the queues the tests add are removed either way.
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
cups_pid=""
stop_cups() {
  for q in HolvanePDF HolvaneFull HolvaneText Roland_EGX-350 roland_x Roland_Plot; do $sudo_cmd lpadmin -x "$q" 2>/dev/null || true; done
  if [ -n "$cups_pid" ]; then $sudo_cmd kill "$cups_pid" 2>/dev/null || true; fi
}
start_cups() {
  command -v cupsd >/dev/null && command -v cups-config >/dev/null || return 0
  $sudo_cmd install -m 0700 "$top/tests/fixtures/printing/holvcap" "$(cups-config --serverbin)/backend/holvcap" || return 0
  lpstat -r 2>/dev/null | grep -q "scheduler is running" && return 0
  $sudo_cmd mkdir -p /run/cups /var/spool/cups/tmp /var/log/cups
  $sudo_cmd cupsd -f &
  cups_pid=$!
  # Not a job of this script: the fuzz stage's waits are for its targets.
  disown "$cups_pid"
  for _ in $(seq 1 100); do
    lpstat -r 2>/dev/null | grep -q "scheduler is running" && return 0
    sleep 0.1
  done
  echo "CUPS did not start: the printing tests skip their queues"
}
trap stop_cups EXIT
start_cups
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

echo "== Release build and tests"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$top/build" -j "$jobs"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
stage_done "Release build and tests"

echo "== Sanitizer build and tests"
# -O1 and line tables only: what the sanitizers' reports need (file and line
# of each frame), at about half the compile and link time of -O2 -g, the
# largest stage of the script.
lean=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLVANE_SANITIZE=ON \
  -DHOLVANE_BENCH=OFF -DHOLVANE_WINDOW_TEST=OFF "${lean[@]}" "${launcher[@]}"
cmake --build "$top/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp" \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"
stage_done "Sanitizer build and tests"

echo "== Fuzz targets"
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLVANE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
cmake --build "$top/build-fuzz" -j "$jobs"
stage_done "Fuzz build"
# Each target on its own core; a target's log is kept only when it fails.
run_fuzz_target() {
  local target=$1 name corpus
  name=$(basename "$target")
  corpus=$(mktemp -d)
  # Seeds: the fixtures fuzz/seeds.txt names for the target.
  for pattern in $(awk -v n="$name" '$1 == n { for (i = 2; i <= NF; i++) print $i }' "$top/fuzz/seeds.txt"); do
    for f in "$top"/$pattern; do [ -f "$f" ] && cp "$f" "$corpus"/; done
  done
  if LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp" "$target" -runs=20000 -max_total_time=60 -max_len=65536 "$corpus" >"$corpus.log" 2>&1; then
    echo "fuzz $name: ok"
  else
    { echo "fuzz $name: FAILED"; tail -40 "$corpus.log"; } > "$fuzz_results/$name.failed"
    cat "$fuzz_results/$name.failed"
  fi
  rm -rf "$corpus" "$corpus.log"
}
fuzz_results=$(mktemp -d)
fuzz_total=0
for target in "$top"/build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  fuzz_total=$((fuzz_total + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_fuzz_target "$target" &
done
wait
fuzz_failed=$(find "$fuzz_results" -name '*.failed' | wc -l)
rm -rf "$fuzz_results"
echo "fuzz: $((fuzz_total - fuzz_failed)) passed, $fuzz_failed failed"
stage_done "Fuzz runs"
[ "$fuzz_failed" -eq 0 ]
