#!/usr/bin/env bash
# Builds one libFuzzer target with clang and runs it for a bounded time:
#   tests/fuzz/run_fuzzer.sh TARGET SECONDS WORK_DIR SOURCE...
# TARGET names tests/fuzz/TARGET_fuzz.cpp; the SOURCEs (paths below src/) are the
# product code it exercises, compiled with the same coverage instrumentation
# so that the fuzzer is guided by the code under test.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
target=$1 seconds=$2 work=$3
shift 3
mkdir -p "$work/corpus"
sources=("$top/tests/fuzz/${target}_fuzz.cpp")
for source in "$@"; do sources+=("$top/src/$source"); done
clang++-16 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$top/src" -o "$work/$target" "${sources[@]}" -licuuc
"$work/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=0 "$work/corpus" 2>&1 | tail -n 5
