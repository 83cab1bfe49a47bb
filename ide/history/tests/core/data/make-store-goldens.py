#!/usr/bin/env python3
"""Writes the golden store texts of the history tests from the store format's rules alone
(printable record stream, layout 9), independently of the C++ writer.

Run from this directory; the files go to stores/."""
import datetime

def num(v):
    return b"%d\n" % v

def byte(b):
    if 0x20 <= b <= 0x7e and b != 0x5c:
        return bytes([b])
    signed = b - 256 if b >= 128 else b
    return b"\\%d%d%d" % ((signed >> 6) & 7, (b >> 3) & 7, b & 7)

def string(s):
    if s is None:
        return num(-1)
    data = s.encode("utf-16-be")
    return num(len(data)) + b"".join(byte(b) for b in data)

def julian(d):
    # Julian day number of a Gregorian date (Qt's toJulianDay).
    return d.toordinal() + 1721425

def datetime_(dt):
    if dt is None:
        return num(0) + num(0)
    ms = ((dt.hour * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.microsecond // 1000
    return num(julian(dt.date())) + num(ms)

def record(url, title, visits=0, last_visited=None, last_closed=None, rating=0, category="",
           pinned=False, user_tags=(), internal_tags=None, channel=None, content=None,
           content_type=None, published=None, level=0, fill=0, line=-1):
    out = string(url) + string(title) + num(visits) + datetime_(last_visited) + datetime_(last_closed)
    out += num(rating) + string(category or "Uncategorized") + num(1 if pinned else 0)
    out += num(len(user_tags)) + b"".join(string(t) for t in user_tags) + string(internal_tags)
    out += string(channel) + string(content) + string(content_type) + datetime_(published)
    out += num(level) + num(fill) + num(-1) + num(line)
    return out

def write(name, *records):
    with open("stores/" + name, "wb") as f:
        f.write(num(9) + b"".join(records))

write("empty.txt")
write("two-records.txt",
      record("/w/a.c", "a\\b", visits=2, line=7),
      record("http://example.org/x", "Caf\u00e9 \u4e2d", last_visited=datetime.datetime(2003, 6, 10, 4, 0),
             rating=4, category="Web", pinned=True, user_tags=("t1",), internal_tags="", channel="News",
             content="<p>\u0080</p>", content_type="html", level=2, fill=3))
