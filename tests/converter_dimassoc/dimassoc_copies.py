"""Dimension associations in DXF copies of DGN drawings: each drawing of the
test data whose dimensions have points attached to other elements goes
through a DXF copy with vt2020, and ezdxf reads the copy. Every DIMASSOC
object must sit in the extension dictionary of the dimension it names
(group 330) under "ACAD_DIMASSOC", be one of that dimension's reactors, and
every object its point references name (groups 331 and 332) must exist and
carry it as a reactor.

Prints one line per fault and exits 1 when there is any. Exits 77 (skipped)
when the test data folder is absent or no copy holds an association (the
converter made none); a missing ezdxf or a failed copy is a failure.

    dimassoc_copies.py <vt2020> <testdata folder>
"""
import os
import subprocess
import sys
import tempfile

SKIPPED = 77
RUN_SECONDS = 300
# The test drawings with attached dimension points.
DRAWINGS = [
    "dgn/v8/mspython/AnnotationAttachment_Section_Plan_Elevantion.dgn",
    "dgn/v8/mspython/TerrainVolumeWithHoles.dgn",
    "dgn/v8/mspython/dim_center.dgn",
    "dgn/v8/mspython/dim_cust_text.dgn",
    "dgn/v8/mspython/leader.dgn",
    "dgn/v8/mspython/leader_only.dgn",
]


def reactors_of(entity):
    return set(entity.reactors.get()) if entity.reactors else set()


def faults_of(doc):
    """The faults of the copy's associations and how many it holds."""
    faults = []
    count = 0
    for assoc in doc.objects:
        if assoc.dxftype() != "DIMASSOC":
            continue
        count += 1
        here = "DIMASSOC " + assoc.dxf.handle
        tags = assoc.xtags.get_subclass("AcDbDimAssoc")
        dim = doc.entitydb.get(tags.get_first_value(330, ""))
        if dim is None or dim.dxftype() != "DIMENSION":
            faults.append(here + ": names no dimension")
            continue
        xdict = dim.get_extension_dict() if dim.has_extension_dict else None
        if xdict is None or "ACAD_DIMASSOC" not in xdict or xdict["ACAD_DIMASSOC"] is not assoc:
            faults.append(here + ": not in its dimension's extension dictionary")
        if assoc.dxf.handle not in reactors_of(dim):
            faults.append(here + ": not a reactor of its dimension")
        if tags.get_first_value(90, 0) == 0:
            faults.append(here + ": no point reference")
        for code, value in tags:
            if code not in (331, 332):
                continue
            target = doc.entitydb.get(value)
            if target is None:
                faults.append("%s: names %s, which is not there" % (here, value))
            elif assoc.dxf.handle not in reactors_of(target):
                faults.append("%s: %s does not carry it" % (here, value))
    return faults, count


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, testdata = sys.argv[1], sys.argv[2]
    if not os.path.isdir(testdata):
        print("no test data at " + testdata)
        return SKIPPED
    import ezdxf

    faults = []
    total = 0
    with tempfile.TemporaryDirectory() as folder:
        for rel in DRAWINGS:
            source = os.path.join(testdata, rel)
            if not os.path.exists(source):
                continue
            target = os.path.join(folder, os.path.basename(rel) + ".dxf")
            run = subprocess.run([program, source, target, "-F=DXF", "-QUIET"], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=RUN_SECONDS)
            if run.returncode != 0 or not os.path.exists(target):
                faults.append("%s: DXF copy failed with status %d" % (rel, run.returncode))
                continue
            found, count = faults_of(ezdxf.readfile(target))
            faults += [rel + ": " + f for f in found]
            total += count
    for f in faults:
        print(f)
    if faults:
        return 1
    if total == 0:
        print("no copy holds a dimension association")
        return SKIPPED
    print("%d dimension associations, all sound" % total)
    return 0


if __name__ == "__main__":
    sys.exit(main())
