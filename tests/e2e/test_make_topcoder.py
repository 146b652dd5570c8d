"""make for a Topcoder problem through the real binary: the judge compiles
the submission with a harness of its own that constructs the class and calls
the marked method, so the submission's class must construct as the
original's does, although nothing in velmo's parse but the bridge (which
goes) constructs it.

Both header set-ups: plain init (the MinGW header tree unpacked into the
workspace) and init --cpp-use-system-headers."""

import subprocess

import pytest

from velmo_e2e import expect_status, expect_stdout, velmo, write_file

INIT_SWITCHES = {"mingw": [], "system": ["--cpp-use-system-headers"]}

SCAFFOLD_CLASS = """class Ctor {
public:
    /// velmo keep
    int get(int i) {
        int result = 0;
        return result;
    }
};
"""

# The class fills its table in its constructor; a helper it calls there and
# a member initialiser are used by nothing else.
SOLUTION_CLASS = """int square(int k) { return k * k; }
int startingBase() { return 100; }

class Ctor {
public:
    int table[10];
    int base;
    Ctor() : base(startingBase()) { for (int k = 0; k < 10; ++k) table[k] = square(k); }
    /// velmo keep
    int get(int i) {
        return base + table[i];
    }
};
"""

# What a judge compiles: the solution, then its own call.
JUDGE_HARNESS = """#include "{source}"
#include <cstdio>
int main() {{
    Ctor c;
    std::printf("%d\\n", c.get(3));
}}
"""


def judge_output(source, directory):
    """What the judge's harness prints over the solution, built as a judge does."""
    harness = directory / f"judge_{source.stem}.cpp"
    write_file(harness, JUDGE_HARNESS.format(source=source))
    exe = directory / f"judge_{source.stem}"
    build = subprocess.run(["g++", "-std=c++17", "-DONLINE_JUDGE", "-o", str(exe), str(harness)],
                           capture_output=True, text=True)
    assert build.returncode == 0, build.stderr
    return subprocess.run([str(exe)], capture_output=True, text=True, check=True).stdout


@pytest.mark.parametrize("headers", ["mingw", "system"])
def test_the_judge_constructs_the_class_as_the_original_does(scratch, headers):
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", *INIT_SWITCHES[headers], cwd=root), 0)
    expect_status(velmo("problem", "tc", "--type", "topcoder,Ctor,get:int,i:int", cwd=root), 0)
    source = root / "tc" / "tc.cpp"
    text = source.read_text()
    assert SCAFFOLD_CLASS in text, text
    write_file(source, text.replace(SCAFFOLD_CLASS, SOLUTION_CLASS))

    run = velmo("make", cwd=root)

    expect_status(run, 0)
    expect_stdout(run, "")
    submission = (root / "tc" / "submission.cpp").read_text()
    assert "int solve(" not in submission, "the bridge is velmo's own and goes"
    assert "Ctor() : base(startingBase())" in submission, submission
    assert judge_output(source, scratch) == "109\n"
    assert judge_output(root / "tc" / "submission.cpp", scratch) == "109\n"
