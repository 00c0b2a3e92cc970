#!/usr/bin/env python3
"""--preview, and scripts read back as pictures, through the whole program.

Pillow writes a noise picture without alpha and one with alpha. The program
converts them with --preview, scaled and unscaled; each preview, opened by
Pillow, must hold the script's values: red, green and blue as in the
script, alpha as the script's when it has the alpha line, opaque otherwise.
Then the scripts themselves go in as pictures: converted again they give
the same script byte for byte (from LF and from CR LF line breaks), a
script with --preview gets only its preview, and without --preview a
script onto its own name is refused. The result lines, the usage error of
--preview with '-', the collision of a preview with a picture and a
preview that cannot be written are checked too. Exits 77 (skipped) when
Pillow is missing. The Windows build runs the same test under Wine.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow is not installed")
    sys.exit(77)

PROGRAM = sys.argv[1]
LAUNCHER = sys.argv[2:]  # e.g. wine, for a Windows build
FAILURES = []


def fail(text):
    FAILURES.append(text)


def run(folder, *arguments):
    done = subprocess.run(LAUNCHER + [PROGRAM, *arguments], cwd=folder, capture_output=True,
                          timeout=120)
    return (done.returncode, done.stdout.decode("utf-8").replace("\r\n", "\n"),
            done.stderr.decode("utf-8").replace("\r\n", "\n"))


def script_values(path):
    """(width, alpha line, [(r, g, b, a)...]) of a script."""
    text = open(path, "rb").read().decode("latin-1").replace("\r\n", "\n")
    width = int(re.search(r"^imgwidth = (\d+)$", text, re.M).group(1))
    alpha = "\ndrawalpha = 1\n" in text
    data = text[text.index("imgdata = "):]
    values = [int(v) for v in re.findall(r"\d+", data)]
    return width, alpha, [tuple(values[n:n + 4]) for n in range(0, len(values), 4)]


def check_preview(script, preview, label):
    width, alpha, pixels = script_values(script)
    if not os.path.exists(preview):
        fail(f"{label}: no preview written")
        return
    image = Image.open(preview)
    image.load()
    if image.size != (width, len(pixels) // width):
        fail(f"{label}: preview is {image.size}, script {width} x {len(pixels) // width}")
        return
    if image.mode != ("RGBA" if alpha else "RGB"):
        fail(f"{label}: preview mode {image.mode}, the script {'has' if alpha else 'has no'} alpha")
    got = list(image.convert("RGBA").getdata())
    want = [(r, g, b, a if alpha else 255) for r, g, b, a in pixels]
    if got != want:
        first = next(n for n in range(len(want)) if got[n] != want[n])
        fail(f"{label}: pixel {first} is {got[first]} in the preview, {want[first]} in the script")


def make_pictures(folder):
    random.seed(27)
    size = (37, 23)
    opaque = Image.new("RGB", size)
    opaque.putdata([tuple(random.randrange(256) for _ in range(3)) for _ in range(37 * 23)])
    opaque.save(os.path.join(folder, "opaque.png"))
    clear = opaque.convert("RGBA")
    clear.putdata([(r, g, b, random.randrange(256)) for r, g, b, _ in clear.getdata()])
    clear.save(os.path.join(folder, "clear.png"))


def main():
    with tempfile.TemporaryDirectory() as folder:
        make_pictures(folder)
        status, out, err = run(folder, "--preview", "opaque.png", "clear.png")
        if status != 0:
            fail(f"--preview: exit {status}: {err}")
        for name in ("opaque", "clear"):
            size = os.path.getsize(os.path.join(folder, name + ".cfg"))
            line = f"{name}.png -> {name}.cfg, {name}.preview.png: 37 x 23 pixels, {size} bytes\n"
            if line not in out:
                fail(f"result line missing: {line!r} in {out!r}")
            check_preview(os.path.join(folder, name + ".cfg"),
                          os.path.join(folder, name + ".preview.png"), name)

        os.mkdir(os.path.join(folder, "small"))
        status, out, err = run(folder, "--preview", "-s", "16x", "-o", "small", "opaque.png",
                               "clear.png")
        if status != 0:
            fail(f"--preview -s 16x: exit {status}: {err}")
        if not re.search(r"opaque\.png -> small.opaque\.cfg, small.opaque\.preview\.png: "
                         r"37 x 23 pixels scaled to 16 x 10 \(area\), \d+ bytes\n", out):
            fail(f"scaled result line: {out!r}")
        for name in ("opaque", "clear"):
            check_preview(os.path.join(folder, "small", name + ".cfg"),
                          os.path.join(folder, "small", name + ".preview.png"), name + " scaled")

        # Scripts as pictures: the same script again, from LF and CR LF.
        os.mkdir(os.path.join(folder, "again"))
        for name in ("opaque", "clear"):
            original = open(os.path.join(folder, name + ".cfg"), "rb").read()
            crlf = original.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            open(os.path.join(folder, name + "-crlf.cfg"), "wb").write(crlf)
            status, out, err = run(folder, "-o", "again", name + ".cfg", name + "-crlf.cfg")
            if status != 0:
                fail(f"{name}.cfg as a picture: exit {status}: {err}")
                continue
            for given in (name, name + "-crlf"):
                back = open(os.path.join(folder, "again", given + ".cfg"), "rb").read()
                if back != original:
                    fail(f"{given}.cfg converted again differs from the script")

        # A script with --preview: only its preview; its script stays as it is.
        before = open(os.path.join(folder, "clear.cfg"), "rb").read()
        os.remove(os.path.join(folder, "clear.preview.png"))
        status, out, err = run(folder, "--preview", "clear.cfg")
        if status != 0:
            fail(f"--preview clear.cfg: exit {status}: {err}")
        if not re.search(r"^clear\.cfg -> clear\.preview\.png: 37 x 23 pixels, \d+ bytes\n$", out):
            fail(f"--preview of a script, result line: {out!r}")
        if open(os.path.join(folder, "clear.cfg"), "rb").read() != before:
            fail("--preview of a script changed the script")
        check_preview(os.path.join(folder, "clear.cfg"), os.path.join(folder, "clear.preview.png"),
                      "preview of a script")

        # Without --preview a script onto its own name is refused.
        status, out, err = run(folder, "clear.cfg")
        if status != 2 or "would replace the picture 'clear.cfg'" not in err:
            fail(f"clear.cfg onto itself: exit {status}, {err!r}")
        if open(os.path.join(folder, "clear.cfg"), "rb").read() != before:
            fail("a refused run changed the script")

        # A preview that would replace a picture of the run.
        shutil.copy(os.path.join(folder, "opaque.png"), os.path.join(folder, "art.preview.png"))
        shutil.copy(os.path.join(folder, "opaque.png"), os.path.join(folder, "art.png"))
        status, out, err = run(folder, "--preview", "art.png", "art.preview.png")
        if status != 2 or "'art.preview.png'" not in err:
            fail(f"a preview onto a picture: exit {status}, {err!r}")

        # A preview that cannot be written fails its picture and keeps the script.
        os.mkdir(os.path.join(folder, "locked.preview.png"))
        shutil.copy(os.path.join(folder, "opaque.png"), os.path.join(folder, "locked.png"))
        status, out, err = run(folder, "--preview", "locked.png")
        if status != 1 or not re.search(r"locked\.png: preview not written: cannot write "
                                        r"locked\.preview\.png", err):
            fail(f"a preview that cannot be written: exit {status}, {err!r}")
        if not os.path.exists(os.path.join(folder, "locked.cfg")):
            fail("the script of a picture whose preview failed is gone")

        # --preview does not go with standard input.
        status, out, err = run(folder, "--preview", "-")
        if status != 2 or "--preview" not in err:
            fail(f"--preview -: exit {status}, {err!r}")

    for failure in FAILURES:
        print("FAIL:", failure)
    print(f"preview and scripts: {len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
