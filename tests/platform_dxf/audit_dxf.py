"""ezdxf's audit of DXF files: for each file named, a line "OK <path>" when
ezdxf reads it and its audit finds no error it could not fix, else
"FAIL <path>: <findings>"."""
import io
import sys
from contextlib import redirect_stderr
from multiprocessing import Pool

import ezdxf


def audit(path):
    try:
        with redirect_stderr(io.StringIO()):
            doc = ezdxf.readfile(path)
            auditor = doc.audit()
    except Exception as e:
        return "FAIL %s: read %s %s" % (path, type(e).__name__, str(e)[:300].replace("\n", " "))
    if auditor.has_errors:
        return "FAIL %s: %s" % (path, "; ".join(e.message for e in auditor.errors[:5]))
    return "OK " + path


if __name__ == "__main__":
    with Pool(8) as pool:
        for line in pool.map(audit, sys.argv[1:]):
            print(line)
