"""Scripts read back as pictures, for the tests of foreign files.

Each script the program wrote goes in as a picture again, with its own line
breaks and with the other kind (LF for CR LF and the other way round); the
script written from it must be the first one, byte for byte.
"""
import os
import subprocess


def round_trip(folder, names, launcher, program, environment=None):
    """Failures of the scripts `names` (without ".cfg") in `folder`."""
    again = os.path.join(folder, "round-trip")
    os.makedirs(again, exist_ok=True)
    given = []
    for name in names:
        script = open(os.path.join(folder, name + ".cfg"), "rb").read()
        other = (script.replace(b"\r\n", b"\n") if b"\r\n" in script
                 else script.replace(b"\n", b"\r\n"))
        open(os.path.join(folder, name + ".other-breaks.cfg"), "wb").write(other)
        given += [name + ".cfg", name + ".other-breaks.cfg"]
    run = subprocess.run(launcher + [program, "-o", "round-trip", *given], cwd=folder,
                         capture_output=True, timeout=300, env=environment)
    failures = []
    if run.returncode != 0:
        failures.append(f"round trip: exit status {run.returncode}: "
                        + run.stderr.decode("utf-8", "replace"))
    for name in names:
        original = open(os.path.join(folder, name + ".cfg"), "rb").read()
        for copy in (name, name + ".other-breaks"):
            path = os.path.join(again, copy + ".cfg")
            if not os.path.exists(path):
                failures.append(f"{copy}.cfg: no script written from the script")
            elif open(path, "rb").read() != original:
                failures.append(f"{copy}.cfg: the script read back gives another script")
    return failures
