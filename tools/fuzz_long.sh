#!/bin/bash
# A long fuzz run outside the test suite: each named target (default: every
# target built in build-asan/ by tools/test.sh) for SECONDS seconds, PARALLEL at a time,
# seeded as tools/test.sh seeds them. Prints one line per target: runs,
# coverage, corpus, and any crash, whose input is kept in the log folder.
#
#     tools/fuzz_long.sh [-t SECONDS] [-p PARALLEL] [-o LOGDIR] [TARGET_fuzz ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=600 parallel=2 logs=""
while getopts "t:p:o:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) parallel=$OPTARG ;;
    o) logs=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
logs=${logs:-$(mktemp -d /tmp/holvane_fuzz_long_XXXXXX)}
mkdir -p "$logs"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$top"/build-asan/fuzz/*_fuzz; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
echo "fuzz_long: ${#targets[@]} targets, ${seconds} s each, $parallel at a time; logs in $logs"

run_one() {
  local name=$1 corpus="$logs/$1.corpus"
  mkdir -p "$corpus"
  for pattern in $(awk -v n="$name" '$1 == n { for (i = 2; i <= NF; i++) print $i }' "$top/fuzz/seeds.txt"); do
    for f in "$top"/$pattern; do [ -f "$f" ] && cp "$f" "$corpus"/; done
  done
  local status=0
  (cd "$logs" && "$top/build-asan/fuzz/$name" -max_total_time="$seconds" -max_len=65536 -timeout=30 \
     -artifact_prefix="$logs/$name." "$corpus" >"$logs/$name.log" 2>&1) || status=$?
  local last
  last=$(grep -E '^#[0-9]+' "$logs/$name.log" | tail -1 | sed -E 's/^#([0-9]+)[[:space:]]+[A-Z]+[[:space:]]+/\1 runs, /')
  if [ "$status" -eq 0 ]; then
    echo "$name: ok, $last, $(ls "$corpus" | wc -l) inputs"
  else
    echo "$name: FAILED (exit $status), $last; $(grep -m1 -E 'ERROR|SUMMARY' "$logs/$name.log" || true)"
    ls "$logs/$name."{crash,leak,timeout,oom}-* 2>/dev/null || true
  fi
}

for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$name" &
done
wait
