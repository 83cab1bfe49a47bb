#!/usr/bin/env python3
"""Pixel spans of the progress bar and range meter, computed from the published formulas.

Input lines: "bar <inner width> <total> <progress>" or
             "range <inner width> <total> <start> <length>".
Output, one line each: the filled width of a bar (0 when total or progress is 0 or less;
ceil(progress / total * iw)), or "<position> <width>" of a range (position =
floor(start / total * iw), width = ceil(length / total * iw), one less when position + width
passes iw).
"""
import math
import sys

for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == 'bar':
        iw, total, progress = map(int, f[1:])
        print(math.ceil(progress / total * iw) if total > 0 and progress > 0 else 0)
    else:
        iw, total, start, length = map(int, f[1:])
        position = math.floor(start / total * iw)
        width = math.ceil(length / total * iw)
        if position + width > iw:
            width -= 1
        print(position, width)
