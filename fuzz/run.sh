#!/usr/bin/env bash
# `make fuzz`: builds the fuzz targets in a clang tree of their own and runs each on FUZZ_RUNS new
# inputs (1,000,000 when not set), all at once. The reader without a cap, whose inputs may each
# allocate and clear up to 256 MiB, runs on FUZZ_LARGE_RUNS (FUZZ_RUNS / 100 when not set); the
# capped reader covers the rest at full speed. Fails when any target crashes or breaks its check;
# libFuzzer then writes the input to fuzz/regressions/<target>/, where `make test` replays it
# through the same check.
#
# Usage: fuzz/run.sh [build folder]   (default: build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-fuzz}")
runs=${FUZZ_RUNS:-1000000}
large_runs=${FUZZ_LARGE_RUNS:-$((runs / 100 > 0 ? runs / 100 : 1))}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARRIN_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs"

bin="$build/fuzz"
seeds="$bin/seeds"
rm -rf "$seeds"
"$bin/quarrin_fuzz_resource_seeds" "$seeds"
mkdir -p "$seeds/tga_read"
# Real-world TGA files beside the project (beside the main checkout, for a worktree), when there.
shared="$root/../shared/corpus/tga"
if [[ ! -d $shared ]]; then
  shared="$(cd "$root" && realpath -m "$(git rev-parse --git-common-dir 2>/dev/null || echo .git)/../../shared/corpus/tga")"
fi

# The reader writes and reads a test.tga per input: in memory when the machine has a tmpfs.
scratch_base=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/quarrin-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# target, folder its failures are kept in, inputs to run, libFuzzer options
targets=(
  "tga_read_capped tga_read $runs -max_len=4096"
  "tga_read tga_read $large_runs -max_len=4096"
  "compiled_resources_parse compiled_resources_parse $runs"
  "dialog_template_parse dialog_template_parse $runs"
  "icon_group_parse icon_group_parse $runs"
  "icon_image_parse icon_image_parse $runs"
)

pids=()
for entry in "${targets[@]}"; do
  read -r name kept count options <<<"$entry"
  corpus="$bin/corpus/$name"
  regressions="$root/fuzz/regressions/$kept"
  mkdir -p "$corpus" "$regressions"
  dirs=("$corpus" "$regressions")
  if [[ $kept == tga_read ]]; then
    dirs+=("$root/fuzz/seeds/tga_read")
    [[ -d $shared ]] && dirs+=("$shared")
  else
    dirs+=("$seeds/$name")
  fi
  # -runs counts the corpus inputs it starts from too.
  known=$(find "${dirs[@]}" -type f | wc -l)
  # shellcheck disable=SC2086 # options are separate words
  TMPDIR="$scratch" "$bin/quarrin_fuzz_$name" -runs=$((count + known)) -artifact_prefix="$regressions/" \
    -timeout=120 -report_slow_units=1000000 -print_final_stats=1 $options "${dirs[@]}" \
    >"$bin/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  read -r name _ count _ <<<"${targets[$i]}"
  if wait "${pids[$i]}"; then
    summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$bin/$name.log" | tail -1 | sed 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*//')
    executed=$(grep -E '^stat::number_of_executed_units' "$bin/$name.log" | awk '{print $2}')
    seconds=$(grep -E '^Done [0-9]+ runs in' "$bin/$name.log" | awk '{print $5}')
    echo "fuzz: $name held on $count new inputs ($executed executed in ${seconds}s; $summary)"
  else
    failed=1
    echo "fuzz: $name FAILED; its log is $bin/$name.log:" >&2
    grep -E 'quarrin fuzz check failed|ERROR:|SUMMARY:|Test unit written to' "$bin/$name.log" >&2 || tail -20 "$bin/$name.log" >&2
  fi
done
if [[ $failed -ne 0 ]]; then
  echo "fuzz: the inputs that failed are kept in fuzz/regressions/; make test replays them" >&2
fi
exit $failed
