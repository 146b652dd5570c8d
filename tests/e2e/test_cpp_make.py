"""make for the cpp language through the real binary, in workspaces made by
init and problems made by `problem`: the submission builder inlines the
user's library headers into one file, written in the problem folder and
copied to the workspace root, and a failure keeps the old copies.

Two header set-ups: plain init (the 32-bit MinGW header tree unpacked into
the workspace) and init --cpp-use-system-headers (the x86_64-linux target
over g++'s own headers)."""

import filecmp
import subprocess

import pytest

from velmo_e2e import FAILURE, expect_status, expect_stdout, velmo, write_file

INIT_SWITCHES = {"mingw": [], "system": ["--cpp-use-system-headers"]}


def new_workspace(directory, headers):
    """A workspace made by init with the stream problem p made by `problem` and active."""
    root = directory / "ws"
    root.mkdir()
    expect_status(velmo("init", *INIT_SWITCHES[headers], cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    return root


@pytest.fixture
def mingw_workspace(scratch):
    return new_workspace(scratch, "mingw")


@pytest.fixture
def system_workspace(scratch):
    return new_workspace(scratch, "system")


def solution(body, includes='#include "example.h"\n'):
    """A solution in the scaffold's shape whose solve body is given."""
    return ("#include <bits/stdc++.h>\n" + includes + "using namespace std;\n\n"
            "class Solution {\npublic:\n    void solve(std::istream& in, std::ostream& out) {\n"
            + body + "    }\n};\n\n"
            "void solve(std::istream& in, std::ostream& out) {\n"
            "    Solution solution;\n    solution.solve(in, out);\n}\n")


def compile_and_run(sources, directory, stdin, include=None):
    """Builds the sources with g++ and gives what the program prints."""
    exe = directory / "a.out"
    command = ["g++", "-std=c++17", "-o", str(exe), *map(str, sources)]
    if include:
        command += ["-I", str(include)]
    build = subprocess.run(command, capture_output=True, text=True)
    assert build.returncode == 0, build.stderr
    return subprocess.run([str(exe)], input=stdin, capture_output=True, text=True,
                          check=True).stdout


def expect_made(root, stdin, expected, cwd=None):
    """make succeeds; both copies are identical, self-contained and behave like the original."""
    problem = root / "p"
    run = velmo("make", cwd=cwd or root)
    expect_status(run, 0)
    expect_stdout(run, "")
    submission = problem / "submission.cpp"
    assert filecmp.cmp(submission, root / "submission.cpp", shallow=False)
    text = submission.read_text()
    assert '#include "' not in text, "user headers must be inlined"
    sources = [problem / "p.cpp", problem / "main.cpp", *sorted((root / "cpplib").rglob("*.cpp"))]
    original = compile_and_run(sources, root, stdin, include=root / "cpplib")
    # The submission must build on its own: no include path into the library.
    assert compile_and_run([submission], problem, stdin) == original == expected
    return text


@pytest.mark.parametrize("headers", ["mingw", "system"])
def test_make_inlines_library_headers_into_both_copies(scratch, headers):
    root = new_workspace(scratch, headers)
    write_file(root / "cpplib" / "graph" / "dsu.h",
               "#ifndef DSU_H\n#define DSU_H\n#include <vector>\n#include \"../example.h\"\n"
               "struct Dsu {\n  std::vector<int> up;\n  explicit Dsu(int n);\n"
               "  int find(int x) { return up[x] == x ? x : up[x] = find(up[x]); }\n"
               "  int groups() const;\n};\n#endif\n")
    # A library source: its definitions reach the submission only as library code.
    write_file(root / "cpplib" / "graph" / "dsu.cpp",
               "#include \"graph/dsu.h\"\n#include <numeric>\n"
               "Dsu::Dsu(int n) : up(n) { std::iota(up.begin(), up.end(), 0); }\n"
               "int Dsu::groups() const {\n  int count = 0;\n"
               "  for (int i = 0; i < SZ(up); ++i) count += up[i] == i;\n  return count;\n}\n")
    write_file(root / "p" / "p.cpp", solution(
        "        int n, m;\n        in >> n >> m;\n        Dsu dsu(n);\n"
        "        while (m--) { int a, b; in >> a >> b; dsu.up[dsu.find(a)] = dsu.find(b); }\n"
        "        out << dsu.groups() << ' ' << SZ(dsu.up) << '\\n';\n",
        includes='#include "example.h"\n#include "graph/dsu.h"\n'))
    write_file(root / "submission.cpp", "an older submission\n" * 100)

    text = expect_made(root, "5 2\n0 1\n3 4\n", "3 5\n")

    assert text.count("struct Dsu {") == 1
    assert "Dsu::Dsu(int n)" in text
    assert (root / "p" / ".velmoproblem" / "concat.cpp").is_file()
    assert (root / "p" / ".velmoproblem" / "inlined.cpp").is_file()


def test_make_takes_every_path_from_the_root(mingw_workspace):
    root = mingw_workspace
    write_file(root / "p" / "p.cpp", solution("        out << SZ(std::string(\"abc\")) << '\\n';\n"))
    # The same names beside the working directory must not be picked up.
    elsewhere = root / "p" / "sub"
    write_file(elsewhere / "cpplib" / "broken.cpp", "this is not C++\n")
    write_file(elsewhere / "p" / "p.cpp", "this is not C++ either\n")

    expect_made(root, "", "3\n", cwd=elsewhere)


def test_make_parses_64_bit_only_code_over_the_system_headers(system_workspace):
    root = system_workspace
    write_file(root / "cpplib" / "mulmod.h",
               "#pragma once\n#include <cstdint>\n"
               "inline std::uint64_t mulmod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {\n"
               "  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % m);\n}\n")
    write_file(root / "p" / "p.cpp", solution(
        "        std::uint64_t a, b, m;\n        in >> a >> b >> m;\n"
        "        out << mulmod(a, b, m) << '\\n';\n",
        includes='#include "mulmod.h"\n#include "mulmod.h"\n'))

    text = expect_made(root, "18446744073709551557 18446744073709551533 1000000007\n",
                       f"{18446744073709551557 * 18446744073709551533 % 1000000007}\n")
    assert text.count("inline std::uint64_t mulmod") == 1


@pytest.mark.parametrize("headers", ["mingw", "system"])
def test_what_only_a_branch_the_parse_skips_uses_stays(scratch, headers):
    # The MinGW set-up parses C++14 and skips the branch a C++17 judge takes.
    root = new_workspace(scratch, headers)
    write_file(root / "p" / "p.cpp",
               "#include <iostream>\n#define LIMIT 10\nint helper() { return 7; }\n"
               "#if __cplusplus >= 201703L\nconst int lim = LIMIT + helper();\n"
               "#else\nconst int lim = 3;\n#endif\n"
               "void solve(std::istream& in, std::ostream& out) { out << lim << \"\\n\"; }\n")

    text = expect_made(root, "", "17\n")
    assert "#define LIMIT 10\nint helper() { return 7; }\n" in text


def test_syntax_error_fails_and_keeps_the_previous_submissions(mingw_workspace):
    root = mingw_workspace
    write_file(root / "p" / "p.cpp", solution("        out << 1 << '\\n';\n"))
    expect_made(root, "", "1\n")
    previous = (root / "submission.cpp").read_bytes()

    write_file(root / "p" / "p.cpp", solution("        out << 2 << '\\n'\n"))
    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    expect_stdout(run, "C++ inliner failed with error code 1\n")
    assert "error" in run.stderr, "clang's diagnostics reach the user"
    assert (root / "submission.cpp").read_bytes() == previous
    assert (root / "p" / "submission.cpp").read_bytes() == previous


def test_missing_clang_options_stops_before_the_builder(mingw_workspace):
    root = mingw_workspace
    (root / "velmo.ini").write_text("[core]\nlanguage = cpp\n\n[cpp]\nkeep_macros = ONLINE_JUDGE\n\n")
    write_file(root / "p" / "p.cpp", solution("        out << 1 << '\\n';\n"))

    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    assert "clang_options" in run.stdout, run.describe()
    assert not (root / "p" / "submission.cpp").exists()
    assert not (root / "p" / ".velmoproblem" / "concat.cpp").exists()


# Headers a solution takes from the compiler rather than from the standard
# library proper; each must parse in both set-ups and the submission build with g++.
COMPILER_HEADERS = ["immintrin.h", "x86intrin.h", "bits/extc++.h", "ext/random",
                    "bits/stdc++.h", "ext/pb_ds/assoc_container.hpp"]


@pytest.mark.parametrize("header", COMPILER_HEADERS)
@pytest.mark.parametrize("headers", ["mingw", "system"])
def test_make_parses_intrinsics_and_extension_headers(scratch, headers, header):
    root = new_workspace(scratch, headers)
    write_file(root / "p" / "p.cpp", solution("        out << SZ(std::string(\"ab\")) << '\\n';\n",
                                              includes=f'#include <{header}>\n#include "example.h"\n'))

    text = expect_made(root, "", "2\n")
    assert f"#include <{header}>" in text


def with_error_line(text, after, error="        int broken = undeclared_name;\n"):
    """The text with the error line put right after the first line holding `after`,
    and the error's line number."""
    lines = text.splitlines(keepends=True)
    at = next(i for i, line in enumerate(lines) if after in line) + 1
    return "".join(lines[:at] + [error] + lines[at:]), at + 1


@pytest.mark.parametrize("where", ["library header", "library source", "solution", "main.cpp"])
def test_a_compile_error_names_the_users_own_file_and_line(mingw_workspace, where):
    root = mingw_workspace
    write_file(root / "cpplib" / "grid.h", "#pragma once\ninline int cells(int n) {\n  return n * n;\n}\n")
    write_file(root / "cpplib" / "grid.cpp", '#include "grid.h"\nint twice(int n) {\n  return 2 * n;\n}\n')
    write_file(root / "p" / "p.cpp", solution("        out << cells(3) << '\\n';\n",
                                              includes='#include "grid.h"\n'))
    expect_made(root, "", "9\n")
    files = {"library header": (root / "cpplib" / "grid.h", "inline int cells"),
             "library source": (root / "cpplib" / "grid.cpp", "int twice"),
             "solution": (root / "p" / "p.cpp", "void solve(std::istream& in, std::ostream& out) {"),
             "main.cpp": (root / "p" / "main.cpp", "int main() {")}
    path, after = files[where]
    broken, line = with_error_line(path.read_text(), after)
    path.write_text(broken)

    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    expect_stdout(run, "C++ inliner failed with error code 1\n")
    # clang's own form: the file and line, the message, the line itself and a caret.
    assert (f"{path}:{line}:22: error: use of undeclared identifier 'undeclared_name'\n"
            "        int broken = undeclared_name;\n"
            "                     ^\n") in run.stderr, run.stderr
    assert ".velmoproblem" not in run.stderr
    assert "Error while processing" not in run.stderr


def test_make_inlines_headers_beside_the_solution(mingw_workspace):
    root = mingw_workspace
    # Quoted names start from the including file's folder, as g++ finds them.
    write_file(root / "p" / "helpers" / "area.h",
               '#pragma once\n#include "side.h"\ninline int area() { return side() * side(); }\n')
    write_file(root / "p" / "helpers" / "side.h", "#pragma once\ninline int side() { return 4; }\n")
    write_file(root / "p" / "p.cpp", solution("        out << area() << ' ' << SZ(std::string(\"x\")) << '\\n';\n",
                                              includes='#include "helpers/area.h"\n#include "example.h"\n'))

    text = expect_made(root, "", "16 1\n")
    assert text.count("inline int side()") == 1


def test_a_library_source_with_main_is_named(mingw_workspace):
    root = mingw_workspace
    write_file(root / "cpplib" / "tests" / "dsu_test.cpp", "#include <cassert>\n\nint main() {\n  assert(true);\n}\n")
    write_file(root / "p" / "p.cpp", solution("        out << 1 << '\\n';\n"))

    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    expect_stdout(run, "C++ inliner failed with error code 1\n"
                  "The library source cpplib/tests/dsu_test.cpp defines main: every .cpp file under "
                  "cpplib/ goes into every submission\n")
    assert f"{root}/cpplib/tests/dsu_test.cpp:3:5: error: redefinition of 'main'" in run.stderr, run.stderr


def test_an_unknown_clang_option_fails_make(mingw_workspace):
    root = mingw_workspace
    ini = root / "velmo.ini"
    ini.write_text(ini.read_text().replace("-DONLINE_JUDGE", "-DONLINE_JUDGE,\n  -fno-such-option"))
    write_file(root / "p" / "p.cpp", solution("        out << 1 << '\\n';\n"))

    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    expect_stdout(run, "C++ inliner failed with error code 1\n")
    assert run.stderr.count("-fno-such-option") == 1, run.stderr
    assert not (root / "p" / "submission.cpp").exists()


def test_narrowing_that_clang_refuses_is_allowed_through_clang_options(mingw_workspace):
    root = mingw_workspace
    write_file(root / "p" / "p.cpp", solution(
        "        long long n;\n        in >> n;\n        int v[] = {n};\n        out << v[0] << '\\n';\n"))

    run = velmo("make", cwd=root)

    expect_status(run, FAILURE)
    assert "cannot be narrowed" in run.stderr, run.stderr
    assert not (root / "p" / "submission.cpp").exists()

    # The way out that the README gives.
    ini = root / "velmo.ini"
    ini.write_text(ini.read_text().replace("-DONLINE_JUDGE", "-DONLINE_JUDGE,\n  -Wno-c++11-narrowing"))
    expect_made(root, "7\n", "7\n")
