"""make's cache of precompiled system headers (.velmo/preamble-cache/, one
file per entry) through the real binary. The cache is only ever a speed-up:
with it unusable, cold, warm, corrupt or deleted, make writes the same
submission and work files and prints the same messages with the same status.
An entry follows the headers it was built from (an edit, or a new header
earlier in the search path, is seen), at most four entries stay (the least
recently used go first), an entry is stored only when the workspace lock is
free, and no other command reads or changes the folder.

Both header set-ups: plain init (the MinGW header tree unpacked into the
workspace) and init --cpp-use-system-headers."""

import fcntl
import os
import random
import shutil
from dataclasses import dataclass
from pathlib import Path

import pytest

from velmo_e2e import (FAILURE, VELMO_SOURCE_DIR, expect_status, product_stderr, strace_problem,
                       traced_calls, velmo, write_file)

INIT_SWITCHES = {"mingw": [], "system": ["--cpp-use-system-headers"]}
CACHE = Path(".velmo") / "preamble-cache"
INLINER_FAILED = "C++ inliner failed with error code 1\n"
TOPCODER_TYPE = "topcoder,Adder,add:int,a:int,b:int"


class NoEntry(AssertionError):
    """An entry that make should have stored is not there."""


# The user's library: a header that includes system headers of its own, and
# a template header whose include guard holds <bits/stdc++.h> and the
# using-directive.
DSU_H = """#pragma once
#include <numeric>
#include <vector>
struct Dsu {
  std::vector<int> up;
  explicit Dsu(int n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  int find(int x) { return up[x] == x ? x : up[x] = find(up[x]); }
  void unite(int a, int b) { up[find(a)] = find(b); }
};
"""
TEMPLATE_H = """#ifndef TEMPLATE_H
#define TEMPLATE_H
#include <bits/stdc++.h>
using namespace std;
typedef long long ll;
#define ALL(c) (c).begin(), (c).end()
#endif
"""

SOLVE_DSU = """void solve(istream& in, ostream& out) {
    int n, m;
    in >> n >> m;
    Dsu d(n);
    while (m--) { int a, b; in >> a >> b; d.unite(a, b); }
    set<int> roots;
    for (int i = 0; i < n; ++i) roots.insert(d.find(i));
    out << roots.size() << '\\n';
}
"""


@dataclass
class Case:
    """A solution and what the cache may do with it. cached: whether a cold
    make must leave an entry (None: either is right, as when a macro the
    main file defines before a system include changes that header).
    single_error: a failing make's one error, which it prints exactly once."""

    name: str
    source: str
    problem: str = "p"
    succeeds: bool = True
    cached: bool = None
    setups: tuple = ("mingw", "system")
    single_error: str = None


