#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/fuzz_*.cpp) with clang, AddressSanitizer
# and UBSan, and runs each for a bounded time. Not part of ./test.
#   scripts/fuzz.sh              every target, FUZZ_SECONDS (default 60) each
#   scripts/fuzz.sh fuzz_name    one target
# Seeds: fuzz/corpus/<target>/ (kept) and tests/*/data (read only). New inputs
# go to build-fuzz/corpus/<target>/; a crash leaves its input in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ "${#need[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root:  apt-get update && apt-get install -y ${need[*]}" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

seconds="${FUZZ_SECONDS:-60}"
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=0
export QT_QPA_PLATFORM=offscreen
# Every target runs, whatever an earlier one found; the failures are listed
# at the end, and the script then exits non-zero.
failed=()
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  for d in tests/*/data; do [ -d "$d" ] && seeds+=("$d"); done
  echo "== $t: ${seconds}s"
  log="$dir/$t.log"
  if ! (cd "$dir" && "./fuzz/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
        "corpus/$t" "${seeds[@]/#/../}") >"$log" 2>&1; then
    echo "   FAILED: see $log"
    failed+=("$t")
  fi
  # A run cut short by a fault has no closing lines.
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$log" | tail -n 2 | sed 's/^/   /' || true
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Failed: ${failed[*]} (${#failed[@]} of ${#targets[@]} targets)" >&2
  for t in "${failed[@]}"; do echo "   $dir/$t.log" >&2; done
  exit 1
fi
echo "All ${#targets[@]} targets ran without a fault."
