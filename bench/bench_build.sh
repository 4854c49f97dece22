#!/usr/bin/env bash
# The clean build of everything, twice: a first clone with an empty compiler cache (a new
# machine), then a second clone of the same commit in another folder with the cache the first
# left (CI on a machine that built before). Prints each build's time, its compilations and the
# second's cache hits. Both clones and the cache live in a temporary folder that is removed after.
#
#   bench/bench_build.sh [commit]     # default: HEAD of this checkout
#
# With OSTREL_BENCH_KEEP=<folder>, each build's .ninja_log (the step times) is copied there.
set -euo pipefail
source_repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$source_repo" rev-parse "${1:-HEAD}")
work=$(mktemp -d /tmp/ostrel-bench-build.XXXXXX)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/ccache"

build_clone() { # name
  local dir="$work/$1"
  git clone -q "$source_repo" "$dir"
  git -C "$dir" checkout -q "$commit"
  ccache -z > /dev/null
  local start=$SECONDS
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$work/$1.log"
  cmake --build "$dir/build" -j"$(nproc)" >> "$work/$1.log"
  local took=$((SECONDS - start))
  if [ -n "${OSTREL_BENCH_KEEP:-}" ]; then
    cp "$dir/build/.ninja_log" "$OSTREL_BENCH_KEEP/$1.ninja_log"
  fi
  local stats hits misses
  stats=$(ccache --print-stats)
  hits=$(awk -F'\t' '$1=="direct_cache_hit"||$1=="preprocessed_cache_hit"{s+=$2} END{print s+0}' <<< "$stats")
  misses=$(awk -F'\t' '$1=="cache_miss"{print $2}' <<< "$stats")
  echo "$1: configure and build ${took} s on $(nproc) cores; compilations $((hits + misses))," \
       "from the cache $hits ($(( (hits * 100) / (hits + misses > 0 ? hits + misses : 1) )) %)"
}

echo "commit $commit"
build_clone first
build_clone second
