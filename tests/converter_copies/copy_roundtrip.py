"""Copies keep every entity: each test DXF goes through a DWG copy and back
(DXF -> DWG -> DXF with vt2020), each test DWG through a DXF copy, a DWG copy
of that and a DXF copy again (DWG -> DXF -> DWG -> DXF). ezdxf reads both DXF
ends of a road and the model-space entities of the last are compared with
those of the first, kind by kind.

Prints one line per file that lost (or changed) entities, with what it lost,
and exits 1 when any did. A DXF that ezdxf cannot read to begin with is not
measured (there is nothing to compare with), nor a DWG older than R13 (the
reader refuses those); a copy that the converter
refuses or that ezdxf cannot read back is a failure. Exits 77 (skipped) when
the test data folder is absent; a missing ezdxf is a failure.

    copy_roundtrip.py <vt2020> <testdata folder> [file ...]
"""
import io
import os
import subprocess
import sys
import tempfile
from collections import Counter
from contextlib import redirect_stderr
from multiprocessing import Pool

SKIPPED = 77
# A copy of the largest test drawing takes a few seconds; a run that takes
# far longer hangs.
RUN_SECONDS = 300


def model_space_kinds(path):
    """Counter of the model-space entity kinds, or the reader's complaint."""
    # The DXF reader tests' way of loading (the recovering loader first).
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform_dxf"))
    from ezdxf_counts import load

    try:
        with redirect_stderr(io.StringIO()):
            doc = load(path)
    except Exception as e:  # the reader's verdict is the measurement
        return None, "%s: %s" % (type(e).__name__, str(e)[:200])
    return Counter(e.dxftype() for e in doc.modelspace()), None


def old_3d_lines(path):
    """The 3D lines of files before R11 (3DLINE records), which ezdxf leaves
    out and the converter reads as lines."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    return sum(1 for i in range(len(lines) - 1) if lines[i].strip() == "0" and lines[i + 1].strip() == "3DLINE")


def convert(program, source, target, fmt):
    """The copy's path, or the converter's complaint."""
    try:
        run = subprocess.run([program, source, target, "-F=" + fmt, "-QUIET"], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        return None, "no %s copy after %d s" % (fmt, RUN_SECONDS)
    if run.returncode != 0 or not os.path.exists(target):
        tail = run.stdout.decode("utf8", "replace").strip().splitlines()[-3:]
        return None, "%s copy failed with status %d: %s" % (fmt, run.returncode, " | ".join(tail))
    return target, None


def difference(before, after):
    """What was lost and what appeared instead, as 'KIND n' lists."""
    lost = before - after
    gained = after - before
    text = ", ".join("%s %d" % kv for kv in sorted(lost.items()))
    if gained:
        text += (" (" if text else "(") + "gained " + ", ".join("%s %d" % kv for kv in sorted(gained.items())) + ")"
    return text


def refused_dwg(path):
    """DWG files before R13 (AC1012), which the reader refuses by design."""
    with open(path, "rb") as f:
        tag = f.read(6)
    return not (tag.startswith(b"AC10") and tag[4:6].isdigit() and int(tag[4:6]) >= 12)


def measure(job):
    program, path, root = job
    name = os.path.relpath(path, root)
    if path.lower().endswith(".dwg") and refused_dwg(path):
        return name, "REFUSED", "DWG before R13"
    with tempfile.TemporaryDirectory(prefix="vt_copies_") as work:
        # Distinct folders: a copy takes its name from the output path with
        # its own extension, and never the input's name.
        steps = (["DXF", "DWG", "DXF"] if path.lower().endswith(".dwg") else ["DWG", "DXF"])
        current = path
        ends = []
        if path.lower().endswith(".dxf"):
            ends.append(path)
        for k, fmt in enumerate(steps):
            folder = os.path.join(work, str(k))
            os.mkdir(folder)
            current, error = convert(program, current, os.path.join(folder, "copy." + fmt.lower()), fmt)
            if error:
                return name, "FAIL", error
            if fmt == "DXF":
                ends.append(current)
        before, error = model_space_kinds(ends[0])
        if not error and path.lower().endswith(".dxf"):
            before["LINE"] += old_3d_lines(path)
        if error:
            if path.lower().endswith(".dxf"):
                return name, "UNREAD", error
            return name, "FAIL", "ezdxf cannot read the first DXF copy: " + error
        after, error = model_space_kinds(ends[-1])
        if error:
            return name, "FAIL", "ezdxf cannot read the last DXF copy: " + error
        if before == after:
            return name, "OK", "%d entities" % sum(before.values())
        return name, "LOST", "%d -> %d: %s" % (sum(before.values()), sum(after.values()), difference(before, after))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    program, root = argv[1], argv[2]
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("ezdxf is missing: scripts/setup.sh installs python3-ezdxf")
        return 1
    if not os.path.isdir(root):
        print("no test data at " + root)
        return SKIPPED
    if not os.access(program, os.X_OK):
        print("no converter at " + program)
        return 1
    files = argv[3:]
    if not files:
        for folder in ("dxf", "dwg"):
            for base, _, names in os.walk(os.path.join(root, folder)):
                files += [os.path.join(base, n) for n in names if n.lower().endswith("." + folder)]
        files.sort()
    jobs = [(program, os.path.abspath(f), root) for f in files]
    with Pool(min(8, os.cpu_count() or 1)) as pool:
        results = pool.map(measure, jobs, chunksize=1)
    tally = Counter(status for _, status, _ in results)
    for name, status, text in results:
        if status in ("LOST", "FAIL"):
            print("%-6s %s: %s" % (status, name, text))
    print("%d files: %d kept every entity, %d lost some, %d failed; not measured: %d DXF that ezdxf cannot read, "
          "%d DWG before R13" % (len(results), tally["OK"], tally["LOST"], tally["FAIL"], tally["UNREAD"],
                                 tally["REFUSED"]))
    return 1 if tally["LOST"] or tally["FAIL"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
