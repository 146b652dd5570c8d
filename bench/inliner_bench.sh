#!/usr/bin/env bash
# Times one run of the submission builder on a bits/stdc++.h solution against
# clang++-16 -fsyntax-only of the same file with the same options, and prints
# the ratio. Usage: bench/inliner_bench.sh [BUILD_DIR] (default: build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build/release}")
cmake --build "$build" --target inliner_driver velmo >/dev/null
. "$top/bench/clang_options.sh"
driver=$build/inliner/inliner_driver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lib" "$work/tmp"
cat >"$work/lib/dsu.h" <<'CPP'
#pragma once
#include <numeric>
#include <vector>
struct Dsu {
  std::vector<int> parent;
  explicit Dsu(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); }
  void unite(int a, int b) { parent[find(a)] = find(b); }
};
CPP
cat >"$work/main.cpp" <<'CPP'
#include <bits/stdc++.h>
#include "dsu.h"
using namespace std;
int main() {
  int n, m;
  cin >> n >> m;
  Dsu d(n);
  map<int, vector<int>> groups;
  while (m--) { int a, b; cin >> a >> b; d.unite(a, b); }
  for (int i = 0; i < n; ++i) groups[d.find(i)].push_back(i);
  cout << groups.size() << '\n';
}
CPP

# The options of a workspace made by init --cpp-use-system-headers.
mkdir -p "$work/ws"
(cd "$work/ws" && "$build/src/velmo" init --cpp-use-system-headers >/dev/null)
read_clang_options "$build/src/velmo" "$work/ws"
options+=(-I "$work/lib")

quoted_options=$(printf '%q ' "${options[@]}")
builder="$driver $work/tmp $work/submission.cpp $work/main.cpp -- $quoted_options"
baseline="clang++-16 -fsyntax-only $quoted_options $work/main.cpp"

hyperfine --warmup 2 --runs 10 --export-json "$work/times.json" \
  --command-name builder "$builder" --command-name 'clang -fsyntax-only' "$baseline"
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ratio = results["builder"] / results["clang -fsyntax-only"]
print(f"builder / clang -fsyntax-only: {ratio:.2f}")
PY
