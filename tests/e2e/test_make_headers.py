"""make for the cpp language where headers are read otherwise than once at
their first inclusion: in a branch that velmo's own parse skips, first in a
kept block and then unconditionally, twice without a guard, or saved with a
byte-order mark; and where the text holds what only looks like lines to
edit. In both workspace set-ups (the MinGW tree and the system headers), the
submission compiles alone as a judge compiles it and prints what the
original prints."""

import shutil
import subprocess

import pytest

from velmo_e2e import expect_status, expect_stdout, product_stderr, velmo

# The judge's compiler: 64-bit Linux g++ on C++17, ONLINE_JUDGE defined.
GXX = ["g++", "-std=c++17", "-DONLINE_JUDGE"]
BOM = "\ufeff"

SOLVE_HEAD = "#include <iostream>\n"

# headers below cpplib/, solution, standard input, what the original prints
CASES = [
    pytest.param(
        {"cc/modern.h": "#pragma once\ninline int modern() { return 17; }\n",
         "cc/legacy.h": "#ifndef CC_LEGACY_H\n#define CC_LEGACY_H\ninline int legacy() { return 14; }\n#endif\n"},
        SOLVE_HEAD + "#if __cplusplus >= 201703L\n#include \"cc/modern.h\"\n#define PICK modern\n#else\n"
        "#include \"cc/legacy.h\"\n#define PICK legacy\n#endif\n#include \"cc/modern.h\"\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << PICK() + x + modern() << \"\\n\"; }\n",
        "100\n", "134\n", id="header in a branch this build skips"),
    # Under velmo's own dialect the header stops with an error: the judge's
    # to give under that setting, not make's.
    pytest.param(
        {"cc/modern.h": "#pragma once\n#if __cplusplus < 201703L\n#error needs C++17\n#endif\n"
                        "inline int modern() { return 17; }\n"},
        SOLVE_HEAD + "#if __cplusplus >= 201703L\n#include \"cc/modern.h\"\n#define PICK modern()\n#else\n"
        "#define PICK 14\n#endif\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << PICK + x << \"\\n\"; }\n",
        "100\n", "117\n", id="C++17-only header in a branch this build skips"),
    pytest.param(
        {"cc/b.h": "#ifndef CC_B_H\n#define CC_B_H\ninline int fromB() { return 7; }\n#endif\n"},
        SOLVE_HEAD + "#ifdef _WIN32\n#include \"cc/b.h\"\n#endif\n#include \"cc/b.h\"\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << fromB() * x << \"\\n\"; }\n",
        "6\n", "42\n", id="guarded header first in a kept block"),
    pytest.param(
        {"xm/fields.h": "FIELD(alpha)\nFIELD(beta)\n"},
        SOLVE_HEAD + "struct Record {\n#define FIELD(name) int name;\n#include \"xm/fields.h\"\n#undef FIELD\n};\n"
        "void solve(std::istream& in, std::ostream& out) {\n  Record r{};\n  in >> r.alpha >> r.beta;\n"
        "#define FIELD(name) out << #name << '=' << r.name << ' ';\n#include \"xm/fields.h\"\n#undef FIELD\n"
        "  out << \"\\n\";\n}\n",
        "1 2\n", "alpha=1 beta=2 \n", id="X-macro header without a guard"),
    pytest.param(
        {"bom.h": BOM + "#pragma once\ninline int square(int x) { return x * x; }\n"},
        BOM + SOLVE_HEAD + "#include \"bom.h\"\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << square(x) << \"\\n\"; }\n",
        "12\n", "144\n", id="byte-order marks"),
]


