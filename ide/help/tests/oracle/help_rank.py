#!/usr/bin/env python3
"""An independent model of the help's full-text ranking and global-find snippets.

help_rank.py <cache.json> <cache directory> <queries file> <spotlight texts file>

Reads the JSON description that the cache writer turns into a cache, and prints as JSON, for every
query line, the result rows [title, url, hex hits], and for every spotlight line the hits
[url, title, content, relevance]. Written from the written rules only, not from the C++ code.
"""
import json
import os
import re
import sys

WORD = re.compile(r"[A-Za-z0-9!#$%&\-/@\\_]+")


def clean(path):
    return os.path.normpath(path).replace("//", "/")


def flatten(record, directory, parent_titles, out, depth):
    url = record.get("url", "")
    external = url.startswith("http:")
    if url and not external:
        url = clean(directory + "/" + url)
    entry = {"title": record.get("title", ""), "url": url, "id": record.get("id", 0),
             "path": parent_titles + [record.get("title", ""), url]}
    out.append(entry)
    for child in record.get("children", []):
        flatten(child, directory, entry["path"], out, depth + 1)


def normalize_title(t):
    return re.sub(r"^[.\d\s]*", "", t)


def breadcrumb(path):
    n = len(path)
    if n == 6 or n == 8:
        start = n - 4
    elif n >= 10:
        start = n - 8
    else:
        start = 0  # one level, and two levels (the whole path)
    return " > ".join(normalize_title(path[i]) for i in range(start, n, 2))


def fuzzy(word, key):
    if key not in word:
        return -1
    m = re.search(r"\w+", word)
    if not m:
        return -1
    return m.start() if m.group(0) == key else -1


def ends_clause(w):
    return w[-1:] in (".", ";", ":")


def mark(w, k, key):
    return w[:k] + "<b>" + w[k:k + len(key)] + "</b>" + w[k + len(key):]


def highlight(words, key):
    out = []
    n = len(words)
    i = 0
    while i < n:
        k = fuzzy(words[i].lower(), key)
        if k >= 0:
            start = max(0, i - 5)
            for s in range(i - 1, start - 1, -1):
                if s == 0 or ends_clause(words[s - 1]):
                    start = s
                    break
            if start > 0 and (not out or out[-1] != "..."):
                out.append("...")
            out.extend(words[start:i])
            out.append(mark(words[i], k, key))
            last = None
            for j in range(i + 1, n):
                kj = fuzzy(words[j].lower(), key)
                out.append(mark(words[j], kj, key) if kj >= 0 else words[j])
                if ends_clause(words[j]) or j - (i + 1) > 20:
                    last = j
                    break
            if last is None:
                break
            i = last
            out.append("...")
        if len(out) > 30:
            break
        i += 1
    return out if out else words[:30]


def snippet(page, key):
    text = re.sub(r"<title.*?>.*?</title>|\n|<h([1-6]).*?>.*?</h\1>|<br.*?/>|<br.*?>", " ", page,
                  flags=re.S)
    text = re.sub(r"<[^>]*>?", "", text)
    words = text.split()
    if not words:
        return ""
    return " ".join(highlight(words, key)) + "<br/>"


def main():
    desc = json.load(open(sys.argv[1]))
    directory = os.path.abspath(sys.argv[2])
    entries = []
    flatten(desc["root"], directory, [], entries, 1)
    by_id = {}
    for e in entries:
        by_id.setdefault(e["id"], e)
    by_url = {}
    for e in entries:
        by_url.setdefault(e["url"], e)
    words = desc["words"]

    def pages_of(word):
        for w in words:
            if w["word"] == word:
                return w["pages"]
        return None

    def collect(pages, results):
        for pid, count in pages:
            e = by_id.get(pid)
            if e is None:
                continue
            r = results.setdefault(e["url"], [e["title"], 0])
            r[1] += count

    out = {"queries": [], "spotlight": []}
    for line in open(sys.argv[3]).read().splitlines():
        results = {}
        for w in WORD.findall(line):
            pages = pages_of(w.lower())
            if pages is not None:
                collect(pages, results)
        # Most hits first; of equal counts the greater URL first.
        ordered = sorted(sorted(results.items(), reverse=True), key=lambda kv: -kv[1][1])
        out["queries"].append([[r[0], url, format(r[1], "x")] for url, r in ordered])
    for text in open(sys.argv[4]).read().splitlines():
        hits = []
        found = next((w for w in words if text and w["word"].lower().startswith(text.lower())), None)
        if found is not None:
            results = {}
            collect(found["pages"], results)
            for url in sorted(results):
                title = " ".join(re.sub(r"^[\d.]*", "", results[url][0]).split())
                if url in by_url:
                    title = breadcrumb(by_url[url]["path"])
                try:
                    content = snippet(open(url, encoding="utf-8").read(), text.lower())
                except OSError:
                    content = None
                hits.append([url, title, content, results[url][1]])
        out["spotlight"].append(hits)
    json.dump(out, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
