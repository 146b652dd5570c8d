#!/usr/bin/env python3
"""Builds the resource archive that init unpacks into a new workspace.

The archive holds, in this order:
  include/clang-builtins/  every builtin header of the clang that parses solutions
  cpplib/                  the sample library folder, byte for byte
  include/c++/             the whole libstdc++ tree for i686-w64-mingw32
  include/crt/             the mingw-w64 C runtime headers (with sys/, sec_api/ and
                           sdks/) and every header they and the standard library
                           reach, runtime or compiler, computed here from clang's
                           dependency output

The default MinGW options hold -nostdinc and name no builtins directory, so
compiler headers such as mm_malloc.h have to be found in include/crt. Where a
runtime header and a compiler header share a name (float.h), the runtime one
only forwards to the compiler's with #include_next, which cannot work once both
live in one directory: the compiler's header takes the place.

Writes a depfile naming every input, so the build reruns this script when a
header package changes.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

TARGET_OPTIONS = ["-target", "i386-pc-mingw32", "-nostdinc"]
# What a solution may reasonably pull in through the standard library. Each
# entry is parsed in every standard a user may switch the options to.
ENTRY_SOURCES = [
    "#include <bits/stdc++.h>\n",
    "#include <bits/extc++.h>\n",
    "#define _GLIBCXX_DEBUG 1\n#include <bits/stdc++.h>\n",
    "#include <x86intrin.h>\n#include <immintrin.h>\n",
]
# The C runtime's own headers in the folder itself (those a release lacks are
# skipped); its sys/, sec_api/ and sdks/ folders are taken whole. The Windows
# API headers beside them are left out, except what these reach.
RUNTIME_HEADERS = [
    "_bsd_types.h", "_cygwin.h", "_dbdao.h", "_mingw.h", "_mingw_off_t.h",
    "_mingw_print_pop.h", "_mingw_print_push.h", "_mingw_secapi.h", "_mingw_stat64.h",
    "_mingw_stdarg.h", "_mingw_unicode.h", "_timeval.h", "assert.h", "complex.h",
    "conio.h", "corecrt.h", "corecrt_startup.h", "corecrt_stdio_config.h",
    "corecrt_wstdlib.h", "crtdbg.h", "crtdefs.h", "ctype.h", "dirent.h", "direct.h",
    "dos.h", "dvec.h", "eh.h", "errno.h", "excpt.h", "fcntl.h", "fenv.h", "float.h",
    "fpieee.h", "fvec.h", "getopt.h", "inttypes.h", "intrin.h", "io.h", "ivec.h",
    "libgen.h", "limits.h", "locale.h", "malloc.h", "math.h", "mbctype.h",
    "mbstring.h", "mem.h", "memory.h", "new.h", "process.h", "search.h", "setjmp.h",
    "setjmpex.h", "share.h", "signal.h", "stddef.h", "stdint.h", "stdio.h",
    "stdlib.h", "string.h", "strings.h", "tchar.h", "time.h", "uchar.h", "unistd.h",
    "utime.h", "vadefs.h", "varargs.h", "wchar.h", "wctype.h", "xlocinfo.h",
    "xmath.h", "ymath.h", "yvals.h",
]
RUNTIME_FOLDERS = ["sys", "sec_api", "sdks"]
STANDARDS = ["c++11", "c++14", "c++17", "c++20", "c++2b"]
SAMPLE_LIBRARY = ["README.txt", "dummy.cpp", "example.h"]
# rw-rw-r-- regular file, in the upper half of the external attributes.
UNIX_MODE = 0o100664
UNIX_HOST = 3
UTF8_NAMES_FLAG = 0x800


def parse_depfile(text):
    """The prerequisites of a make rule written by clang -M."""
    text = text.replace("\\\n", " ")
    _, _, prerequisites = text.partition(": ")
    paths = []
    current = ""
    i = 0
    while i < len(prerequisites):
        c = prerequisites[i]
        if c == "\\" and i + 1 < len(prerequisites) and prerequisites[i + 1] == " ":
            current += " "
            i += 2
            continue
        if c.isspace():
            if current:
                paths.append(current)
            current = ""
        else:
            current += c
        i += 1
    if current:
        paths.append(current)
    return paths


def runtime_headers(crt_dir):
    """The C runtime's header set: relative names and paths."""
    headers = [(name, os.path.join(crt_dir, name)) for name in RUNTIME_HEADERS
               if os.path.isfile(os.path.join(crt_dir, name))]
    for folder in RUNTIME_FOLDERS:
        if os.path.isdir(os.path.join(crt_dir, folder)):
            headers += [(folder + "/" + name, path)
                        for name, path in tree(os.path.join(crt_dir, folder))]
    return headers


