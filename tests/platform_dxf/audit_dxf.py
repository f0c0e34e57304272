"""ezdxf's audit of a DXF file: prints "OK" when ezdxf reads it and its
audit finds no error it could not fix, else "FAIL" and the findings."""
import io
import sys
from contextlib import redirect_stderr

import ezdxf

path = sys.argv[1]
try:
    with redirect_stderr(io.StringIO()):
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
except Exception as e:
    print("FAIL read", type(e).__name__, str(e)[:300])
    sys.exit(0)
if auditor.has_errors:
    print("FAIL")
    for error in auditor.errors:
        print(error.message)
else:
    print("OK", len(auditor.fixes))
