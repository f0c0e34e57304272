#include "conversions/DgnTextConversions.h"

namespace TD_DGN_IMPORT
{
OdUInt8 getMTextAttachment(OdUInt32) { return 7; }
OdString whiteSpacesToText(const std::vector<OdUInt32>&) { return OdString(); }
OdString getTextWhiteSpaceText(const OdDgElement*) { return OdString(); }
OdCmEntityColor getElementColor(const OdDgGraphicsElement*) { return OdCmEntityColor(); }
void colorFromDgnIndex(const OdDgElement*, OdCmEntityColor&, OdUInt32) {}
OdDbObjectId getTextStyleForElement(const OdDgElement*, OdDbDatabase*, double, double) { return OdDbObjectId(); }
double divideOrKeep(double numerator, double) { return numerator; }
} // namespace TD_DGN_IMPORT