def compile_and_run(sources, executable, stdin, include=None):
    command = [*GXX, "-o", str(executable), *map(str, sources)]
    if include:
        command += ["-I", str(include)]
    compiled = subprocess.run(command, capture_output=True, text=True)
    assert compiled.returncode == 0, f"{' '.join(command)}\n{compiled.stderr}"
    run = subprocess.run([str(executable)], input=stdin, capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, f"{executable} exited with {run.returncode}\n{run.stderr}"
    return run.stdout


@pytest.mark.parametrize("init_options", [[], ["--cpp-use-system-headers"]], ids=["MinGW tree", "system headers"])
@pytest.mark.parametrize("headers, solution, stdin, printed", CASES)
def test_make_keeps_every_reading_of_a_header(scratch, init_options, headers, solution, stdin, printed):
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", *init_options, cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    for name, text in headers.items():
        (root / "cpplib" / name).parent.mkdir(parents=True, exist_ok=True)
        (root / "cpplib" / name).write_text(text, encoding="utf-8")
    (root / "p" / "p.cpp").write_text(solution, encoding="utf-8")
    main = root / "p" / "main.cpp"
    if solution.startswith(BOM):
        main.write_text(BOM + main.read_text(encoding="utf-8"), encoding="utf-8")

    run = velmo("make", cwd=root)

    expect_status(run, 0)
    expect_stdout(run, "")
    assert product_stderr(run.stderr) == "", run.stderr
    original = compile_and_run([root / "p" / "p.cpp", main], root / "original", stdin, include=root / "cpplib")
    assert original == printed
    alone = root / "alone"
    alone.mkdir()
    shutil.copyfile(root / "submission.cpp", alone / "submission.cpp")
    assert BOM not in (alone / "submission.cpp").read_text(encoding="utf-8")
    assert compile_and_run([alone / "submission.cpp"], alone / "submission", stdin) == original


# The judges a submission may meet: 64-bit Linux g++ at each standard, and
# 32-bit MinGW g++, which must build it wherever it builds the original.
JUDGE_STANDARDS = ["c++14", "c++17", "c++20"]
MINGW = "i686-w64-mingw32-g++"

# files below cpplib/ (headers and library sources), solution, standard
# input, what the original prints (the same at every standard)
JUDGE_CASES = [
    pytest.param(
        {"tri.h": "inline int tri(int x) { return x * (x + 1) / 2; }\nint useTri(int x);\n",
         "tri.cpp": "#include \"tri.h\"\nint useTri(int x) { return tri(x) + 1; }\n"},
        SOLVE_HEAD + "#include \"tri.h\"\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << tri(x) << ' ' << useTri(x) << \"\\n\"; }\n",
        "4\n", "10 11\n", id="header without a guard shared with a library source"),
    pytest.param(
        {"im/v17.h": "#pragma once\ninline int impl() { return 17; }\n",
         "im/v14.h": "#pragma once\ninline int impl() { return 14; }\n"},
        SOLVE_HEAD + "#if __cplusplus >= 201703L\n#define IMPL \"im/v17.h\"\n#include IMPL\n#else\n"
        "#define IMPL \"im/v14.h\"\n#include IMPL\n#endif\n"
        "void solve(std::istream& in, std::ostream& out) { int x; in >> x; out << (impl() >= 14) + x << \"\\n\"; }\n",
        "1\n", "2\n", id="include of a macro in a branch this build skips"),
    pytest.param(
        {"art.h": "#pragma once\ninline const char* art() { return R\"(\n#pragma once\n\n\n\n\n|)\"; }\n"},
        SOLVE_HEAD + "#include \"art.h\"\n"
        "void solve(std::istream& in, std::ostream& out) { out << art() << R\"(\n\n\n\n)\" << \"\\n\"; }\n",
        "", "\n#pragma once\n\n\n\n\n|\n\n\n\n\n", id="lines of raw strings"),
]


def build_for_judges(sources, directory, name, stdin, include=None):
    """What the sources print when g++ builds them at each standard, and
    whether MinGW g++ builds them (None when it is not installed)."""
    printed = {}
    for standard in JUDGE_STANDARDS:
        command = ["g++", f"-std={standard}", "-DONLINE_JUDGE", "-o", str(directory / f"{name}-{standard}"),
                   *map(str, sources)]
        if include:
            command += ["-I", str(include)]
        compiled = subprocess.run(command, capture_output=True, text=True)
        assert compiled.returncode == 0, f"{' '.join(command)}\n{compiled.stderr}"
        run = subprocess.run([str(directory / f"{name}-{standard}")], input=stdin, capture_output=True,
                             text=True, timeout=60)
        printed[standard] = (run.returncode, run.stdout)
    windows = None
    if shutil.which(MINGW):
        command = [MINGW, "-std=c++17", "-o", str(directory / f"{name}.exe"), *map(str, sources)]
        if include:
            command += ["-I", str(include)]
        windows = subprocess.run(command, capture_output=True, text=True)
    return printed, windows


@pytest.mark.parametrize("init_options", [[], ["--cpp-use-system-headers"]], ids=["MinGW tree", "system headers"])
@pytest.mark.parametrize("files, solution, stdin, printed", JUDGE_CASES)
def test_make_serves_every_judge(scratch, init_options, files, solution, stdin, printed):
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", *init_options, cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    for name, text in files.items():
        (root / "cpplib" / name).parent.mkdir(parents=True, exist_ok=True)
        (root / "cpplib" / name).write_text(text, encoding="utf-8")
    (root / "p" / "p.cpp").write_text(solution, encoding="utf-8")

    run = velmo("make", cwd=root)

    expect_status(run, 0)
    expect_stdout(run, "")
    assert product_stderr(run.stderr) == "", run.stderr
    sources = [root / "p" / "p.cpp", root / "p" / "main.cpp", *sorted((root / "cpplib").rglob("*.cpp"))]
    original, original_windows = build_for_judges(sources, root, "original", stdin, include=root / "cpplib")
    assert original == {standard: (0, printed) for standard in JUDGE_STANDARDS}
    alone = root / "alone"
    alone.mkdir()
    shutil.copyfile(root / "submission.cpp", alone / "submission.cpp")
    submission, windows = build_for_judges([alone / "submission.cpp"], alone, "submission", stdin)
    assert submission == original
    if original_windows is not None and original_windows.returncode == 0:
        assert windows.returncode == 0, windows.stderr
