#!/usr/bin/env python3
"""The layering check on small planted trees: each fault is found and named; a sound tree passes."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layering.py")


class PlantedTree:
    """A source tree with three areas: core/utils, shared/widgets (needs core/utils) and
    features/sales (needs both)."""

    def __init__(self, root):
        self.root = root
        self.files = {
            "core/utils/ids.h": "#pragma once\n",
            "shared/widgets/chip.h": '#include "core/utils/ids.h"\n',
            "features/sales/sales_module.cpp": '#include "shared/widgets/chip.h"\n#include "core/utils/ids.h"\n',
            "features/cash/cash_module.cpp": "",
        }
        self.depends = {
            "core/utils": [],
            "shared/widgets": ["core/utils"],
            "features/sales": ["core/*", "shared/widgets"],
            "features/cash": [],
        }

    def write(self, unlisted=()):
        for name, text in self.files.items():
            path = os.path.join(self.root, "src", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
        areas = []
        for area, depends in self.depends.items():
            sources = [os.path.join(self.root, "src", name) for name in self.files
                       if name.startswith(area + "/") and name not in unlisted]
            areas.append({"area": area, "target": area, "sources": sources, "depends": depends})
        manifest = os.path.join(self.root, "areas.json")
        with open(manifest, "w", encoding="utf-8") as handle:
            json.dump({"source_root": os.path.join(self.root, "src"),
                       "generated_root": os.path.join(self.root, "generated"), "areas": areas}, handle)
        return manifest


def check(manifest):
    run = subprocess.run([sys.executable, CHECKER, manifest], capture_output=True, text=True)
    return run.returncode, run.stdout


class LayeringCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.tree = PlantedTree(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def test_a_sound_tree_passes(self):
        code, output = check(self.tree.write())
        self.assertEqual(code, 0, output)

    def test_each_planted_fault_is_found(self):
        cases = [
            ("core/utils/ids.h", '#include "features/sales/sales_module.cpp"\n',
             'core/ never includes features/'),
            ("shared/widgets/chip.h", '#include "features/cash/cash_module.cpp"\n',
             'shared/ never includes features/'),
            ("features/cash/cash_module.cpp", '#include "shared/widgets/chip.h"\n',
             'which features/cash does not declare in DEPENDS'),
            ("features/cash/cash_module.cpp", '#include "features/cash/gone.h"\n',
             'a file of no area'),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, expected=expected):
                original = self.tree.files[name]
                self.tree.files[name] = original + text
                code, output = check(self.tree.write())
                self.tree.files[name] = original
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_each_planted_circle_is_found_and_printed(self):
        cases = [
            ({"features/cash": ["features/sales"], "features/sales": ["core/*", "shared/widgets", "features/cash"]},
             ["circle between areas: features/cash -> features/sales -> features/cash"]),
            ({"features/cash": ["features/sales"], "features/sales": ["core/*", "shared/widgets", "features/*"]},
             ["circle between areas: features/cash -> features/sales -> features/cash"]),
            ({"features/cash": ["features/stock"], "features/stock": ["features/sales"],
              "features/sales": ["core/*", "shared/widgets", "features/cash"]},
             ["circle between areas: features/cash -> features/stock -> features/sales -> features/cash"]),
        ]
        for depends, expected in cases:
            with self.subTest(depends=depends):
                original = dict(self.tree.depends)
                self.tree.depends.update(depends)
                code, output = check(self.tree.write())
                self.tree.depends = original
                self.assertEqual(code, 1, output)
                circles = [line for line in output.splitlines() if line.startswith("circle between areas")]
                self.assertEqual(circles, expected, output)

    def test_two_circles_through_one_area_are_each_printed(self):
        self.tree.depends["features/cash"] = ["features/sales"]
        self.tree.depends["features/stock"] = ["features/sales"]
        self.tree.depends["features/sales"] = ["core/*", "shared/widgets", "features/cash", "features/stock"]
        code, output = check(self.tree.write())
        self.assertEqual(code, 1, output)
        self.assertIn("circle between areas: features/cash -> features/sales -> features/cash", output)
        self.assertIn("circle between areas: features/sales -> features/stock -> features/sales", output)
        self.assertIn("2 layering fault(s)", output)

    def test_a_dependency_both_ways_outside_the_feature_areas_is_no_circle_fault(self):
        self.tree.depends["core/utils"] = ["shared/widgets"]
        code, output = check(self.tree.write())
        self.assertNotIn("circle", output)

    def test_a_file_no_area_lists_is_found(self):
        code, output = check(self.tree.write(unlisted=("features/cash/cash_module.cpp",)))
        self.assertEqual(code, 1, output)
        self.assertIn("features/cash/cash_module.cpp: listed in no area's CMakeLists.txt", output)


if __name__ == "__main__":
    unittest.main()