CASES = [
    Case("optimize pragma, bits/stdc++.h, then a library header",
         '#pragma GCC optimize("O3")\n#include <bits/stdc++.h>\n#include "dsu.h"\n'
         "using namespace std;\n" + SOLVE_DSU, cached=True),
    Case("own template header first, bits/stdc++.h inside its include guard",
         '#include "template.h"\n#include "dsu.h"\n' + SOLVE_DSU.replace("set<int>", "set<ll>"),
         cached=True),
    # Does not compile (the headers' own `short int` breaks), with or without a cache.
    Case("#define int long long before bits/stdc++.h",
         "#define int long long\n#include <bits/stdc++.h>\nusing namespace std;\n"
         "void solve(istream& in, ostream& out) { int a = 1LL << 40; out << a << '\\n'; }\n",
         succeeds=False),
    # With NDEBUG the assert's argument is no use of `positive`, which goes.
    Case("#define NDEBUG before cassert",
         "#define NDEBUG\n#include <cassert>\n#include <iostream>\nusing namespace std;\n"
         "bool positive(int x) { return x > 0; }\n"
         "void solve(istream& in, ostream& out) {\n    int n = 0;\n    in >> n;\n"
         "    assert(positive(n));\n    out << n << '\\n';\n}\n"),
    # MinGW's <cmath> declares M_PI only under this macro.
    Case("#define _USE_MATH_DEFINES before cmath",
         "#define _USE_MATH_DEFINES\n#include <cmath>\n#include <iostream>\nusing namespace std;\n"
         "void solve(istream& in, ostream& out) { out << M_PI << '\\n'; }\n"),
    Case("a system include after code",
         "int x = 2;\n#include <vector>\n#include <iostream>\nusing namespace std;\n"
         "void solve(istream& in, ostream& out) { vector<int> v(x + 1); out << v.size() << '\\n'; }\n"),
    Case("a system header included with quotes",
         '#include "bits/stdc++.h"\nusing namespace std;\n'
         "void solve(istream& in, ostream& out) { string s; in >> s; out << s.size() << '\\n'; }\n"),
    Case("separate system headers",
         "#include <iostream>\n#include <vector>\n#include <algorithm>\nusing namespace std;\n"
         "void solve(istream& in, ostream& out) {\n    vector<int> v{3, 1, 2};\n"
         "    sort(v.begin(), v.end());\n    out << v[0] << '\\n';\n}\n",
         cached=True),
    # A real library, 64-bit only (__int128).
    Case("the AtCoder Library",
         (VELMO_SOURCE_DIR / "tests" / "fixtures" / "ac-library" / "three_features.cpp").read_text(),
         cached=True, setups=("system",)),
    Case("a Topcoder problem",
         "#include <algorithm>\n#include <string>\n#include <vector>\n\nusing namespace std;\n\n"
         "class Adder {\npublic:\n    /// velmo keep\n    int add(int a, int b) {\n"
         "        vector<int> both{a, b};\n        return *max_element(both.begin(), both.end()) + min(a, b);\n"
         "    }\n};\n\nint solve(int a, int b, int) {\n    Adder sol;\n    return sol.add(a, b);\n}\n",
         problem="tc", cached=True),
    Case("a compile error in the solution",
         '#include <iostream>\n#include "dsu.h"\nusing namespace std;\n'
         "void solve(istream& in, ostream& out) {\n    out << undeclared_name << '\\n';\n}\n",
         succeeds=False, single_error="error: use of undeclared identifier 'undeclared_name'"),
]


