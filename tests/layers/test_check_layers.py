#!/usr/bin/env python3
"""The layer check on small trees: each case is a layer order, targets, files and an allowed
list, with the problems the check must report (as fragments of its messages)."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# Layer order of every case: "low" below "mid" below "high"; "low/gui" sits above "mid".
FOLDERS = ["low", "mid", "low/gui", "high"]

CASES = [
    {"name": "downward links and includes pass",
     "targets": [("lib_low", "low", True, []), ("lib_mid", "mid", True, ["lib_low", "Qt6::Core"]),
                 ("lib_high", "high", True, ["$<LINK_ONLY:lib_mid>"])],
     "files": {"mid/m.cpp": '#include "low/l.h"\n#include "mid/m.h"\n#include <QString>\n'},
     "problems": []},
    {"name": "an upward link",
     "targets": [("lib_low", "low", True, ["lib_mid"]), ("lib_mid", "mid", True, [])],
     "problems": ["library lib_low (low, layer 0) links lib_mid (mid, layer 1)"]},
    {"name": "a link through a directory tag is still a link",
     "targets": [("lib_low", "low", True, ["lib_high::@(0x1234)"]), ("lib_high", "high", True, [])],
     "problems": ["links lib_high"]},
    {"name": "a cycle inside one layer",
     "targets": [("lib_a", "low", True, ["lib_b"]), ("lib_b", "low", True, ["lib_a"])],
     "problems": ["link cycle: lib_a -> lib_b -> lib_a"]},
    {"name": "a library linking a test helper",
     "targets": [("lib_low", "low", True, ["testsupport"]), ("testsupport", "tests/common", False, [])],
     "problems": ["links testsupport (tests"]},
    {"name": "a library's test linking a library above it",
     "targets": [("lib_low", "low", True, []), ("lib_high", "high", True, []),
                 ("low_tests", "low", False, ["lib_low", "$<LINK_ONLY:lib_high>"])],
     "problems": ["target low_tests (low, layer 0) links lib_high (high, layer 3)"]},
    {"name": "tests link the test helpers, which may link anything; the top layer links anything",
     "targets": [("lib_low", "low", True, []), ("lib_high", "high", True, []),
                 ("low_tests", "low", False, ["lib_low", "testsupport"]),
                 ("testsupport", "tests/common", False, ["lib_high"]),
                 ("high_tests", "high", False, ["lib_low", "lib_high"])],
     "problems": []},
    {"name": "an upward include, outside and inside tests/",
     "files": {"low/l.cpp": '#include "low/l.h"\n  # include "mid/m.h"\n',
               "low/tests/t.cpp": '#include "low/l.h"\n#include "high/h.h"\n',
               "low/tests/gui/g.cpp": '#include "mid/m.h"\n',
               "low/sub/tests/s.h": '#include "high/h.h"\n'},
     "problems": ["low/l.cpp:2: low (layer 0) includes mid/m.h (mid, layer 1)",
                  "low/tests/t.cpp:2: low (layer 0) includes high/h.h (high, layer 3)",
                  "low/tests/gui/g.cpp:1: low (layer 0) includes mid/m.h",
                  "low/sub/tests/s.h:1: low (layer 0) includes high/h.h"]},
    {"name": "test helpers are for tests only",
     "files": {"low/tests/t.cpp": '#include "tests/common/TestUtil.h"\n',
               "mid/m.cpp": '#include "tests/common/TestUtil.h"\n'},
     "problems": ["mid/m.cpp:1: mid (layer 1) includes tests/common/TestUtil.h"]},
    {"name": "a nested folder's tests belong to it",
     "files": {"low/gui/tests/v.cpp": '#include "mid/m.h"\n#include "low/gui/v.h"\n',
               "low/tests/t.cpp": '#include "low/gui/v.h"\n'},
     "problems": ["low/tests/t.cpp:1: low (layer 0) includes low/gui/v.h (low/gui, layer 2)"]},
    {"name": "a nested folder has its own layer",
     "files": {"low/gui/v.cpp": '#include "mid/m.h"\n', "low/l.cpp": '#include "low/gui/v.h"\n'},
     "problems": ["low/l.cpp:1: low (layer 0) includes low/gui/v.h (low/gui, layer 2)"]},
    {"name": "an allowed include with its reason",
     "files": {"low/l.cpp": '#include "mid/m.h"\n'},
     "allowed": "low mid/m.h   the reason\n",
     "problems": []},
    {"name": "an allowed line without a reason, and one that matches nothing",
     "files": {"low/l.cpp": '#include "mid/m.h"\n'},
     "allowed": "# comment\nlow mid/m.h\nlow lib_gone  it went\n",
     "problems": ["allowed.txt:2: 'low mid/m.h' gives no reason",
                  "low/l.cpp:1: low (layer 0) includes mid/m.h",
                  "allowed.txt:3: 'low lib_gone' matches no include or link"]},
]


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for case in CASES:
            with self.subTest(case["name"]), tempfile.TemporaryDirectory() as root:
                for path, text in case.get("files", {}).items():
                    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write(text)
                graph = os.path.join(root, "graph.txt")
                with open(graph, "w", encoding="utf-8") as f:
                    f.write("folders\t" + ";".join(FOLDERS) + "\n")
                    for name, folder, layered, links in case.get("targets", []):
                        kind = "STATIC_LIBRARY" if layered else "EXECUTABLE"
                        f.write(f"{name}\t{kind}\t{folder}\t{'ON' if layered else 'NOTFOUND'}\t"
                                + ";".join(links) + "\n")
                allowed = os.path.join(root, "allowed.txt")
                with open(allowed, "w", encoding="utf-8") as f:
                    f.write(case.get("allowed", ""))
                problems = check_layers.check(root, graph, allowed)
                for expected in case["problems"]:
                    self.assertTrue(any(expected in p for p in problems), f"{expected!r} not in {problems}")
                self.assertEqual(len(problems), len(case["problems"]), problems)


if __name__ == "__main__":
    unittest.main()
