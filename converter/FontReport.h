#pragma once
// The used font report (option LIST): every text style with its font and
// big font file, each marked when the host services cannot find it.

#include <functional>
#include <iosfwd>

#include "OdDbDatabase.h"

class OdDbHostAppServices;

// Writes the report to out. extFont2Used (may be empty) is called when a
// style's big font is "extfont2" exactly (ignoring case), so that a current
// output device can be told.
void ReportUsedFonts(OdDbDatabase* pDb, OdDbHostAppServices* pServices, std::ostream& out,
                     const std::function<void()>& extFont2Used = {});