def new_workspace(root, headers):
    """A workspace made by init with the stream problem p and the Topcoder problem tc."""
    root.mkdir(parents=True)
    expect_status(velmo("init", *INIT_SWITCHES[headers], cwd=root), 0)
    expect_status(velmo("problem", "tc", "--type", TOPCODER_TYPE, cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    write_file(root / "cpplib" / "dsu.h", DSU_H)
    write_file(root / "cpplib" / "template.h", TEMPLATE_H)
    if headers == "system":
        shutil.copytree(VELMO_SOURCE_DIR / "tests" / "fixtures" / "ac-library" / "lib", root / "cpplib",
                        dirs_exist_ok=True)
    return root


@pytest.fixture(scope="module")
def workspaces(tmp_path_factory):
    """One workspace per header set-up for the whole file, made on first use
    (init is slow); each case writes its solution and checks its problem out."""
    made = {}

    def get(headers):
        if headers not in made:
            made[headers] = new_workspace(tmp_path_factory.mktemp(headers) / "ws", headers)
        return made[headers]

    return get


@dataclass
class Outcome:
    """Everything a make leaves that the user sees."""

    status: int
    stdout: str
    stderr: str
    files: dict

    def differences(self, other):
        found = [f"{what}: {mine!r} against {theirs!r}"
                 for what, mine, theirs in (("status", self.status, other.status),
                                            ("stdout", self.stdout, other.stdout),
                                            ("stderr", self.stderr, other.stderr))
                 if mine != theirs]
        for name, mine in self.files.items():
            theirs = other.files[name]
            if mine != theirs:
                found.append(f"{name}: " + first_difference(mine, theirs))
        return found

    def describe(self):
        return f"status {self.status}\n--- stdout ---\n{self.stdout}--- stderr ---\n{self.stderr}"


def first_difference(mine, theirs):
    if mine is None or theirs is None:
        return f"{'missing' if mine is None else 'present'} against {'missing' if theirs is None else 'present'}"
    lines, other_lines = mine.splitlines(), theirs.splitlines()
    at = next((i for i, (a, b) in enumerate(zip(lines, other_lines)) if a != b), min(len(lines), len(other_lines)))
    shown = [part[at] if at < len(part) else b"(end)" for part in (lines, other_lines)]
    return f"line {at + 1}: {shown[0]!r} against {shown[1]!r}"


def outputs(root, problem):
    folder = root / problem
    return [root / "submission.cpp", folder / "submission.cpp",
            folder / ".velmoproblem" / "concat.cpp", folder / ".velmoproblem" / "inlined.cpp"]


def make(root, problem="p"):
    """make from scratch: the submissions and work files of earlier runs
    removed first, so that every file afterwards is this run's."""
    for path in outputs(root, problem):
        path.unlink(missing_ok=True)
    run = velmo("make", cwd=root)
    files = {str(path.relative_to(root)): path.read_bytes() if path.exists() else None
             for path in outputs(root, problem)}
    return Outcome(run.status, run.stdout, product_stderr(run.stderr), files)


def made(root):
    """make, which must succeed."""
    outcome = make(root)
    assert outcome.status == 0, outcome.describe()
    return outcome


def entries(root):
    """The cache's entries: every name in its folder."""
    folder = root / CACHE
    return sorted(path.name for path in folder.iterdir()) if folder.is_dir() else []


def expect_entries(root, what):
    """The entries, of which there must be one at least (what says which is missing)."""
    found = entries(root)
    if not found:
        raise NoEntry(what)
    return found


def remove_cache(root):
    path = root / CACHE
    if path.is_dir():
        shutil.rmtree(path)
    else:
        path.unlink(missing_ok=True)


def unusable_cache(root):
    """A regular file where the cache's folder belongs: nothing can be read or stored."""
    remove_cache(root)
    write_file(root / CACHE, "not a folder\n")


def corrupt_entries(root, damage):
    """Replaces every entry by damage(bytes); gives the damaged bytes by name."""
    damaged = {}
    for name in entries(root):
        path = root / CACHE / name
        damaged[name] = damage(path.read_bytes())
        path.write_bytes(damaged[name])
    return damaged


def truncated(data):
    return data[:len(data) // 2]


def random_bytes(data):
    return random.Random(len(data)).randbytes(len(data))


def expect_same(reference, outcome, step):
    differences = reference.differences(outcome)
    assert not differences, (f"{step} run differs from the run without a cache:\n" + "\n".join(differences)
                             + f"\n=== without a cache: {reference.describe()}=== {step}: {outcome.describe()}")


def expect_rebuilt(root, damaged):
    """No damaged entry is left as it was, and an entry is back."""
    for name, data in damaged.items():
        path = root / CACHE / name
        assert not path.exists() or path.read_bytes() != data, f"the damaged entry {name} was kept"
    expect_entries(root, "no entry was stored again")


@pytest.mark.parametrize("headers, case", [
    pytest.param(headers, case, id=f"{headers}: {case.name}")
    for case in CASES for headers in case.setups])
def test_make_gives_the_same_result_whatever_the_cache_holds(workspaces, headers, case):
    root = workspaces(headers)
    write_file(root / case.problem / f"{case.problem}.cpp", case.source)
    expect_status(velmo("checkout", case.problem, cwd=root), 0)

    unusable_cache(root)
    reference = make(root, case.problem)
    if case.succeeds:
        assert (reference.status, reference.stdout, reference.stderr) == (0, "", ""), reference.describe()
        assert reference.files[f"{case.problem}/submission.cpp"] is not None
    else:
        assert (reference.status, reference.stdout) == (FAILURE, INLINER_FAILED), reference.describe()
        assert "error: " in reference.stderr, reference.describe()
    if case.single_error:
        assert reference.stderr.count("error: ") == 1, reference.stderr
        assert reference.stderr.count(case.single_error) == 1, reference.stderr
        assert reference.stderr.endswith("1 error generated.\n"), reference.stderr

    remove_cache(root)
    expect_same(reference, make(root, case.problem), "cold")
    stored = entries(root)
    if case.cached:
        expect_entries(root, "a cold make stored no entry")

    expect_same(reference, make(root, case.problem), "warm")
    assert entries(root) == stored, "a warm make changed the entries"

    for step, damage in (("truncated", truncated), ("random bytes", random_bytes)):
        damaged = corrupt_entries(root, damage)
        expect_same(reference, make(root, case.problem), f"{step} entries")
        if case.cached:  # an entry that a run never reads may stay as it is
            expect_rebuilt(root, damaged)

    remove_cache(root)
    expect_same(reference, make(root, case.problem), "deleted cache")


# ---- entries follow the headers they were built from ----

# The header's macro picks the function the solution calls, so the one it
# does not call goes. (A condition on the macro would stay whole: a macro of
# a system header is the judge's to decide.)
PROBE_SOLUTION = """#include <velmo_probe.h>
#include <iostream>
using namespace std;
int flavourA() { return 10; }
int flavourB() { return 20; }
void solve(istream& in, ostream& out) { out << VELMO_PROBE_PICK() + probe_value() << '\\n'; }
"""


def probe_header(flavour):
    picked = "flavourA" if flavour == 1 else "flavourB"
    return (f"#ifndef VELMO_PROBE_H\n#define VELMO_PROBE_H\n#define VELMO_PROBE_PICK {picked}\n"
            "inline int probe_value() { return 1; }\n#endif\n")


def own_system_folders(root):
    """The folders inside the workspace that make searches as system headers, in search order."""
    items = [item.strip() for item in velmo("getopt", "cpp", "clang_options", cwd=root).stdout.split(",")]
    folders = [Path(after) for before, after in zip(items, items[1:]) if before == "-isystem"]
    return [folder for folder in folders if folder.is_relative_to(root)]


def edit_same_size(path, text):
    """Rewrites the file with text of the same size and a later modification time."""
    before = path.stat()
    assert len(text.encode()) == before.st_size
    path.write_text(text)
    later = before.st_mtime_ns + 1_000_000_000
    os.utime(path, ns=(later, later))


def expect_made_without_cache_too(root):
    """make succeeds and gives what it gives with the cache unusable; the submission's text."""
    cached = made(root)
    unusable_cache(root)
    expect_same(make(root), cached, "cached")
    remove_cache(root)
    # Built again so that the next step starts with an entry.
    made(root)
    return cached.files["p/submission.cpp"].decode()


@pytest.mark.parametrize("headers", ["mingw", "system"])
def test_an_edited_system_header_is_seen(scratch, headers):
    root = new_workspace(scratch / "ws", headers)
    header = own_system_folders(root)[-1] / "velmo_probe.h"
    write_file(header, probe_header(1))
    write_file(root / "p" / "p.cpp", PROBE_SOLUTION)
    assert "return 10;" in expect_made_without_cache_too(root)
    expect_entries(root, "no entry was stored")

    edit_same_size(header, probe_header(2))
    text = expect_made_without_cache_too(root)
    assert "return 20;" in text and "return 10;" not in text

    header.unlink()
    gone = make(root)
    unusable_cache(root)
    expect_same(make(root), gone, "cached")
    assert gone.status == FAILURE and "'velmo_probe.h' file not found" in gone.stderr, gone.describe()


def test_a_header_that_appears_earlier_in_the_search_path_is_seen(scratch):
    root = new_workspace(scratch / "ws", "mingw")
    first, *_, last = own_system_folders(root)
    write_file(last / "velmo_probe.h", probe_header(1))
    write_file(root / "p" / "p.cpp", PROBE_SOLUTION)
    assert "return 10;" in expect_made_without_cache_too(root)
    expect_entries(root, "no entry was stored")

    write_file(first / "velmo_probe.h", probe_header(2))
    text = expect_made_without_cache_too(root)
    assert "return 20;" in text and "return 10;" not in text


# ---- bounded, and only make's ----

def single_header_solution(header):
    return (f"#include <{header}>\n#include <iostream>\nusing namespace std;\n"
            "void solve(istream& in, ostream& out) { out << 1 << '\\n'; }\n")


def velmo_folder_but_cache(root):
    """Everything in .velmo/ but the cache and the lock file, with its bytes
    (make rewrites velmoExe.txt each time, so times would differ)."""
    kept = {}
    for path in sorted((root / ".velmo").rglob("*")):
        relative = path.relative_to(root / ".velmo")
        if relative.parts[0] not in (CACHE.name, "lock"):
            kept[str(relative)] = None if path.is_dir() else path.read_bytes()
    return kept


def test_at_most_four_entries_stay_and_the_least_recently_used_goes_first(scratch):
    root = new_workspace(scratch / "ws", "mingw")
    before = velmo_folder_but_cache(root)

    def make_with(header):
        write_file(root / "p" / "p.cpp", single_header_solution(header))
        known = set(entries(root))
        made(root)
        return set(entries(root)) - known

    # Four sets of headers fill the cache; the first is used again, so the
    # second is the least recently used when a fifth comes.
    added = [make_with(header) for header in ["vector", "map", "set", "queue"]]
    if not all(added):
        raise NoEntry(f"a make stored no entry: {added}")
    make_with("vector")
    make_with("bitset")

    left = set(entries(root))
    assert len(left) <= 4, left
    assert added[0] <= left, f"the entry used last but one was removed: {added[0]} not in {left}"
    assert not added[1] & left, f"the least recently used entry stayed: {added[1]} in {left}"
    assert velmo_folder_but_cache(root) == before, "make changed .velmo/ beyond its cache"


def test_an_entry_is_not_stored_while_the_workspace_lock_is_held(scratch):
    root = new_workspace(scratch / "ws", "mingw")
    write_file(root / "p" / "p.cpp", single_header_solution("vector"))
    unusable_cache(root)
    reference = make(root)
    remove_cache(root)

    with open(root / ".velmo" / "lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        # make must not wait for the lock (the time-out stops a run that does).
        expect_same(reference, make(root), "locked")
        assert entries(root) == [], "an entry was stored under a lock held elsewhere"

    expect_same(reference, make(root), "unlocked")
    expect_entries(root, "no entry was stored once the lock was free")


def cache_listing(root):
    """The entries with their bytes and modification times."""
    folder = root / CACHE
    return {name: ((folder / name).read_bytes(), (folder / name).stat().st_mtime_ns) for name in entries(root)}


# Commands other than make, in an order that works in one workspace.
OTHER_COMMANDS = [
    ["problem", "q"],
    ["checkout", "p"],
    ["getopt", "cpp", "clang_options"],
    ["update_tests"],
    ["init"],  # refused: the workspace exists
    ["archive", "q"],
]


def test_other_commands_neither_read_nor_change_the_cache(scratch):
    root = new_workspace(scratch / "ws", "mingw")
    write_file(root / "p" / "p.cpp", single_header_solution("vector"))
    made(root)
    expect_entries(root, "no entry was stored")
    traced = strace_problem() is None
    if traced:
        # make itself shows in the trace where it reads the cache, so the
        # silence of the other commands below means something.
        calls, run = traced_calls("%file", "make", cwd=root)
        assert run.status == 0, run.describe()
        if not any(CACHE.name in call for call in calls):
            raise NoEntry("make does not show the cache in the trace")
    # Taken after the last make: a use marks an entry as recently used.
    listing = cache_listing(root)

    for command in OTHER_COMMANDS:
        if traced:
            calls, run = traced_calls("%file", *command, cwd=root)
            touched = [call for call in calls if CACHE.name in call]
            assert not touched, f"velmo {' '.join(command)} looked at the cache: {touched}"
        else:
            run = velmo(*command, cwd=root)
        assert run.status in (0, FAILURE), run.describe()
        assert cache_listing(root) == listing, f"velmo {' '.join(command)} changed the cache"