def header_closure(clang, cxx_dir, crt_dir, builtins_dir):
    """Relative names and sources of the headers to pack into include/crt."""
    search = [
        "-isystem", cxx_dir,
        "-isystem", os.path.join(cxx_dir, "i686-w64-mingw32"),
        "-isystem", crt_dir,
        "-isystem", builtins_dir,
    ]
    runtime = dict(runtime_headers(crt_dir))
    compiler = {}

    def take(deps):
        with open(deps) as f:
            for path in parse_depfile(f.read()):
                for root, found in ((crt_dir, runtime), (builtins_dir, compiler)):
                    relative = os.path.relpath(path, root)
                    if not relative.startswith(".."):
                        found[relative.replace(os.sep, "/")] = path

    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "entry.cpp")
        deps = os.path.join(work, "entry.d")
        for entry in ENTRY_SOURCES:
            with open(source, "w") as f:
                f.write(entry)
            for standard in STANDARDS:
                command = [clang, *TARGET_OPTIONS, *search, "-std=" + standard,
                           "-M", "-MF", deps, source]
                subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
                take(deps)
        # A runtime header that stops the preprocessor (an #error for a
        # configuration it does not support) still belongs to the set; only
        # what it reached before is unknown.
        for name, _ in sorted(runtime.items()):
            with open(source, "w") as f:
                f.write("#include <%s>\n" % name)
            command = [clang, *TARGET_OPTIONS, *search, "-std=c++14", "-M", "-MG",
                       "-MF", deps, source]
            if subprocess.run(command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                take(deps)
    closure = dict(runtime)
    closure.update(compiler)
    return sorted(closure.items())


def tree(directory):
    """Every regular file below the directory, as (relative name, path), sorted."""
    files = []
    for root, dirs, names in os.walk(directory):
        dirs.sort()
        for name in names:
            path = os.path.join(root, name)
            if os.path.isfile(path):
                files.append((os.path.relpath(path, directory).replace(os.sep, "/"), path))
    return sorted(files)


class Utf8ZipInfo(zipfile.ZipInfo):
    """An entry whose name is marked as UTF-8 even when it is plain ASCII."""

    def _encodeFilenameFlags(self):
        # zipfile resets flag_bits when it writes an entry, so the mark is added here.
        return self.filename.encode("utf-8"), self.flag_bits | UTF8_NAMES_FLAG


def dos_time(path):
    stamp = time.localtime(os.stat(path).st_mtime)
    if stamp.tm_year < 1980:
        return (1980, 1, 1, 0, 0, 0)
    return stamp[:6]


def add_entry(archive, name, path):
    with open(path, "rb") as f:
        data = f.read()
    info = Utf8ZipInfo(name, date_time=dos_time(path))
    info.create_system = UNIX_HOST
    info.external_attr = UNIX_MODE << 16
    deflater = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    deflated = deflater.compress(data) + deflater.flush()
    method = zipfile.ZIP_DEFLATED if len(deflated) < len(data) else zipfile.ZIP_STORED
    archive.writestr(info, data, compress_type=method, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--depfile", required=True)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--libstdcxx", required=True, help="libstdc++ include/c++ directory")
    parser.add_argument("--crt", required=True, help="mingw-w64 include directory")
    parser.add_argument("--builtins", required=True, help="clang's builtin include directory")
    parser.add_argument("--cpplib", required=True, help="the sample library folder")
    args = parser.parse_args()

    entries = [("include/clang-builtins/" + name, path) for name, path in tree(args.builtins)]
    entries += [("cpplib/" + name, os.path.join(args.cpplib, name)) for name in SAMPLE_LIBRARY]
    entries += [("include/c++/" + name, path) for name, path in tree(args.libstdcxx)]
    entries += [("include/crt/" + name, path)
                for name, path in header_closure(args.clang, args.libstdcxx, args.crt, args.builtins)]

    names = [name for name, _ in entries]
    if len(set(names)) != len(names):
        sys.exit("duplicate entry names in the resource archive")

    partial = args.output + ".tmp"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path in entries:
            add_entry(archive, name, path)
    os.replace(partial, args.output)

    with open(args.depfile, "w") as f:
        inputs = sorted({path for _, path in entries} | {os.path.abspath(__file__)})
        f.write(args.output.replace(" ", "\\ ") + ":")
        for path in inputs:
            f.write(" \\\n  " + path.replace(" ", "\\ "))
        f.write("\n")


if __name__ == "__main__":
    main()
