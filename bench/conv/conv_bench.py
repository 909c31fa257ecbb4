"""One run of the /conv benchmark: every contender converts the same file to the same target at
the same settings; each is timed (best of REPEATS, wall clock, process start included) and its
peak resident memory read from wait4. The ratio column is /conv's time over the contender's: below 1, /conv is faster."""
import os
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 6000, 4000
QUALITY = 75


def run_pipeline(stages, cwd, env, stdin_text=None):
    """Runs the stages connected by pipes; returns (seconds, peak RSS in KiB over the stages)."""
    start = time.perf_counter()
    procs = []
    prev = None
    for i, argv in enumerate(stages):
        stdin = prev.stdout if prev else (subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL)
        stdout = subprocess.PIPE if i + 1 < len(stages) else subprocess.DEVNULL
        p = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL, cwd=cwd, env=env)
        if prev:
            prev.stdout.close()
        procs.append(p)
        prev = p
    if stdin_text is not None:
        procs[0].stdin.write(stdin_text.encode())
        procs[0].stdin.flush()
    peak = 0
    codes = []
    for p in reversed(procs):
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        codes.append(p.returncode)
        peak = max(peak, usage.ru_maxrss)
    if stdin_text is not None:
        procs[0].stdin.close()
    elapsed = time.perf_counter() - start
    if any(codes):
        raise RuntimeError(f"{stages} failed with {codes}")
    return elapsed, peak


def conv_stage(program, fmt):
    return [[program, "/conv", fmt]]


def contenders(program, src, is_png, target, out_dir):
    """(name, stages, stdin text or None, output file) for one target."""
    o = lambda ext: os.path.join(out_dir, "out." + ext)
    q = str(QUALITY)
    rows = []
    if target == "JPG":
        if not is_png:
            rows.append(("djpeg|cjpeg", [["djpeg", src], ["cjpeg", "-quality", q, "-optimize", "-progressive",
                                                             "-outfile", o("jpg")]], None))
        rows.append(("convert", [["convert", src, "-quality", q, "-interlace", "JPEG", o("jpg")]], None))
        rows.append(("vips copy", [["vips", "copy", src, o("jpg") + f"[Q={q},optimize_coding,interlace]"]], None))
    elif target == "WEBP":
        if is_png:
            rows.append(("cwebp", [["cwebp", "-q", q, "-exact", "-o", o("webp"), src]], None))
        else:
            rows.append(("djpeg|cwebp", [["djpeg", src], ["cwebp", "-q", q, "-o", o("webp"), "--", "-"]], None))
        rows.append(("convert", [["convert", src, "-quality", q, "-define", "webp:lossless=false", o("webp")]], None))
        rows.append(("vips copy", [["vips", "copy", src, o("webp") + f"[Q={q}]"]], None))
    elif target == "PNG":
        if not is_png:
            rows.append(("djpeg|pnmtopng", [["djpeg", src], ["pnmtopng"]], None))
        rows.append(("convert", [["convert", src, o("png")]], None))
        rows.append(("vips copy", [["vips", "copy", src, o("png")]], None))
    elif target == "TIFF":
        if not is_png:
            rows.append(("djpeg|pamtotiff", [["djpeg", src], ["pamtotiff", "-lzw", "-predictor=2",
                                                                "-output", o("tiff")]], None))
        rows.append(("convert", [["convert", src, "-compress", "lzw", "-define", "tiff:predictor=2", o("tiff")]],
                     None))
        rows.append(("vips copy", [["vips", "copy", src, o("tiff") + "[compression=lzw,predictor=horizontal]"]],
                     None))
    return rows


def clear_outputs(folder, keep):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if path != keep and os.path.isfile(path):
            os.remove(path)


