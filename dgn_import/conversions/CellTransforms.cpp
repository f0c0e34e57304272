#include "conversions/DgnCellTransforms.h"

namespace TD_DGN_IMPORT
{
bool orthogonalizeTransform(OdGeMatrix3d&, bool) { return false; }
OdUInt32 getCharsetForCodePage(OdUInt32) { return 238; }
OdString markEmptyDataField(const OdString& text, const DgnDataField&) { return text; }
} // namespace TD_DGN_IMPORT
