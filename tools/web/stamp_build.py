#!/usr/bin/python3
"""Writes the service worker of a built page: its list of every file of the build and a
build name from their contents, so that each new build has a cache of its own.

    stamp_build.py DIST_DIR     (reads DIST_DIR/sw.js, the template, and writes it in place)
"""
import hashlib
import json
import os
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    dist = sys.argv[1]
    files = []
    for root, _, names in os.walk(dist):
        for n in names:
            rel = os.path.relpath(os.path.join(root, n), dist).replace(os.sep, "/")
            if rel != "sw.js":
                files.append(rel)
    files.sort()
    digest = hashlib.sha256()
    for rel in files:
        digest.update(rel.encode() + b"\0")
        with open(os.path.join(dist, rel), "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    build = digest.hexdigest()[:16]
    path = os.path.join(dist, "sw.js")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "@BUILD@" not in text or "@FILES@" not in text:
        sys.exit("stamp_build: " + path + " is not the service worker template")
    listed = ["./"] + ["./" + rel for rel in files]
    text = text.replace("'@BUILD@'", json.dumps(build)).replace("@FILES@", json.dumps(listed))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(dist, "build.txt"), "w", encoding="utf-8") as f:
        f.write(build + "\n")
    print("stamp_build: build " + build + ", " + str(len(files)) + " files")


if __name__ == "__main__":
    main()
