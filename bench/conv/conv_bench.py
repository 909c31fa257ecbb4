"""The /conv benchmark: Quorvantix and its peers convert the same files to the same targets at the
same settings, runs of ours and of the peers alternating so that a busy machine slows both alike.
Each contender's median wall time (process start included) and peak resident memory (wait4) are
printed with the ratio ours/peer; the outputs are checked against each other (PSNR and size) and
against the acceptance bounds. Exit status 1 when any check misses."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

QUALITY = 75
BIG = (6000, 4000)      # 24 MP
MEDIUM = (4000, 3000)   # 12 MP
SMALL = (1600, 1200)    # 2 MP
SMALL_FILES = 50
RESIZE_WIDTH = 1920
PNG_LEVEL = 6


def run_stages(stages, cwd, env, stdin_text=None):
    """Runs the stages joined by pipes; returns (seconds, peak RSS of the stages in MiB)."""
    start = time.perf_counter()
    procs, prev = [], None
    for i, argv in enumerate(stages):
        stdin = prev.stdout if prev else (subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL)
        stdout = subprocess.PIPE if i + 1 < len(stages) else subprocess.DEVNULL
        p = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, cwd=cwd, env=env)
        if prev:
            prev.stdout.close()
        procs.append(p)
        prev = p
    if stdin_text is not None:
        # The list stays open until the run ends: closing it asks /conv to stop.
        procs[0].stdin.write(stdin_text.encode())
        procs[0].stdin.flush()
    peak, codes = 0, []
    for p in reversed(procs):
        _, status, usage = os.wait4(p.pid, 0)
        codes.append(os.waitstatus_to_exitcode(status))
        peak = max(peak, usage.ru_maxrss)
    if stdin_text is not None:
        procs[0].stdin.close()
    elapsed = time.perf_counter() - start
    if any(codes):
        raise RuntimeError(f"{stages} failed with {codes}")
    return elapsed, peak / 1024


class Contender:
    def __init__(self, name, stages, output, stdin_text=None, cwd=None, before=None):
        self.name, self.stages, self.output, self.stdin_text = name, stages, output, stdin_text
        self.cwd, self.before = cwd, before
        self.times, self.peak = [], 0.0

    def run_once(self, env):
        if self.before:
            self.before()
        elif self.output and os.path.exists(self.output):
            os.remove(self.output)
        t, rss = run_stages(self.stages, self.cwd or os.path.dirname(self.output or "/"), env, self.stdin_text)
        self.times.append(t)
        self.peak = max(self.peak, rss)

    @property
    def median(self):
        return statistics.median(self.times)


def psnr(a, b):
    """ImageMagick's PSNR of two images over their colour channels. Measured by a child process, so
    that this one never holds an image: a child's peak memory counts its parent's at the fork."""
    r = subprocess.run(["compare", "-metric", "PSNR", "-alpha", "off", a, b, "null:"], capture_output=True, text=True)
    if r.returncode not in (0, 1):  # 1: the images differ
        raise RuntimeError(f"compare {a} {b}: {r.stderr.strip()}")
    text = r.stderr.strip().split()[0]
    return 99.0 if text == "inf" else float(text)


class Bench:
    def __init__(self, program, repeats, root):
        self.program, self.repeats, self.root = program, repeats, root
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(root, "config"), TMPDIR=os.path.join(root, "tmp"))
        os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"], "Quorvantix"))
        os.makedirs(self.env["TMPDIR"])
        self.checks = []

    def settings(self, text):
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "Quorvantix", "Quorvantix.toml"), "w") as f:
            f.write(text)

    def conv(self, fmt, sources, output):
        return Contender("/conv", [[self.program, "/conv", fmt]], output, "".join(s + "\n" for s in sources) + "\n",
                         cwd=os.path.dirname(sources[0]) if sources else self.root)

    def race(self, title, ours, peers, canvas_mib=None):
        for _ in range(self.repeats):
            ours.run_once(self.env)
            for p in peers:
                p.run_once(self.env)
        print(f"\n{title}")
        print(f"  {'contender':<18} {'median s':>9} {'ours/peer':>10} {'peak MiB':>9}"
              + (f" {'peak/canvas':>12}" if canvas_mib else ""))
        for c in [ours] + peers:
            ratio = "" if c is ours else f"{ours.median / c.median:9.2f}x"
            extra = f" {c.peak / canvas_mib:12.2f}" if canvas_mib else ""
            print(f"  {c.name:<18} {c.median:9.3f} {ratio:>10} {c.peak:9.0f}{extra}")

    def check(self, text, passed):
        self.checks.append((text, passed))

    def ratio_check(self, case, ours, peer, bound):
        r = ours.median / peer.median
        self.check(f"{case}: {r:.2f}x {peer.name} (bound {bound}x)", r <= bound)

    def output_check(self, case, ours, peer, min_db, size_tolerance=None):
        db = psnr(ours.output, peer.output)
        text = f"{case}: output {db:.1f} dB against {peer.name} (at least {min_db})"
        passed = db >= min_db
        if size_tolerance is not None:
            a, b = os.path.getsize(ours.output), os.path.getsize(peer.output)
            text += f", size {a / b:.3f}x (within {size_tolerance:.0%})"
            passed = passed and abs(a / b - 1) <= size_tolerance
        self.check(text, passed)

    def memory_check(self, case, ours, canvas_mib, bound):
        r = ours.peak / canvas_mib
        self.check(f"{case}: peak {ours.peak:.0f} MiB = {r:.2f}x the {canvas_mib:.0f} MiB canvas (bound {bound}x)",
                   r <= bound)


def make_photo(path, size, seed):
    w, h = size
    subprocess.run(["convert", "-seed", str(seed), "-size", f"{w}x{h}", "plasma:fractal", "-attenuate", "0.4",
                    "+noise", "Gaussian", "-quality", "90", path], check=True)


def main():
    program, repeats = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    q = str(QUALITY)
    with tempfile.TemporaryDirectory(prefix="qv-bench-conv-") as root:
        b = Bench(program, repeats, root)
        dirs = {d: os.path.join(root, d) for d in ("big", "medium", "small", "peers", "empty")}
        for d in dirs.values():
            os.makedirs(d)
        big, medium = os.path.join(dirs["big"], "photo.jpg"), os.path.join(dirs["medium"], "photo.jpg")
        make_photo(big, BIG, 1)
        make_photo(medium, MEDIUM, 2)
        small = []
        for i in range(SMALL_FILES):
            small.append(os.path.join(dirs["small"], f"p{i:02d}.jpg"))
        make_photo(small[0], SMALL, 3)
        for s in small[1:]:
            shutil.copyfile(small[0], s)
        peer = lambda name: os.path.join(dirs["peers"], name)
        big_canvas = BIG[0] * BIG[1] * 4 / 2**20
        medium_canvas = MEDIUM[0] * MEDIUM[1] * 4 / 2**20
        print(f"inputs: {BIG[0]}x{BIG[1]} and {MEDIUM[0]}x{MEDIUM[1]} JPEG photographs (plasma and noise, q90), "
              f"{SMALL_FILES} of {SMALL[0]}x{SMALL[1]}; quality {QUALITY}; PNG zlib level {PNG_LEVEL}, adaptive "
              f"filters; median of {repeats}; {os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}")

        b.settings(f"quality = {QUALITY}\n")
        # 24 MP JPEG to PNG at zlib level 6 with adaptive filters.
        ours = b.conv("PNG", [big], os.path.join(dirs["big"], "photo.png"))
        vips = Contender("vips copy", [["vips", "copy", big, peer("v.png") + f"[compression={PNG_LEVEL},filter=all]"]],
                         peer("v.png"))
        magick = Contender("convert", [["convert", big, "-define", f"png:compression-level={PNG_LEVEL}", "-define",
                                        "png:compression-filter=5", peer("m.png")]], peer("m.png"))
        b.race("24 MP JPEG -> PNG", ours, [vips, magick], big_canvas)
        for p in (vips, magick):
            b.ratio_check("24 MP JPEG to PNG", ours, p, 0.3)
            b.output_check("24 MP JPEG to PNG", ours, p, 50, 0.05)
        b.memory_check("24 MP JPEG to PNG", ours, big_canvas, 1.3)

        # 12 MP JPEG to JPEG, progressive with optimised Huffman tables, 4:2:0.
        ours = b.conv("JPG", [medium], os.path.join(dirs["medium"], "photo (1).jpg"))
        ours.before = lambda: [os.remove(os.path.join(dirs["medium"], f)) for f in os.listdir(dirs["medium"])
                               if f != "photo.jpg"]
        pipe = Contender("djpeg|cjpeg", [["djpeg", medium], ["cjpeg", "-quality", q, "-optimize", "-progressive",
                                                             "-outfile", peer("c.jpg")]], peer("c.jpg"))
        vips = Contender("vips copy", [["vips", "copy", medium, peer("v.jpg") + f"[Q={q},optimize_coding,interlace]"]],
                         peer("v.jpg"))
        b.race("12 MP JPEG -> JPEG", ours, [pipe, vips], medium_canvas)
        ours.output = next(os.path.join(dirs["medium"], f) for f in os.listdir(dirs["medium"]) if f != "photo.jpg")
        b.ratio_check("12 MP JPEG to JPEG", ours, pipe, 1.0)
        b.ratio_check("12 MP JPEG to JPEG", ours, vips, 0.9)
        for p in (pipe, vips):
            b.output_check("12 MP JPEG to JPEG", ours, p, 45, 0.05)
        b.memory_check("12 MP JPEG to JPEG", ours, medium_canvas, 1.0)

        # 24 MP JPEG to WebP.
        ours = b.conv("WEBP", [big], os.path.join(dirs["big"], "photo.webp"))
        pipe = Contender("djpeg|cwebp", [["djpeg", big], ["cwebp", "-quiet", "-q", q, "-o", peer("c.webp"), "--", "-"]],
                         peer("c.webp"))
        vips = Contender("vips copy", [["vips", "copy", big, peer("v.webp") + f"[Q={q}]"]], peer("v.webp"))
        b.race("24 MP JPEG -> WebP", ours, [pipe, vips], big_canvas)
        b.output_check("24 MP JPEG to WebP", ours, pipe, 40, 0.05)
        b.memory_check("24 MP JPEG to WebP", ours, big_canvas, 1.3)

        # 24 MP to 1920 pixels wide with Lanczos3, written as JPEG.
        b.settings(f"quality = {QUALITY}\nresize = 1\nresize_w = {RESIZE_WIDTH}\n")
        ours = b.conv("JPG", [big], os.path.join(dirs["big"], "photo (1).jpg"))
        ours.before = lambda: [os.remove(os.path.join(dirs["big"], f)) for f in os.listdir(dirs["big"])
                               if f != "photo.jpg"]
        vips = Contender("vips resize", [["vips", "resize", big, peer("r.jpg") + f"[Q={q},optimize_coding,interlace]",
                                          str(RESIZE_WIDTH / BIG[0]), "--kernel", "lanczos3"]], peer("r.jpg"))
        b.race(f"24 MP -> {RESIZE_WIDTH} px", ours, [vips])
        ours.output = next(os.path.join(dirs["big"], f) for f in os.listdir(dirs["big"]) if f != "photo.jpg")
        b.ratio_check(f"24 MP to {RESIZE_WIDTH} px", ours, vips, 0.6)
        b.output_check(f"24 MP to {RESIZE_WIDTH} px", ours, vips, 35)

        # 50 files of 2 MP in one run against one mogrify over them.
        b.settings(f"quality = {QUALITY}\nsave = 3\nsave_sub = \"out\"\n")
        out_dir = os.path.join(dirs["small"], "out")
        mog_dir = peer("mogrify")
        ours = b.conv("JPG", small, None)
        ours.before = lambda: shutil.rmtree(out_dir, ignore_errors=True)
        ours.cwd = dirs["small"]

        def fresh_mogrify_dir():
            shutil.rmtree(mog_dir, ignore_errors=True)
            os.makedirs(mog_dir)
        mog = Contender("mogrify", [["mogrify", "-path", mog_dir, "-format", "jpg", "-quality", q, "-interlace", "JPEG"]
                                    + small], None, cwd=dirs["small"], before=fresh_mogrify_dir)
        b.race(f"{SMALL_FILES} files of 2 MP", ours, [mog])
        b.ratio_check(f"{SMALL_FILES} files of 2 MP", ours, mog, 0.7)
        made = sorted(os.listdir(out_dir)) if os.path.isdir(out_dir) else []
        b.check(f"{SMALL_FILES} files of 2 MP: {len(made)} outputs", len(made) == SMALL_FILES)

        # A run with nothing to do: process start, settings, the empty list.
        b.settings("")
        empty = Contender("/conv (empty)", [[program, "/conv", "JPG"]], None, "\n", cwd=dirs["empty"],
                          before=lambda: None)
        for _ in range(max(repeats, 10)):
            empty.run_once(b.env)
        print(f"\nempty run: median {empty.median * 1000:.1f} ms, peak {empty.peak:.0f} MiB")
        b.check(f"empty run: {empty.median * 1000:.1f} ms (bound 20 ms)", empty.median <= 0.020)

        print()
        for text, passed in b.checks:
            print(("ok    " if passed else "MISS  ") + text)
        return 0 if all(p for _, p in b.checks) else 1


if __name__ == "__main__":
    sys.exit(main())