def best_of(repeats, stages, cwd, env, stdin_text, folder, keep):
    best_t, best_rss = None, 0
    for _ in range(repeats):
        clear_outputs(folder, keep)
        t, rss = run_pipeline(stages, cwd, env, stdin_text)
        best_t = t if best_t is None else min(best_t, t)
        best_rss = max(best_rss, rss)
    clear_outputs(folder, keep)
    return best_t, best_rss


def main():
    program, repeats = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="qv-bench-conv-") as root:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(root, "config"), TMPDIR=os.path.join(root, "tmp"))
        os.makedirs(env["XDG_CONFIG_HOME"])
        os.makedirs(env["TMPDIR"])
        jpg_dir, png_dir, out_dir = (os.path.join(root, d) for d in ("jpg", "png", "out"))
        for d in (jpg_dir, png_dir, out_dir):
            os.makedirs(d)
        photo = os.path.join(jpg_dir, "photo.jpg")
        alpha = os.path.join(png_dir, "alpha.png")
        size = f"{WIDTH}x{HEIGHT}"
        subprocess.run(["convert", "-size", size, "gradient:#c04020-#2060d0", "-attenuate", "0.4", "+noise",
                        "Gaussian", "-quality", "90", photo], check=True)
        subprocess.run(["convert", "-size", size, "gradient:#c04020-#2060d0", "-attenuate", "0.4", "+noise",
                        "Gaussian", "(", "-size", size, "gradient:#ffffff-#202020", ")", "-alpha", "off",
                        "-compose", "copyopacity", "-composite", "-depth", "8", alpha], check=True)
        canvas_mib = WIDTH * HEIGHT * 4 / 2**20
        print(f"inputs: {size} JPEG ({os.path.getsize(photo) / 2**20:.1f} MiB), {size} PNG with alpha "
              f"({os.path.getsize(alpha) / 2**20:.1f} MiB); decoded RGBA canvas {canvas_mib:.0f} MiB; "
              f"quality {QUALITY}; best of {repeats}")
        print(f"{'input':<6} {'target':<6} {'contender':<16} {'seconds':>8} {'conv/this':>10} {'peak MiB':>9} "
              f"{'RSS/canvas':>10}")
        checks = []
        for src, is_png, folder in ((photo, False, jpg_dir), (alpha, True, png_dir)):
            for target in ("JPG", "PNG", "WEBP", "TIFF"):
                conv_t, conv_rss = best_of(repeats, conv_stage(program, target), folder, env, src + "\n\n",
                                           folder, src)
                label = "PNG+a" if is_png else "JPEG"
                print(f"{label:<6} {target:<6} {'/conv':<16} {conv_t:8.3f} {'':>10} {conv_rss / 1024:9.0f} "
                      f"{conv_rss / 1024 / canvas_mib:10.2f}")
                for name, stages, stdin_text in contenders(program, src, is_png, target, out_dir):
                    t, rss = best_of(repeats, stages, out_dir, env, stdin_text, out_dir, None)
                    print(f"{'':<6} {'':<6} {name:<16} {t:8.3f} {conv_t / t:9.2f}x {rss / 1024:9.0f} "
                          f"{rss / 1024 / canvas_mib:10.2f}")
                    case = f"{label} to {target}"
                    if name == "convert":
                        checks.append((f"{case}: faster than ImageMagick", conv_t < t))
                    if "|" in name or name == "cwebp":
                        if target in ("JPG", "WEBP"):
                            checks.append((f"{case}: within 1.10x of {name} ({conv_t / t:.2f}x)", conv_t <= 1.10 * t))
                        # The codec's own buffers: what the bare tools hold at their peak.
                        bound = 1.5 * (canvas_mib + rss / 1024)
                        checks.append((f"{case}: peak {conv_rss / 1024:.0f} MiB within 1.5x (canvas + {name} "
                                       f"{rss / 1024:.0f} MiB) = {bound:.0f} MiB", conv_rss / 1024 <= bound))
        print()
        for text, passed in checks:
            print(("ok    " if passed else "MISS  ") + text)


if __name__ == "__main__":
    main()
