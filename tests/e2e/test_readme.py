"""The README's walk-through, run exactly as written: its shell blocks in
order, and its velmo.ini line put where it says (right under `[cpp]`)."""

import os
import re
import subprocess

import pytest

from velmo_e2e import VELMO_BIN, VELMO_SOURCE_DIR

SECTION = "## A first session"


def walk_through_blocks():
    """The fenced blocks of the walk-through section: (language, text)."""
    readme = (VELMO_SOURCE_DIR / "README.md").read_text()
    start = readme.index(SECTION)
    end = readme.find("\n## ", start + len(SECTION))
    section = readme[start:end if end != -1 else len(readme)]
    return re.findall(r"^```(\w+)\n(.*?)^```$", section, flags=re.S | re.M)


def script_of(blocks, scratch):
    """One shell script: each sh block as it is, each ini block inserted into
    velmo.ini right under its `[cpp]` line."""
    parts = []
    for number, (language, text) in enumerate(blocks):
        if language == "sh":
            parts.append(text)
        elif language == "ini":
            lines = scratch / f"block{number}.ini"
            lines.write_text(text)
            parts.append(f"awk -v f='{lines}' '{{ print }} /^\\[cpp\\]$/ "
                         f"{{ while ((getline l < f) > 0) print l }}' velmo.ini > velmo.ini.new\n"
                         "mv velmo.ini.new velmo.ini\n")
        else:
            pytest.fail(f"a walk-through block in {language} that the test cannot run")
    return "".join(parts)


def run_script(script, cwd, scratch):
    """Runs the script in bash (stopping at the first failure) with `velmo` on
    the PATH, as a reader would; gives it with the output to show."""
    bin_dir = scratch / "bin"
    bin_dir.mkdir()
    (bin_dir / "velmo").symlink_to(os.path.realpath(VELMO_BIN))
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
    completed = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=cwd, env=env,
                               capture_output=True, text=True, timeout=600)
    return completed, f"--- stdout ---\n{completed.stdout}--- stderr ---\n{completed.stderr}"


def test_the_walk_through_works_as_written(scratch):
    blocks = walk_through_blocks()
    assert [language for language, _ in blocks].count("ini") == 1

    completed, shown = run_script(script_of(blocks, scratch), scratch, scratch)

    assert completed.returncode == 0, shown
    assert completed.stdout.count("Success\t1\n") == 2, shown  # both problems' samples
    assert "\n42\n" in completed.stdout, shown  # the submission, built and run
    ws = scratch / "ws"
    assert "class Sum" in (ws / "submission.cpp").read_text()
    assert "long long total(" in (ws / "sum" / "submission.cpp").read_text()  # cpplib/total.cpp
    assert not (ws / "tc").exists() and list((ws / "velmo_archive").glob("*/tc"))
    assert (ws / ".velmo" / "config").read_text() == "[core]\nproblem: sum\n\n"


def test_the_build_line_works_where_the_path_holds_a_percent(scratch):
    # The walk-through up to its velmo.ini line, in a folder whose name holds
    # "%": the root reads back as itself, alone and inside the line.
    blocks = walk_through_blocks()
    upto_ini = [language for language, _ in blocks].index("ini") + 1
    home = scratch / "pc%t"
    home.mkdir()
    script = script_of(blocks[:upto_ini], scratch) + "velmo getopt core velmoRoot\nvelmo test\n"

    completed, shown = run_script(script, home, scratch)

    assert completed.returncode == 0, shown
    assert f"\n{home}/ws\n" in completed.stdout, shown
    assert f'-I "{home}/ws/cpplib"' in completed.stdout, shown  # the line as it ran
    assert completed.stdout.endswith("Success\t1\n\nDone\n"), shown
