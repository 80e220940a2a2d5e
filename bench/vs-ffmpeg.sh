#!/usr/bin/env bash
# Our render pass against FFmpeg's test source making one frame of the same
# size, in one run: at 1920x1080, 3840x2160 and 7680x4320, the marginal time
# of one frame of `ffmpeg -f lavfi -i testsrc2=size=WxH -f null -` (101
# frames less 1 frame, over 100, so that start-up does not count), one pass
# of bench_render's grid of 84 px tiles with every overlay and tile IDs
# (counted the same way), and their ratio (below 1: ours is faster).
#
# Run by hand after a build: bench/vs-ffmpeg.sh [build folder]
# Installs ffmpeg from Debian when it is missing (as root; otherwise it
# prints the command to run). REPEATS=<n> sets the repetitions per figure
# (default 5, the median is shown).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench=$build/bench/bench_render
repeats=${REPEATS:-5}

if [[ ! -x $bench ]]; then
  echo "No $bench: build first (cmake --build $build --target bench_render)." >&2
  exit 1
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
  if [[ $(id -u) -eq 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ffmpeg
  else
    echo "ffmpeg is missing; install it with: sudo apt-get install -y ffmpeg" >&2
    exit 1
  fi
fi

now_ns() { date +%s%N; }

# Milliseconds that ffmpeg takes to make and discard n frames of size $1.
ffmpeg_ms() {
  local size=$1 frames=$2 start end
  start=$(now_ns)
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "testsrc2=size=$size" -frames:v "$frames" -f null - 
  end=$(now_ns)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e6 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-10s %14s %14s %8s\n' size "ours ms/frame" "ffmpeg ms/frame" ratio
for size in 1920x1080 3840x2160 7680x4320; do
  ff=$(for ((i = 0; i < repeats; i++)); do
         one=$(ffmpeg_ms "$size" 1)
         many=$(ffmpeg_ms "$size" 101)
         awk -v a="$one" -v b="$many" 'BEGIN { printf "%.4f\n", (b - a) / 100 }'
       done | median)
  ours=$(for ((i = 0; i < repeats; i++)); do
           QT_QPA_PLATFORM=offscreen "$bench" --pass "$size" 2>/dev/null
         done | median)
  awk -v s="$size" -v o="$ours" -v f="$ff" \
    'BEGIN { printf "%-10s %14.3f %14.3f %8.2f\n", s, o, f, (f > 0 ? o / f : 0) }'
done
