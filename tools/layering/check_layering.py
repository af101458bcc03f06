#!/usr/bin/env python3
"""Checks the layering of the source tree against the areas the build declares.

Reads the manifest the build writes (build/areas.json: each area, its files and the areas it
may include) and fails, listing every fault, when
  1. a file of core/ includes features/, shared/, modules/ or app/;
  2. a file of shared/ includes features/, modules/ or app/;
  3. a file includes a header of another area that its area does not declare in DEPENDS
     (a declared name may be a pattern: "features/*" is every feature area);
  4. a C++ file under the source root belongs to no area (forgotten in its CMakeLists.txt);
  5. a quoted include names no file of any area;
  6. the declared dependencies between feature areas contain a circle (each circle is printed
     once, as the shortest way back over one of its declared dependencies). Feature areas must
     form a tree so that a new area can sit on any of them; the folders of core/ are one layer,
     built and tested as a whole, and only rules 1 and 3 bind them.

Usage: check_layering.py <areas.json>
"""

import fnmatch
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FORBIDDEN = {
    "core": ("features", "shared", "modules", "app"),
    "shared": ("features", "modules", "app"),
}


def layer(area):
    return area.split("/")[0]


def circles(depends):
    """The circles of the declared graph between feature areas: for each declared dependency
    a -> b that some path from b leads back to a, the shortest such path, each circle once
    (its rotations are the same circle)."""
    features = [area for area in depends if layer(area) == "features"]
    edges = {area: sorted(other for other in features
                          if other != area and any(fnmatch.fnmatchcase(other, d) for d in depends[area]))
             for area in features}

    def path_back(start, goal):
        previous = {start: None}
        queue = [start]
        for node in queue:
            if node == goal:
                path = []
                while node is not None:
                    path.append(node)
                    node = previous[node]
                return path[::-1]
            for following in edges[node]:
                if following not in previous:
                    previous[following] = node
                    queue.append(following)
        return None

    found = []
    seen = set()
    for area in sorted(edges):
        for dependency in edges[area]:
            back = path_back(dependency, area)
            if back is None:
                continue
            circle = [area] + back[:-1]
            first = circle.index(min(circle))
            canonical = tuple(circle[first:] + circle[:first])
            if canonical not in seen:
                seen.add(canonical)
                found.append(list(canonical) + [canonical[0]])
    return found


def main(manifest_path):
    with open(manifest_path, encoding="utf-8") as handle:
        manifest = json.load(handle)
    source_root = os.path.realpath(manifest["source_root"])
    generated_root = os.path.realpath(manifest["generated_root"])

    owner = {}      # absolute file -> area
    depends = {}    # area -> declared areas
    for entry in manifest["areas"]:
        area = entry["area"]
        depends.setdefault(area, set()).update(entry["depends"])
        for path in entry["sources"]:
            owner[os.path.realpath(path)] = area

    faults = []
    for area, declared in depends.items():
        for dependency in sorted(declared):
            if not fnmatch.filter(depends, dependency):
                faults.append(f"{area}: DEPENDS names {dependency}, which is no area")

    for circle in circles(depends):
        faults.append("circle between areas: " + " -> ".join(circle))

    def declares(area, other):
        return any(fnmatch.fnmatchcase(other, dependency) for dependency in depends[area])

    def resolve(including, name):
        for base in (source_root, generated_root, os.path.dirname(including)):
            candidate = os.path.realpath(os.path.join(base, name))
            if candidate in owner:
                return candidate
        return None

    for path, area in sorted(owner.items()):
        if not path.endswith((".cpp", ".h")) or not os.path.exists(path):
            continue
        relative = os.path.relpath(path, source_root)
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        for name in INCLUDE.findall(text):
            target = resolve(path, name)
            if target is None:
                faults.append(f"{relative}: includes \"{name}\", a file of no area")
                continue
            included = owner[target]
            if included == area:
                continue
            forbidden = FORBIDDEN.get(layer(area), ())
            if layer(included) in forbidden:
                faults.append(f"{relative}: {layer(area)}/ never includes {layer(included)}/ (\"{name}\")")
            elif not declares(area, included):
                faults.append(f"{relative}: includes \"{name}\" of {included}, which {area} does not declare in DEPENDS")

    for directory, _, files in os.walk(source_root):
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.realpath(os.path.join(directory, file))
            if path not in owner:
                faults.append(f"{os.path.relpath(path, source_root)}: listed in no area's CMakeLists.txt")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print(f"layering holds: {len(depends)} areas, {len(owner)} files")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
