#!/usr/bin/env python3
"""pixelvane.exe under Wine and the Linux program give the same files.

Every foreign file of foreign_formats.py (JPEG of every kind and Exif turn,
GIF, WebP, a bitmap and PNG files) is converted with --preview by both
programs, each in a folder of its own, and also scaled with --size. Every
script must be byte for byte the same, line ends aside (Windows writes CR
LF), and every preview PNG byte for byte the same; so must what the two
print, line ends aside and the scripts' byte counts, which count them.

    same_on_both_systems.py LINUX_PROGRAM WINDOWS_PROGRAM LAUNCHER...

Exits 77 (skipped) when a tool the files are made with is missing.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import foreign_formats  # noqa: E402  (exits 77 itself when a tool is missing)


def converted(launcher, program, folder, names, options):
    """Runs the program on `names` in `folder`: its exit status and its lines,
    line ends made LF and the byte counts of its result lines left out."""
    run = subprocess.run(launcher + [program, *options, *names], cwd=folder,
                         capture_output=True, timeout=300)
    out = re.sub(rb", \d+ bytes\r?$", b", N bytes", run.stdout, flags=re.M)
    lines = (out + b"\0" + run.stderr).replace(b"\r\n", b"\n").decode("utf-8", "replace")
    return run.returncode, lines.splitlines()


def main():
    linux, windows, launcher = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    with tempfile.TemporaryDirectory() as top:
        made = os.path.join(top, "made")
        os.mkdir(made)
        names = foreign_formats.make_all(made)
        for options, label in ((["--preview"], "converted"), (["--size", "8x", "--preview"], "scaled")):
            folders = {}
            for system, program, run_with in (("linux", linux, []), ("windows", windows, launcher)):
                folder = os.path.join(top, f"{label}-{system}")
                shutil.copytree(made, folder)
                folders[system] = (folder, converted(run_with, program, folder, names, options))
            (linux_folder, linux_run), (windows_folder, windows_run) = folders.values()
            if linux_run != windows_run:
                difference = "\n".join(difflib.unified_diff(linux_run[1], windows_run[1], "Linux",
                                                             "Windows", lineterm=""))
                failures.append(f"{label}: exit status {linux_run[0]} on Linux and "
                                f"{windows_run[0]} under Wine; their lines:\n{difference}")
            for name in sorted(os.listdir(linux_folder)):
                if not name.endswith((".cfg", ".png")) or name in names:
                    continue
                mine = open(os.path.join(linux_folder, name), "rb").read()
                path = os.path.join(windows_folder, name)
                if not os.path.exists(path):
                    failures.append(f"{label}: {name}: not written under Wine")
                    continue
                theirs = open(path, "rb").read()
                if name.endswith(".cfg"):
                    theirs = theirs.replace(b"\r\n", b"\n")
                if mine != theirs:
                    failures.append(f"{label}: {name}: differs")
            written = [n for n in os.listdir(linux_folder) if n.endswith(".cfg")]
            if len(written) != len(names):
                failures.append(f"{label}: {len(written)} scripts for {len(names)} pictures")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(names)} files converted and scaled by both programs, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
