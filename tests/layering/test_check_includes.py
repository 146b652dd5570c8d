"""The layer check on small planted trees: what it allows, what it reports."""

import textwrap

import pytest

import check_includes

CMAKE = """\
velmo_library(velmo_low velmo/low DEPS ICU::uc)
# A dependency may sit on its own line, and on a target of another CMake file.
velmo_library(velmo_mid velmo/mid
  DEPS velmo_low velmo_extra)
velmo_library(velmo_top velmo/top DEPS velmo_mid ${CMAKE_DL_LIBS})
add_executable(tool main.cpp)
target_link_libraries(tool PRIVATE velmo_top)
"""

EXTRA_CMAKE = """\
add_library(velmo_extra INTERFACE)
target_include_directories(velmo_extra INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
# The stages of a module, bottom-up.
set(stage_folders base
    parse emit)
"""

# Each library has a header-only type: an upward include of one builds and
# links, so only the check can see it.
CLEAN = {
    "src/velmo/low/low.h": "#pragma once\n#include <string>\n",
    "src/velmo/mid/mid.h": '#pragma once\n#include "velmo/low/low.h"\n#include "velmo/extra/e.h"\n',
    "src/velmo/mid/mid.cpp": '#include "velmo/mid/mid.h"\n',
    "src/velmo/top/top.h": '#pragma once\n#  include "velmo/low/low.h"  // reached through mid\n',
    "src/main.cpp": '#include "velmo/top/top.h"\n#include <velmo/low/low.h>\n',
    "extra/include/velmo/extra/e.h": "#pragma once\n",
    "extra/src/base/base.h": "#pragma once\n#include <string>\n",
    "extra/src/parse/parse.h": '#pragma once\n#include "base/base.h"\n#include "parse/tokens.h"\n',
    "extra/src/parse/tokens.h": "#pragma once\n",
    "extra/src/emit/emit.cpp": '#include "emit/emit.h"\n#include "parse/parse.h"\n#include "llvm/ADT/StringRef.h"\n',
    "extra/src/emit/emit.h": '#pragma once\n#include "base/base.h"\n',
    "extra/src/pipeline.cpp": '#include "emit/emit.h"\n#include "base/base.h"\n',
}


def plant(root, files, cmake=CMAKE):
    for name, text in {"src/CMakeLists.txt": cmake, "extra/CMakeLists.txt": EXTRA_CMAKE,
                       **files}.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


def test_includes_down_the_layers_pass(tmp_path):
    assert check_includes.violations(plant(tmp_path, CLEAN)) == []


@pytest.mark.parametrize("name, text, problem", [
    ("src/velmo/low/low.h", '#pragma once\n#include "velmo/mid/mid.h"\n',
     "src/velmo/low/low.h:2: includes velmo/mid/mid.h of velmo_mid, but velmo_low may use only "
     "nothing (the DEPS in src/CMakeLists.txt)"),
    ("src/velmo/mid/mid.cpp", '#include "velmo/mid/mid.h"\n#include "velmo/top/top.h"\n',
     "src/velmo/mid/mid.cpp:2: includes velmo/top/top.h of velmo_top, but velmo_mid may use only "
     "velmo_extra, velmo_low (the DEPS in src/CMakeLists.txt)"),
    ("src/velmo/low/low.h", "#include <velmo/extra/e.h>\n",
     "src/velmo/low/low.h:1: includes velmo/extra/e.h of velmo_extra, but velmo_low may use only "
     "nothing (the DEPS in src/CMakeLists.txt)"),
    ("src/velmo/top/top.h", '#include "velmo/gone/g.h"\n',
     "src/velmo/top/top.h:1: includes velmo/gone/g.h, which no library of the CMake files "
     "provides"),
    ("src/velmo/stray/s.h", "#pragma once\n",
     "src/velmo/stray: no library of src/CMakeLists.txt owns this folder"),
    # Between the stage folders of a module.
    ("extra/src/parse/tokens.h", '#pragma once\n#include "emit/emit.h"\n',
     "extra/src/parse/tokens.h:2: includes emit/emit.h, but the parse stage comes before emit in "
     "the stage_folders of extra/CMakeLists.txt"),
    ("extra/src/check/check.h", "#pragma once\n",
     "extra/src/check: not one of the stage_folders of extra/CMakeLists.txt"),
    # The module links nothing of src/: only the header-only protocol.
    ("extra/src/emit/emit.cpp", '#include "velmo/util/temporary_file.h"\n#include "velmo/low/low.h"\n',
     "extra/src/emit/emit.cpp:2: includes velmo/low/low.h, but the builder links nothing of src/ "
     "and may include only velmo/inliner.h, velmo/util/temporary_file.h"),
])
def test_a_planted_include_against_the_layers_is_reported(tmp_path, name, text, problem):
    assert check_includes.violations(plant(tmp_path, {**CLEAN, name: text})) == [problem]


def test_a_renamed_folder_needs_only_the_cmake_edit(tmp_path):
    moved = {name.replace("velmo/mid/", "velmo/middle/"): text.replace("velmo/mid/", "velmo/middle/")
             for name, text in CLEAN.items()}
    root = plant(tmp_path, moved, cmake=CMAKE.replace("velmo/mid\n", "velmo/middle\n"))
    assert check_includes.violations(root) == []


def test_the_exit_status_and_the_listing(tmp_path, capsys):
    root = plant(tmp_path, {**CLEAN, "src/velmo/low/low.h": '#include "velmo/top/top.h"\n'})
    assert check_includes.main(["--root", str(root)]) == 1
    assert capsys.readouterr().out == textwrap.dedent("""\
        src/velmo/low/low.h:1: includes velmo/top/top.h of velmo_top, but velmo_low may use only \
nothing (the DEPS in src/CMakeLists.txt)
        """)
    assert check_includes.main(["--root", str(plant(tmp_path / "clean", CLEAN))]) == 0
    assert check_includes.main(["--root", str(tmp_path / "nothing")]) == 2
