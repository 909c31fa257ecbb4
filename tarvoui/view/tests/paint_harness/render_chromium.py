#!/usr/bin/python3
"""Renders the paint corpus in headless Chromium and writes each document's screenshot as the
golden PNG beside it (NAME.png), with the Chromium version in CHROMIUM_VERSION.

usage: render_chromium.py CORPUS_DIR
Each document starts with "<!-- viewport W H -->" and holds one <style> element; the layout
harness's prelude sheet and box test font come first. The window is larger than any viewport
(headless windows are never narrower than 500 px and lose 143 px of height); the test crops the
top-left viewport. Exits 77 when Chromium or fontTools is missing.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUT_HARNESS = os.path.join(HERE, "..", "..", "..", "tests", "layout_harness")
WINDOW = (800, 743)


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def split_document(text):
    m = re.match(r"<!-- viewport (\d+) (\d+) -->", text)
    w, h = (int(m.group(1)), int(m.group(2))) if m else (800, 600)
    s = text.find("<style>")
    css, body = "", text
    if s >= 0:
        e = text.find("</style>", s)
        css = text[s + 7:e]
        body = text[:s] + text[e + 8:]
    body = re.sub(r"<!-- viewport \d+ \d+ -->", "", body).strip()
    return w, h, css, body


def render(browser, tmp, corpus, name):
    prelude = open(os.path.join(LAYOUT_HARNESS, "corpus_prelude.css")).read()
    _, _, css, body = split_document(open(os.path.join(corpus, name + ".html")).read())
    page = os.path.join(tmp, name + ".page.html")
    with open(page, "w") as f:
        f.write("<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
                "@font-face{font-family:TarvoBox;src:url(box.ttf)}\n" + prelude + css +
                "</style></head><body>" + body + "</body></html>")
    profile = tempfile.mkdtemp(dir=tmp)
    args = [browser, "--headless", "--disable-gpu", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-first-run",
            "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
            "--allow-file-access-from-files", "--virtual-time-budget=3000",
            "--window-size=%d,%d" % WINDOW, "--screenshot=" + os.path.join(corpus, name + ".png"),
            "file://" + page]
    if os.geteuid() == 0:
        args.insert(2, "--no-sandbox")
    r = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise RuntimeError("%s: %s" % (name, r.stderr[-500:]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    corpus = os.path.abspath(sys.argv[1])
    browser = chromium()
    if not browser:
        print("chromium is missing")
        sys.exit(77)
    names = sorted(f[:-5] for f in os.listdir(corpus) if f.endswith(".html"))
    with tempfile.TemporaryDirectory() as tmp:
        # Images the documents name, beside the pages as the test registers them by name.
        for f in os.listdir(corpus):
            if f.endswith(".image.png"):
                shutil.copy(os.path.join(corpus, f), tmp)
        font = subprocess.run(["/usr/bin/python3", os.path.join(LAYOUT_HARNESS, "make_box_font.py"),
                               os.path.join(tmp, "box.ttf")], capture_output=True, text=True)
        if font.returncode != 0:
            print("cannot make the box font (python3-fonttools):\n" + font.stderr[-1000:])
            sys.exit(77)
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            list(pool.map(lambda n: render(browser, tmp, corpus, n), names))
    version = subprocess.run([browser, "--version"], capture_output=True, text=True).stdout.strip()
    with open(os.path.join(corpus, "CHROMIUM_VERSION"), "w") as f:
        f.write(version + "\n")


if __name__ == "__main__":
    main()
