#!/usr/bin/python3
"""Lays the layout corpus out in headless Chromium and writes the golden rectangles.

For every NAME.html in the corpus folder it writes NAME.json: the border-box rectangle
[x, y, width, height] of every element with an id, in viewport coordinates, exactly as
tarvoui-layout-dump prints it. The Chromium version goes to CHROMIUM_VERSION.

A corpus document is body markup with an optional first line "<!-- viewport W H -->"
(default 800 x 600) and an optional <style> element; the harness prelude sheet
(corpus_prelude.css) and the box test font come first.

usage: render_chromium.py CORPUS_DIR [OUT_DIR]   (OUT_DIR defaults to CORPUS_DIR)
       render_chromium.py --check CORPUS_DIR    compare a fresh rendering with the golden
                                                files (exit 77 when chromium is missing)
"""
import html as html_escape
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM_CANDIDATES = ["/usr/bin/chromium", "/usr/bin/chromium-browser"]
VIEWPORT_RE = re.compile(r"^<!--\s*viewport\s+(\d+)\s+(\d+)\s*-->")
STYLE_RE = re.compile(r"<style>(.*?)</style>", re.S)
FONT_CHECK_TEXT = "abcd"  # four 1 em boxes: 40 px at the prelude's 10 px


def split_document(text):
    width, height = 800, 600
    m = VIEWPORT_RE.match(text)
    if m:
        width, height = int(m.group(1)), int(m.group(2))
        text = text[m.end():]
    css = ""
    s = STYLE_RE.search(text)
    if s:
        css = s.group(1)
        text = text[:s.start()] + text[s.end():]
    return width, height, css, text.strip()


SKIP = 77
TOLERANCE = 1.0 / 64.0


def chromium_path(check):
    for p in CHROMIUM_CANDIDATES:
        if os.access(p, os.X_OK):
            return p
    if check:
        print("chromium is not installed")
        sys.exit(SKIP)
    sys.exit("chromium is not installed")


def chromium_argv(binary, profile):
    argv = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--hide-scrollbars", "--force-device-scale-factor=1", "--allow-file-access-from-files",
            "--user-data-dir=" + profile, "--virtual-time-budget=20000", "--dump-dom"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv


HARNESS_SCRIPT = """
async function measure(frame) {
  const doc = frame.contentDocument;
  await doc.fonts.load('10px TarvoBox');
  await doc.fonts.ready;
  const probe = doc.createElement('span');
  probe.style.cssText = 'font:10px TarvoBox;position:absolute;white-space:nowrap';
  probe.textContent = '%s';
  doc.body.appendChild(probe);
  const probeWidth = probe.getBoundingClientRect().width;
  probe.remove();
  const rects = {};
  const controls = [];
  for (const e of doc.querySelectorAll('[id]')) {
    const r = e.getBoundingClientRect();
    rects[e.id] = [r.x, r.y, r.width, r.height];
    if (/^(INPUT|SELECT|TEXTAREA)$/.test(e.tagName)) controls.push(e.id);
  }
  return {name: frame.dataset.name, probeWidth, rects, controls};
}
window.onload = async () => {
  const out = [];
  for (const f of document.querySelectorAll('iframe')) out.push(await measure(f));
  const pre = document.createElement('pre');
  pre.id = 'result';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
};
""" % FONT_CHECK_TEXT


def write_frames(tmp, corpus, names):
    prelude = open(os.path.join(HERE, "corpus_prelude.css")).read()
    frames = []
    for name in names:
        w, h, css, body = split_document(open(os.path.join(corpus, name + ".html")).read())
        page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
                "@font-face{font-family:TarvoBox;src:url(box.ttf)}\n" + prelude + css +
                "</style></head><body>" + body + "</body></html>")
        with open(os.path.join(tmp, name + ".page.html"), "w") as f:
            f.write(page)
        frames.append("<iframe data-name='%s' src='%s' width='%d' height='%d' scrolling='no' "
                      "style='border:0;display:block'></iframe>" %
                      (html_escape.escape(name), html_escape.escape(name + ".page.html"), w, h))
    harness = ("<!DOCTYPE html><html><head><meta charset='utf-8'><script>" + HARNESS_SCRIPT +
               "</script></head><body style='margin:0'>" + "".join(frames) + "</body></html>")
    path = os.path.join(tmp, "harness.html")
    with open(path, "w") as f:
        f.write(harness)
    return path


