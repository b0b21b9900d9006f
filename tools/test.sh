#!/bin/bash
# Builds everything and runs every test, in two build trees:
#   build/       GCC, Release, warnings as errors, as the README's plain build:
#                the program, its tools, the benchmarks and every test; ctest
#                runs each test in a process of its own (the program runs of
#                tests/app and the real window among them);
#   build-asan/  clang with AddressSanitizer, UndefinedBehaviorSanitizer and
#                libFuzzer's coverage: the unit tests (every other test
#                folder) and every fuzz target, from one instrumented compile;
#                each unit-test program runs whole, its tests shuffled.
# Each fuzz target then runs a fixed number of inputs, seeded from the test
# fixtures, its corpus kept in build-asan/fuzz_corpus for the next run
# (tools/fuzz_long.sh hunts for longer). Each stage reports how long it took;
# the whole stays within 45 minutes on a two-core machine with a cold cache.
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
# tests/fixtures/printing. They get one of their own: a cupsd with its
# folders under a temporary folder, listening on a socket there
# (CUPS_SERVER), so that the machine's own scheduler, printer queues and
# backends are never touched. It is stopped and removed at the end.
cups_dir=""
cups_pid=""
stop_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$cups_pid" 2>/dev/null || break; sleep 0.1; done
  fi
  if [ -n "$cups_dir" ]; then rm -rf "$cups_dir"; fi
}
start_cups() {
  command -v cupsd >/dev/null && command -v cups-config >/dev/null || return 0
  [ "$(id -u)" -eq 0 ] || { echo "not root: the printing tests skip their queues"; return 0; }
  local serverbin d
  serverbin=$(cups-config --serverbin)
  cups_dir=$(mktemp -d /tmp/holvane_cups_XXXXXX)
  d=$cups_dir
  chmod 0755 "$d"
  mkdir -p "$d/root" "$d/bin/backend" "$d/spool/tmp" "$d/cache" "$d/state" "$d/log"
  for sub in "$serverbin"/*; do
    [ "$(basename "$sub")" = backend ] || ln -s "$sub" "$d/bin/"
  done
  install -m 0700 "$top/tests/fixtures/printing/holvcap" "$d/bin/backend/holvcap"
  cat > "$d/root/cups-files.conf" <<CONF
ServerRoot $d/root
ServerBin $d/bin
RequestRoot $d/spool
TempDir $d/spool/tmp
CacheDir $d/cache
StateDir $d/state
AccessLog $d/log/access_log
ErrorLog $d/log/error_log
PageLog $d/log/page_log
SystemGroup root
CONF
  cat > "$d/root/cupsd.conf" <<CONF
Listen $d/cups.sock
Browsing No
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cupsd -f -c "$d/root/cupsd.conf" -s "$d/root/cups-files.conf" 2>"$d/log/stderr" &
  cups_pid=$!
  # Not a job of this script: the fuzz stage's waits are for its targets.
  disown "$cups_pid"
  export CUPS_SERVER="$d/cups.sock"
  for _ in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
      export HOLVANE_TEST_CUPS_BACKEND="$d/bin/backend/holvcap"
      return 0
    fi
    sleep 0.1
  done
  echo "the tests' CUPS scheduler did not start: the printing tests skip their queues"
  cat "$d/log/stderr" "$d/log/error_log" 2>/dev/null | tail -5
}
# The machine's own queues and backends, to be found unchanged at the end.
machine_printers() {
  env -u CUPS_SERVER lpstat -v 2>&1 || true
  ls "$(cups-config --serverbin 2>/dev/null)/backend" 2>&1 || true
}
printers_before=$(machine_printers)
trap stop_cups EXIT
start_cups
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The cache is shared by checkouts in other folders, and clang's precompiled
# headers go through it.
export CCACHE_BASEDIR="$top"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

echo "== Release build and tests"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOLVANE_UNIT_TESTS=ON "${launcher[@]}"
cmake --build "$top/build" -j "$jobs"
stage_done "Release build"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
stage_done "Release tests"

echo "== Sanitizer build, tests and fuzz targets"
# -O1 and line tables only: what the sanitizers' reports need (file and line
# of each frame), at about half the compile time of -O2 -g.
lean=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLVANE_SANITIZE=ON \
  -DHOLVANE_FUZZ=ON -DHOLVANE_BENCH=OFF -DHOLVANE_WINDOW_TEST=OFF -DHOLVANE_APP_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${lean[@]}" "${launcher[@]}"
# The build's own tools run instrumented too; what they keep until exit is no leak.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$top/build-asan" -j "$jobs"
stage_done "Sanitizer build"

echo "== Whole test programs, shuffled, from a temp folder a user may have"
# ctest ran each test of the release tree in a process of its own, in a
# fixed order, from the machine's temp folder. Here every unit-test program
# of both trees runs whole in one process with its tests shuffled (the seed printed: give it to
# --gtest_random_seed to run the same order again), once per seed, with a
# temp folder as users have them: its path 100 characters long, holding a
# dot, a space and a "..", and reached through a symbolic link; a HOME of
# its own, and a current folder of its own. The tests must pass, and leave
# nothing in that temp folder, HOME or the current folder.
# Two orders: the sanitizer tree's programs with one seed, the release
# tree's with another. This is the unit tests' run under the sanitizers:
# they judge the same code whether a program runs its tests in one process
# or in one a test, and one a program takes a third of the time (the
# release tree's ctest above tried each test alone). Fixed seeds by
# default, so that a red run can be repeated as it was;
# HOLVANE_SHUFFLE_SEEDS="47 53" tries other orders, one whole pass of each
# tree per seed.
seeds=${HOLVANE_SHUFFLE_SEEDS:-}
echo "shuffle seeds: ${seeds:-11 (build-asan), 29 (build)}"
whole_root=$(mktemp -d /tmp/holvane_whole.XXXXXX)
mkdir -p "$whole_root/real dir.d/sub"
ln -s "real dir.d" "$whole_root/link"
whole_tmp="$whole_root/link/sub/../temp folder.t"
whole_tmp=$whole_tmp$(printf '%*s' $((100 - ${#whole_tmp})) '' | tr ' ' t)
whole_home=$whole_root/home
whole_cwd="$whole_root/current dir"
whole_logs=$whole_root/logs
mkdir -p "$whole_tmp" "$whole_home" "$whole_cwd" "$whole_logs"
echo "temp folder: $whole_tmp"
run_whole() {
  local program=$1 seed=$2 tree=$3 name log
  name="$tree/$(basename "$program")"
  log=$whole_logs/$tree.$(basename "$program").$seed.log
  if (cd "$whole_cwd" && TMPDIR="$whole_tmp" HOME="$whole_home" HOLVANE_HEADLESS=1 \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp" \
        "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1); then
    echo "$name, seed $seed: $(grep -oE '^\[  PASSED  \] [0-9]+ tests' "$log" | grep -oE '[0-9]+') passed"
  else
    echo "$name, seed $seed: FAILED"
    grep -E '^\[  FAILED  \]|^work folder kept' "$log" | head -40
    tail -20 "$log"
    touch "$whole_logs/failed"
  fi
}
# The tree and the seed of each pass.
passes=("build-asan 11" "build 29")
if [ -n "$seeds" ]; then
  passes=()
  for seed in $seeds; do passes+=("build-asan $seed" "build $seed"); done
fi
for pass in "${passes[@]}"; do
  read -r tree seed <<<"$pass"
  for program in "$top/$tree"/tests/holvane_tests_*; do
    [ -x "$program" ] || continue
    [ "$(basename "$program")" = holvane_tests_app ] && continue  # the program runs: ctest ran them
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_whole "$program" "$seed" "$tree" &
  done
done
wait
whole_ok=1
[ -e "$whole_logs/failed" ] && whole_ok=0
for folder in "$whole_tmp" "$whole_home" "$whole_cwd"; do
  if [ -n "$(ls -A "$folder")" ]; then
    echo "the tests left files in $folder:"
    find "$folder" -maxdepth 2 | head -20
    whole_ok=0
  fi
done
[ "$whole_ok" -eq 1 ] && rm -rf "$whole_root"
stage_done "Whole test programs"

echo "== Fuzz targets"
fuzz_runs=${HOLVANE_FUZZ_RUNS:-2000}
corpus_root="$top/build-asan/fuzz_corpus"
# Each target on its own core; a target's log is kept only when it fails.
run_fuzz_target() {
  local target=$1 name corpus log
  name=$(basename "$target")
  corpus="$corpus_root/$name"
  mkdir -p "$corpus"
  # Seeds: the fixtures fuzz/seeds.txt names for the target.
  for pattern in $(awk -v n="$name" '$1 == n { for (i = 2; i <= NF; i++) print $i }' "$top/fuzz/seeds.txt"); do
    for f in "$top"/$pattern; do [ -f "$f" ] && cp "$f" "$corpus"/; done
  done
  log=$(mktemp)
  if (cd "$(dirname "$log")" && LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp" "$target" -runs="$fuzz_runs" \
        -max_total_time=60 -max_len=65536 -timeout=30 -artifact_prefix="$fuzz_results/$name." "$corpus" >"$log" 2>&1); then
    echo "fuzz $name: ok ($(grep -oE '^#[0-9]+' "$log" | tail -1) runs)"
  else
    { echo "fuzz $name: FAILED"; tail -40 "$log"; } > "$fuzz_results/$name.failed"
    cat "$fuzz_results/$name.failed"
  fi
  rm -f "$log"
}
fuzz_results=$(mktemp -d)
fuzz_total=0
for target in "$top"/build-asan/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  fuzz_total=$((fuzz_total + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_fuzz_target "$target" &
done
wait
fuzz_failed=$(find "$fuzz_results" -name '*.failed' | wc -l)
if [ "$fuzz_failed" -eq 0 ]; then
  rm -rf "$fuzz_results"
  echo "fuzz: $fuzz_total passed"
else
  echo "fuzz: $((fuzz_total - fuzz_failed)) passed, $fuzz_failed failed (their inputs are in $fuzz_results)"
fi
stage_done "Fuzz runs"
stop_cups
cups_pid="" cups_dir=""
printers_ok=1
if [ "$(machine_printers)" != "$printers_before" ]; then
  echo "the machine's printer queues or CUPS backends changed during the tests:"
  diff <(echo "$printers_before") <(machine_printers) || true
  printers_ok=0
fi
echo "== All stages: $SECONDS s"
[ "$whole_ok" -eq 1 ] || echo "the whole test programs failed or left files (their logs are in $whole_root)"
[ "$fuzz_failed" -eq 0 ] && [ "$printers_ok" -eq 1 ] && [ "$whole_ok" -eq 1 ]
