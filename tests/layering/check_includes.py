#!/usr/bin/env python3
"""Checks that every `#include "velmo/..."` under src/ points down the layers.

The layers are the libraries that src/CMakeLists.txt declares: each
`velmo_library(NAME DIR DEPS ...)` owns the headers below DIR, and a source of
DIR may include only headers of its own library and of the libraries its DEPS
reach, directly or through other libraries. Header folders that
`target_include_directories` adds to a target (in src/CMakeLists.txt or the
project's other CMake files, such as the resources' and the builder's) belong
to that target; `add_executable` sources may include what their
`target_link_libraries` reach.
Nothing here names a folder: renaming or adding one is an edit of the CMake
file only.

The submission builder's stages are held the same way: a CMake file that says
`set(stage_folders A B C)` declares the folders below its own `src/`,
bottom-up. A source of stage B may include (`#include "X/..."`) headers of B
and of A, never of C; the sources directly in `src/` join the stages and may
include any of them; a folder of `src/` that no stage names is reported.

Run from the repository root (or give it with --root); exits 1 and lists each
include that breaks the rule, 0 when there is none.
"""

import argparse
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

CMAKE_FILE = Path("src") / "CMakeLists.txt"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
SCOPE_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](velmo/[^">]+)[">]')
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


@dataclass
class Library:
    """One library of the CMake file: its header prefix, sources and direct links."""

    name: str
    prefix: str = ""  # "velmo/<folder>/" for a velmo_library, "" for other targets
    sources: list = field(default_factory=list)  # files of an executable
    deps: list = field(default_factory=list)
    header_dirs: list = field(default_factory=list)  # extra include folders


def cmake_calls(text):
    """(command, arguments) for every call in the CMake text, comments removed."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\)", text):
        arguments = [word.strip('"') for word in match.group(2).split()]
        yield match.group(1).lower(), arguments


def cmake_files(root):
    """src/CMakeLists.txt first, then the project's other CMake files outside
    tests/ and the build folders: they declare the targets src/ links to
    (the embedded resources, the builder's header)."""
    root = Path(root)
    others = sorted(path for path in root.glob("*/CMakeLists.txt")
                    if path.parent.name not in ("src", "tests")
                    and not path.parent.name.startswith("build"))
    return [root / CMAKE_FILE, *others]


def parse_layers(root):
    """The libraries and executables the CMake files declare, by name."""
    root = Path(root)
    libraries = {}
    calls = []
    for cmake_file in cmake_files(root):
        here = cmake_file.parent

        def expand(word, here=here):
            return (word.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(here))
                    .replace("${PROJECT_SOURCE_DIR}", str(root)))

        for command, args in cmake_calls(cmake_file.read_text()):
            calls.append((command, [expand(a) for a in args], here))
    for command, args, here in calls:
        if not args or args[0] in libraries:
            continue
        if command == "velmo_library" and len(args) >= 2:
            deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
            libraries[args[0]] = Library(args[0], prefix=args[1].rstrip("/") + "/", deps=deps)
        elif command == "add_library":
            libraries[args[0]] = Library(args[0])
        elif command == "add_executable":
            sources = [here / a for a in args[1:] if a not in ("WIN32", "EXCLUDE_FROM_ALL")]
            libraries[args[0]] = Library(args[0], sources=sources)
    for command, args, here in calls:
        if not args or args[0] not in libraries:
            continue
        words = [a for a in args[1:] if a not in SCOPE_KEYWORDS]
        if command == "target_link_libraries":
            libraries[args[0]].deps.extend(words)
        elif command == "target_include_directories":
            for word in words:
                folder = here / word
                if folder.is_dir():
                    libraries[args[0]].header_dirs.append(folder.resolve())
    for library in libraries.values():
        library.deps = [dep for dep in library.deps if dep in libraries]
    return libraries


def reachable(libraries, name):
    """The library and every library its links reach."""
    seen, stack = set(), [name]
    while stack:
        current = stack.pop()
        if current not in seen:
            seen.add(current)
            stack.extend(libraries[current].deps)
    return seen


def header_owners(libraries, include):
    """The libraries that provide the included path (none when no one does)."""
    for library in libraries.values():
        if library.prefix and include.startswith(library.prefix):
            return {library.name}
    return {library.name for library in libraries.values()
            if any((folder / include).is_file() for folder in library.header_dirs)}


def files_of(libraries, src):
    """(library name, file) for every source the CMake file places in a library."""
    for library in libraries.values():
        if library.prefix:
            folder = src / library.prefix
            if folder.is_dir():
                for path in sorted(folder.rglob("*")):
                    if path.suffix in SOURCE_SUFFIXES and path.is_file():
                        yield library.name, path
        for source in library.sources:
            if source.is_file() and source.suffix in SOURCE_SUFFIXES:
                yield library.name, source


def stage_sets(root):
    """(the src/ folder, its stage names bottom-up) for each CMake file that
    declares stage folders."""
    for cmake_file in cmake_files(root):
        for command, args in cmake_calls(cmake_file.read_text()):
            if command == "set" and args and args[0] == "stage_folders":
                yield cmake_file.parent / "src", args[1:]


def stage_violations(root):
    """One line per include that runs up between two stage folders, and per
    stage folder that is not declared."""
    problems = []
    for src, stages in stage_sets(root):
        rank = {stage: index for index, stage in enumerate(stages)}
        declared = f"the stage_folders of {(src.parent / 'CMakeLists.txt').relative_to(root)}"
        for folder in sorted(path for path in src.iterdir() if path.is_dir()) if src.is_dir() else []:
            if folder.name not in rank:
                problems.append(f"{folder.relative_to(root)}: not one of {declared}")
        for path in sorted(src.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            own = path.relative_to(src).parts[0] if len(path.relative_to(src).parts) > 1 else None
            if own is None or own not in rank:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = QUOTED_INCLUDE.match(line)
                target = match.group(1).split("/", 1)[0] if match and "/" in match.group(1) else None
                if target in rank and rank[target] > rank[own]:
                    problems.append(f"{path.relative_to(root)}:{number}: includes {match.group(1)}, "
                                    f"but the {own} stage comes before {target} in {declared}")
    return problems


def violations(root):
    """One line per include that points outside what its library may use, and
    per source folder that no library owns."""
    root = Path(root).resolve()
    src = root / CMAKE_FILE.parent
    libraries = parse_layers(root)
    problems = []
    owned = {library.prefix.rstrip("/") for library in libraries.values() if library.prefix}
    for folder in sorted((src / "velmo").iterdir() if (src / "velmo").is_dir() else []):
        if folder.is_dir() and f"velmo/{folder.name}" not in owned:
            problems.append(f"{folder.relative_to(root)}: no library of {CMAKE_FILE} owns this "
                            "folder")
    for name, path in files_of(libraries, src):
        allowed = reachable(libraries, name)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1)
            owners = header_owners(libraries, include)
            where = f"{path.relative_to(root)}:{number}: includes {include}"
            if not owners:
                problems.append(f"{where}, which no library of the CMake files provides")
            elif not owners & allowed:
                below = ", ".join(sorted(allowed - {name})) or "nothing"
                problems.append(f"{where} of {', '.join(sorted(owners))}, but {name} may use "
                                f"only {below} (the DEPS in {CMAKE_FILE})")
    return problems + stage_violations(root) + builder_violations(root)


# What the builder module, which links nothing of src/, may include from
# there: the header-only temporary-file protocol, itself free of every other
# header of ours.
BUILDER_MAY_INCLUDE = {"velmo/inliner.h", "velmo/util/temporary_file.h"}
HEADER_ONLY_PROTOCOL = Path("src/velmo/util/temporary_file.h")


def builder_violations(root):
    """One line per include of the builder of a header of src/ other than the
    temporary-file protocol, and per header of ours the protocol includes."""
    problems = []
    for stages_src, _ in stage_sets(root):
        for path in sorted(stages_src.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) not in BUILDER_MAY_INCLUDE:
                    problems.append(f"{path.relative_to(root)}:{number}: includes "
                                    f"{match.group(1)}, but the builder links nothing of src/ "
                                    "and may include only " + ", ".join(sorted(BUILDER_MAY_INCLUDE)))
    protocol = Path(root) / HEADER_ONLY_PROTOCOL
    if protocol.is_file():
        for number, line in enumerate(protocol.read_text(errors="replace").splitlines(), 1):
            if QUOTED_INCLUDE.match(line):
                problems.append(f"{HEADER_ONLY_PROTOCOL}:{number}: the builder includes this "
                                "header without linking util/, so it includes no header of ours")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="the repository root (default: .)")
    arguments = parser.parse_args(argv)
    if not (Path(arguments.root) / CMAKE_FILE).is_file():
        print(f"check_includes: no {CMAKE_FILE} below {arguments.root}", file=sys.stderr)
        return 2
    problems = violations(arguments.root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