def text_pixels_box(pixels, width, rect):
    """Bounding box of the dark pixels inside rect: the box font's glyphs of a control's text
    (borders and backgrounds of control documents are light or red)."""
    x0, y0, w, h = (int(round(v)) for v in rect)
    found = None
    for y in range(max(0, y0), min(len(pixels) // (3 * width), y0 + h)):
        row = y * width * 3
        for x in range(max(0, x0), min(width, x0 + w)):
            r, g, b = pixels[row + 3 * x:row + 3 * x + 3]
            if r < 96 and g < 96 and b < 96:
                if found is None:
                    found = [x, y, x + 1, y + 1]
                else:
                    found = [min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1)]
    return None if found is None else [found[0], found[1], found[2] - found[0], found[3] - found[1]]


def control_text_rects(binary, tmp, corpus, result):
    """Chromium keeps a control's text out of reach of scripts: its rectangle comes from a
    screenshot of the document instead, as "ID/text"."""
    w, h, _, _ = split_document(open(os.path.join(corpus, result["name"] + ".html")).read())
    # The headless window is never narrower than 500 px and its viewport 143 px shorter.
    shot_width = max(500, w)
    shot = os.path.join(tmp, result["name"] + ".png")
    profile = os.path.join(tmp, "shot-profile")
    os.makedirs(profile, exist_ok=True)
    argv = [a for a in chromium_argv(binary, profile) if a != "--dump-dom"]
    subprocess.run(argv + ["--screenshot=" + shot, "--window-size=%d,%d" % (shot_width, h + 143),
                           "file://" + os.path.join(tmp, result["name"] + ".page.html")],
                   capture_output=True, timeout=120, check=True)
    pixels = subprocess.run(["convert", shot, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    for control in result["controls"]:
        box = text_pixels_box(pixels, shot_width, result["rects"][control])
        if box is not None:
            result["rects"][control + "/text"] = box


def format_rects(rects):
    # One element per line, ids sorted, numbers as JSON prints them: stable diffs.
    lines = ["  %s: [%s]" % (json.dumps(k), ", ".join(json.dumps(v) for v in rects[k]))
             for k in sorted(rects)]
    return "{\n" + ",\n".join(lines) + "\n}\n"


def compare(corpus, fresh):
    """Differences between the golden files and a fresh rendering, one text per mismatch."""
    problems = []
    for name in sorted(f for f in os.listdir(fresh) if f.endswith(".json")):
        golden_path = os.path.join(corpus, name)
        if not os.path.exists(golden_path):
            problems.append("%s: no golden file" % name)
            continue
        want = json.load(open(golden_path))
        got = json.load(open(os.path.join(fresh, name)))
        for key in sorted(set(want) | set(got)):
            a, b = want.get(key), got.get(key)
            if a is None or b is None or any(abs(x - y) > TOLERANCE for x, y in zip(a, b)):
                problems.append("%s #%s: golden %s, chromium now %s" % (name, key, a, b))
    return problems


def main():
    check = len(sys.argv) == 3 and sys.argv[1] == "--check"
    if not check and len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    corpus = sys.argv[2] if check else sys.argv[1]
    out_dir = sys.argv[2] if len(sys.argv) == 3 and not check else corpus
    if check:
        fresh = tempfile.mkdtemp(prefix="tarvoui-layout-check-")
        try:
            render(corpus, fresh, check=True)
            problems = compare(corpus, fresh)
        finally:
            shutil.rmtree(fresh, ignore_errors=True)
        for p in problems:
            print(p)
        sys.exit(1 if problems else 0)
    render(corpus, out_dir, check=False)


def render(corpus, out_dir, check):
    names = sorted(f[:-5] for f in os.listdir(corpus) if f.endswith(".html"))
    binary = chromium_path(check)
    tmp = tempfile.mkdtemp(prefix="tarvoui-layout-")
    try:
        font = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_box_font.py"),
                               os.path.join(tmp, "box.ttf")], capture_output=True, text=True)
        if font.returncode != 0:
            print("cannot make the box font (python3-fonttools):\n" + font.stderr[-1000:])
            sys.exit(SKIP if check else 1)
        harness = write_frames(tmp, corpus, names)
        profile = os.path.join(tmp, "profile")
        os.mkdir(profile)
        done = subprocess.run(chromium_argv(binary, profile) + ["file://" + harness],
                              capture_output=True, text=True, timeout=300)
        m = re.search(r'<pre id="result">(.*?)</pre>', done.stdout, re.S)
        if not m:
            sys.exit("chromium produced no result:\n" + done.stderr[-2000:])
        results = json.loads(html_escape.unescape(m.group(1)))
        for r in results:
            if r["controls"]:
                control_text_rects(binary, tmp, corpus, r)
        version = subprocess.run([binary, "--version"], capture_output=True, text=True).stdout.strip()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    bad = [r["name"] for r in results if r["probeWidth"] != 10 * len(FONT_CHECK_TEXT)]
    if bad:
        sys.exit("the box font was not used in: " + ", ".join(bad))
    os.makedirs(out_dir, exist_ok=True)
    for r in results:
        with open(os.path.join(out_dir, r["name"] + ".json"), "w") as f:
            f.write(format_rects(r["rects"]))
    with open(os.path.join(out_dir, "CHROMIUM_VERSION"), "w") as f:
        f.write(version + "\n")
    print("%d documents, %s" % (len(results), version))


if __name__ == "__main__":
    main()
