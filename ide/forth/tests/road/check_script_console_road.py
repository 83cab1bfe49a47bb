#!/usr/bin/env python3
"""The Script Console of the real IDE, typed into as a user does: the window comes by its menu
item, a click puts the caret in its JavaScript page, and each line typed with Return gets its
answer under it. Names nothing defines are reported with node's reason for the ReferenceError
it raises on the same line (node runs each line here too), and lines node answers quietly or
with a value get the same answer. A screenshot goes into the work directory.

    check_script_console_road.py <dravoombrel> <source dir> <work dir>
"""
import json
import re
import shutil
import subprocess

import road

r = road.Road(tools=("xdotool", "import", "node"))
LINES = ["nosuchname", "words-unknown-xyz", "typeof nosuchname", "var kept = 6; kept * 7", "kept", "'nosuchname'"]

# node's answer for each line, in one context as the console keeps one.
driver = r"""
const vm = require('vm'); const context = vm.createContext({});
const out = [];
for (const line of JSON.parse(process.argv[1])) {
  try { const v = vm.runInContext(line, context); out.push(v === undefined ? {kind: 'none'} : {kind: 'value', text: String(v)}); }
  catch (e) { out.push({kind: 'error', name: e.name, message: e.message}); }
}
console.log(JSON.stringify(out));
"""
node = json.loads(subprocess.run(["node", "-e", driver, json.dumps(LINES)], capture_output=True, text=True,
                                 check=True).stdout)

ide = r.start_ide()
ide.open_window("Script Console")
shown = ide.wait_for("the Script Console", lambda t: re.search(r"log JavaScriptConsole \d+ lines @(\d+),(\d+)", t), 20)
if not shown:
    r.finish()
road.click(int(shown.group(1)), int(shown.group(2)))
ide.wait_for("the caret in the console", lambda t: road.focus(t).startswith("JavaScriptConsole"), 10)


def console_lines(text):
    lines, inside = [], False
    for line in road.section(text, "Script Console"):
        if line.startswith("  log "):
            inside = line.startswith("  log JavaScriptConsole")
            continue
        if inside and line.startswith("    line "):
            lines.append(line[len("    line "):])
    return lines


for typed, expected in zip(LINES, node):
    before = len(console_lines(ide.dump()))
    road.type_text(typed)
    road.key("Return")
    text = ide.wait_for(f"the answer to {typed!r}",
                        lambda t: t if len(console_lines(t)) > before + (0 if expected["kind"] == "none" else 1)
                        and console_lines(t)[-1] == ">" else None, 20)
    lines = console_lines(text or "")
    at = max((i for i, l in enumerate(lines) if l == ">" + typed), default=-1)
    answer = lines[at + 1:-1] if at >= 0 else None
    if expected["kind"] == "error":
        r.check(answer and len(answer) == 1 and answer[0].endswith(": " + expected["message"]),
                f"{typed!r}: the console answers {answer}, node raises {expected['name']}: {expected['message']}")
    elif expected["kind"] == "value":
        r.check(answer == [expected["text"]], f"{typed!r}: the console answers {answer}, node {expected['text']!r}")
    else:
        r.check(answer == [], f"{typed!r}: the console answers {answer}, node nothing")
r.screenshot("script-console")
r.check(ide.exit() is not None, "the IDE did not end after Alt+F4")
r.finish()
