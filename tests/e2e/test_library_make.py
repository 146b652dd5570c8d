"""make for the cpp language on solutions over two large libraries, in a
workspace made by init --cpp-use-system-headers: tests/fixtures/cplib/lib (a
library of the user's own: guarded headers that include each other,
templates, operators, static members, macros, #ifdef LOCAL helpers and
__int128) and tests/fixtures/ac-library/lib (a real, widely used library,
CC0: see its LICENSE). The submission compiles alone with g++, prints what
the original prints on every sample, and, once the builder removes unused
code, is a small part of the headers it replaces."""

import filecmp
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from velmo_e2e import VELMO_SOURCE_DIR, expect_status, expect_stdout, product_stderr, velmo

FIXTURES = VELMO_SOURCE_DIR / "tests" / "fixtures"
# The judge's compiler as the tests run it: g++ with its default dialect.
GXX = ["g++", "-O2", "-DONLINE_JUDGE"]

# library, solution, dialect (None: the compilers' default), largest share of
# the included headers' size its submission may have (None: not measured)
CASES = [
    # The all-in-one header and three of its parts.
    pytest.param("cplib", "three_features", None, 1 / 5, id="cplib: all-in-one header, three features"),
    # Twelve headers, something of each.
    pytest.param("cplib", "dozen", None, 3 / 4, id="cplib: a dozen headers"),
    pytest.param("ac-library", "three_features", None, 0.17, id="ac-library: all-in-one header, three features"),
    # The overloads that another judge could pick stay with the one called (the
    # other convolution and suffix_array templates), and so do the constructors
    # of the classes used.
    pytest.param("ac-library", "dozen", None, 0.82, id="ac-library: a dozen headers"),
    # Lambdas as template arguments of the segment trees.
    pytest.param("ac-library", "lambda_segtree", "c++20", None, id="ac-library: lambdas as template arguments"),
    # `int` redefined as a macro after the library's headers.
    pytest.param("ac-library", "define_int", None, None, id="ac-library: #define int long long"),
]


@pytest.fixture
def workspace(scratch):
    """A system-headers workspace with a new stream problem p; each test copies its library into cpplib/."""
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", "--cpp-use-system-headers", cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    return root


def use_dialect(root, dialect):
    """Adds -std=DIALECT to the workspace's clang options."""
    settings = root / "velmo.ini"
    text = settings.read_text()
    assert "      -DONLINE_JUDGE\n" in text, text
    settings.write_text(text.replace("      -DONLINE_JUDGE\n", f"      -DONLINE_JUDGE,\n      -std={dialect}\n"))


def run_program(executable, stdin):
    run = subprocess.run([str(executable)], input=stdin, capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, f"{executable} exited with {run.returncode}\n{run.stderr}"
    return run.stdout


def build(sources, executable, options, include=None):
    command = [*GXX, *options, "-o", str(executable), *map(str, sources)]
    if include:
        command += ["-I", str(include)]
    compiled = subprocess.run(command, capture_output=True, text=True)
    assert compiled.returncode == 0, f"{' '.join(command)}\n{compiled.stderr}"


def included_headers(root):
    """The library headers that p.cpp reaches, as g++ lists them."""
    listing = subprocess.run([*GXX, "-MM", "-MT", "x", "-I", str(root / "cpplib"), str(root / "p" / "p.cpp")],
                             capture_output=True, text=True, check=True).stdout
    names = re.split(r"\s+", listing.replace("\\\n", " ").split(":", 1)[1])
    cpplib = (root / "cpplib").resolve()
    headers = {Path(name).resolve() for name in names if name}
    return sorted(h for h in headers if h.is_relative_to(cpplib))


@pytest.mark.parametrize("library, name, dialect, size_share", CASES)
def test_make_replaces_library_headers_by_what_the_solution_uses(workspace, library, name, dialect, size_share,
                                                                  capsys):
    root = workspace
    fixtures = FIXTURES / library
    shutil.copytree(fixtures / "lib", root / "cpplib", dirs_exist_ok=True)
    shutil.copyfile(fixtures / f"{name}.cpp", root / "p" / "p.cpp")
    options = []
    if dialect:
        use_dialect(root, dialect)
        options = [f"-std={dialect}"]

    run = velmo("make", cwd=root)

    expect_status(run, 0)
    expect_stdout(run, "")
    submission = root / "p" / "submission.cpp"
    assert filecmp.cmp(submission, root / "submission.cpp", shallow=False)
    text = submission.read_text()
    assert '#include "' not in text, "every library header must be inlined"

    # The submission is compiled in a folder of its own, without the library.
    alone = root / "alone"
    alone.mkdir()
    shutil.copyfile(submission, alone / "submission.cpp")
    build([alone / "submission.cpp"], alone / "submission", options)
    build([root / "p" / "p.cpp", root / "p" / "main.cpp"], root / "original", options, include=root / "cpplib")
    samples = sorted(fixtures.glob(f"{name}.*.in"))
    assert samples, f"no sample inputs for {name}"
    for sample in samples:
        stdin = sample.read_text()
        expected = sample.with_suffix(".out").read_text()
        assert run_program(root / "original", stdin) == expected, f"the original on {sample.name}"
        assert run_program(alone / "submission", stdin) == expected, f"the submission on {sample.name}"

    if size_share is None:
        return
    headers = included_headers(root)
    headers_size = sum(h.stat().st_size for h in headers)
    share = len(text.encode()) / headers_size
    with capsys.disabled():
        print(f"\n{library} {name}: submission {len(text.encode())} bytes / {len(headers)} headers {headers_size} bytes"
              f" = {share:.3f} (target at most {size_share:.3f})")
    assert share <= size_share


# A library header that includes the policy-based containers after the
# solution's code and reaches them through `using namespace __gnu_pbds;`; the
# default workspace parses it over the MinGW tree. Once an instantiation walk
# read clang's memory unsafely on exactly these texts and this header path.
@pytest.mark.parametrize("init_options", [[], ["--cpp-use-system-headers"]], ids=["MinGW tree", "system headers"])
def test_make_over_an_order_statistic_tree_header(scratch, init_options):
    root = scratch / "ws"
    root.mkdir()
    expect_status(velmo("init", *init_options, cwd=root), 0)
    expect_status(velmo("problem", "p", cwd=root), 0)
    fixtures = FIXTURES / "order-statistic-tree"
    shutil.copytree(fixtures / "lib", root / "cpplib", dirs_exist_ok=True)
    shutil.copyfile(fixtures / "solution.cpp", root / "p" / "p.cpp")

    for run_name in ("cold", "warm"):
        run = velmo("make", cwd=root)
        expect_status(run, 0)
        expect_stdout(run, "")
        assert product_stderr(run.stderr) == "", f"{run_name} make: {run.stderr}"

    submission = root / "p" / "submission.cpp"
    assert "using namespace __gnu_pbds;" in submission.read_text()
    alone = root / "alone"
    alone.mkdir()
    shutil.copyfile(submission, alone / "submission.cpp")
    build([alone / "submission.cpp"], alone / "submission", [])
    sample = fixtures / "solution.1.in"
    assert run_program(alone / "submission", sample.read_text()) == (fixtures / "solution.1.out").read_text()
