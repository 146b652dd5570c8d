#!/usr/bin/env bash
# Cost of `velmo make` for a cpp problem whose solution includes
# <bits/stdc++.h> and a library header, against clang++-16 -fsyntax-only of
# the same sources with the same options; prints the ratio. The workspace is
# written by hand with the system-headers options (g++'s own headers).
# Usage: bench/make_bench.sh [VELMO_BINARY]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/dev/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/ws
mkdir -p "$root/.velmo" "$root/cpplib" "$root/include" "$root/p/.velmoproblem/test"
ln -s /usr/lib/llvm-16/lib/clang/16/include "$root/include/clang-builtins"

options=(-target x86_64-linux -nostdinc)
while read -r dir; do options+=(-isystem "$dir"); done < <(
  g++ -E -x c++ - -v </dev/null 2>&1 | sed -n '/search starts here:/,/End of search list\./p' |
    sed '1d;$d' | sed -n 's/^ \+//p')
options+=(-isystem "$root/include/clang-builtins" -I "$root/cpplib" -fparse-all-comments
          -DONLINE_JUDGE)

{
  printf '[core]\nlanguage: cpp\nfeatures: \n\n[cpp]\n'
  printf 'keep_macros: _WIN32,_WIN64,_MSC_VER,__GNUC__,__cplusplus\n'
  printf 'max_consequent_empty_lines: 2\nclang_options: '
  (IFS=,; printf '%s\n\n' "${options[*]}")
} >"$root/velmo.ini"
printf '[core]\nproblem: p\n\n' >"$root/.velmo/config"
printf '[problem]\nname: p\ntype: file,stdin,stdout\n\n' >"$root/p/problem.ini"
printf '[problem]\nlanguage: cpp\n\n' >"$root/p/.velmoproblem/config"

cat >"$root/cpplib/dsu.h" <<'CPP'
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
cat >"$root/p/p.cpp" <<'CPP'
#include <bits/stdc++.h>
#include "dsu.h"
using namespace std;
void solve(istream& in, ostream& out) {
  int n, m;
  in >> n >> m;
  Dsu d(n);
  map<int, vector<int>> groups;
  while (m--) { int a, b; in >> a >> b; d.unite(a, b); }
  for (int i = 0; i < n; ++i) groups[d.find(i)].push_back(i);
  out << groups.size() << '\n';
}
CPP
{
  printf '#define VELMO_STDIN 1\n#define VELMO_STDOUT 1\n'
  cat "$top/resources/templates/main_template.cpp"
} >"$root/p/main.cpp"
# The baseline parses what the builder parses: the solution followed by main.cpp.
cat "$root/p/p.cpp" "$root/p/main.cpp" >"$scratch/whole.cpp"

(cd "$root" && "$velmo" make) || { echo "velmo make failed" >&2; exit 1; }

quoted_options=$(printf '%q ' "${options[@]}")
hyperfine --warmup 2 --runs 10 --export-json "$scratch/times.json" \
  --command-name 'velmo make' "cd $root && $velmo make" \
  --command-name 'clang -fsyntax-only' "clang++-16 -fsyntax-only $quoted_options $scratch/whole.cpp"
python3 - "$scratch/times.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ratio = results["velmo make"] / results["clang -fsyntax-only"]
print(f"velmo make / clang -fsyntax-only: {ratio:.2f}")
PY
