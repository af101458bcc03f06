#!/usr/bin/env python3
"""Compiles the Windows-only parts of the program with the MinGW-w64 cross compiler, syntax only.

The program is built and tested on Linux; this check makes sure that what only Windows compiles
still compiles. The files come from the build, not from a list kept by hand:
  - the sources that an area owns (build/areas.json) but that this build does not compile
    (absent from build/compile_commands.json): the other platform's implementations;
  - the sources and headers of the areas whose own preprocessor conditions test for Windows
    (Q_OS_WIN, Q_OS_WINDOWS, _WIN32, _WIN64): each is compiled as Windows sees it;
  - the runner's resource script as the build configured it (build/src/runner/ostrel.rc), with
    windres.
Each file is compiled with the flags the build gives its folder's sources (defines, include
folders, the precompiled header as plain text), the Windows variant of Qt's platform headers,
and warnings as errors; windres fails on any message. Nothing is linked or run.

Prints one line per file, "OK <file>" or "FAILED <file>" followed by the compiler's output, and
ends with 1 when any file failed.

Usage: check_windows_sources.py <build folder> [--compiler x86_64-w64-mingw32-g++-posix]
                                 [--windres x86_64-w64-mingw32-windres]
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

WINDOWS_GUARD = re.compile(r"^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(?:Q_OS_WIN|Q_OS_WINDOWS|_WIN32|_WIN64)\b", re.M)

# The outside libraries whose headers this Linux machine keeps directly in /usr/include (or its
# multiarch folder), where the cross compiler must not look as a whole (the C library's headers
# are there too). Only these are offered to it, through a folder of links.
LIBRARY_HEADERS = ("nlohmann", "openssl", "curl", "zip.h", "zipconf.h", "cups", "crypt.h")
HOST_INCLUDE_ROOTS = ("/usr/include", "/usr/include/x86_64-linux-gnu")

# Flags of the Linux build that mean nothing to the cross compiler or that it would warn about.
DROPPED_FLAGS = {"-fPIC", "-fpic", "-Winvalid-pch", "-c"}


def library_header_folder(root):
    """A folder holding links to LIBRARY_HEADERS, folders merged from the host's include roots."""
    for name in LIBRARY_HEADERS:
        for host in HOST_INCLUDE_ROOTS:
            source = os.path.join(host, name)
            target = os.path.join(root, name)
            if os.path.isfile(source) and not os.path.exists(target):
                os.symlink(source, target)
            elif os.path.isdir(source):
                for folder, _, files in os.walk(source):
                    mirror = os.path.join(target, os.path.relpath(folder, source))
                    os.makedirs(mirror, exist_ok=True)
                    for file in files:
                        if not os.path.exists(os.path.join(mirror, file)):
                            os.symlink(os.path.join(folder, file), os.path.join(mirror, file))
    return root


def target_commands(entries):
    """{target: {file: command}} of the compiled files, from their object paths."""
    commands = {}
    for entry in entries:
        output = entry.get("output") or re.search(r"\s-o\s+(\S+)", entry["command"]).group(1)
        match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if match:
            commands.setdefault(match.group(1), {})[os.path.abspath(entry["file"])] = entry["command"]
    return commands


def windows_sources(areas, commands):
    """(path, why, command) for every file of an area that only Windows compiles or that tests for
    it; the command is the file's own in its area's target, or that of the target's file nearest
    to it."""
    found = {}
    # An area may list further files without its target (the other platform's): same target.
    targets = {area["area"]: area["target"] for area in areas["areas"] if area["target"]}
    for area in areas["areas"]:
        compiled = commands.get(targets.get(area["area"], ""), {})
        for path in area["sources"]:
            if not path.endswith((".cpp", ".h")):
                continue
            if path.endswith(".cpp") and path not in compiled:
                found[path] = ("built on Windows only", nearest_command(path, compiled))
                continue
            with open(path, encoding="utf-8") as source:
                if WINDOWS_GUARD.search(source.read()):
                    found.setdefault(path, ("Windows branches", compiled.get(path) or nearest_command(path, compiled)))
    return sorted((path, why, command) for path, (why, command) in found.items())


def nearest_command(path, compiled):
    """The command of the compiled file nearest to `path`: same folder first, then the parents'."""
    folder = os.path.dirname(path)
    while folder and folder != os.path.dirname(folder):
        for file in sorted(compiled):
            if os.path.dirname(file) == folder:
                return compiled[file]
        folder = os.path.dirname(folder)
    return None


def cross_flags(command, headers):
    """The build's flags of one compiled file, turned into the cross compiler's."""
    words = shlex.split(command)[1:]
    flags = []
    skip = False
    for index, word in enumerate(words):
        if skip:
            skip = False
            continue
        if word == "-o":
            skip = True
            continue
        if word in DROPPED_FLAGS or (not word.startswith("-") and index > 0 and words[index - 1] != "-include"
                                     and words[index - 1] not in ("-isystem", "-I", "-D")):
            continue
        flags.append(word.replace("/mkspecs/linux-g++", "/mkspecs/win32-g++"))
    return flags + ["-isystem", headers]


def check_source(compiler, path, command, headers):
    if command is None:
        return False, "no compiled file of this folder or above gives its flags\n"
    language = ["-x", "c++-header"] if path.endswith(".h") else []
    arguments = [compiler, "-fsyntax-only", "-Werror"] + cross_flags(command, headers) + language + [path]
    result = subprocess.run(arguments, capture_output=True, text=True)
    output = result.stdout + result.stderr
    return result.returncode == 0 and not output.strip(), output


def check_resources(windres, script):
    if not os.path.exists(script):
        return False, "the build did not configure it\n"
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run([windres, "-O", "coff", "-i", script, "-o", os.path.join(folder, "ostrel.res.o")],
                                capture_output=True, text=True)
    output = result.stdout + result.stderr
    return result.returncode == 0 and not output.strip(), output


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--compiler", default="x86_64-w64-mingw32-g++-posix")
    parser.add_argument("--windres", default="x86_64-w64-mingw32-windres")
    arguments = parser.parse_args()

    build = os.path.abspath(arguments.build)
    with open(os.path.join(build, "areas.json"), encoding="utf-8") as file:
        areas = json.load(file)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        commands = target_commands(json.load(file))
    root = areas["source_root"]
    sources = windows_sources(areas, commands)
    if not sources:
        print("FAILED: no Windows source found in the build's areas", flush=True)
        return 1

    failed = 0
    with tempfile.TemporaryDirectory() as headers, concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        library_header_folder(headers)
        jobs = [(path, why, pool.submit(check_source, arguments.compiler, path, command, headers))
                for path, why, command in sources]
        script = os.path.join(build, "src", "runner", "ostrel.rc")
        jobs.append((script, "resources", pool.submit(check_resources, arguments.windres, script)))
        top = os.path.dirname(root)
        for path, why, job in jobs:
            ok, output = job.result()
            name = os.path.relpath(path, top) if path.startswith(top + os.sep) else path
            if ok:
                print(f"OK      {name} ({why})", flush=True)
            else:
                failed += 1
                print(f"FAILED  {name} ({why})\n{output}", flush=True)
    print(f"Windows check: {len(jobs) - failed} of {len(jobs)} files compile", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
