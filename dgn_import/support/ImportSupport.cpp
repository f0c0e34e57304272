#include "support/DgnImportSupport.h"

#include "OdGeNurbCurve3d.h"

namespace TD_DGN_IMPORT
{
void getCurveGeometry(const OdDgCurve2d*, OdGeNurbCurve3d&) {}
void getCurveGeometry(const OdDgCurve3d*, OdGeNurbCurve3d&) {}
OdGePoint3d getOleFramePosition(const DgnOleFrame2d&) { return OdGePoint3d(); }
OdGePoint3d getOleFramePosition(const DgnOleFrame3d&) { return OdGePoint3d(); }
double getOleFrameRotation(const DgnOleFrame2d&) { return 0.0; }
double getOleFrameRotation(const DgnOleFrame3d&) { return 0.0; }
OdGePoint3d getCellOrigin(const OdDgCellHeader2d*) { return OdGePoint3d(); }
OdGePoint3d getCellOrigin(const OdDgCellHeader3d*) { return OdGePoint3d(); }
OdGeMatrix3d getCellTransform(const OdDgCellHeader2d*) { return OdGeMatrix3d(); }
OdGeMatrix3d getCellTransform(const OdDgCellHeader3d*) { return OdGeMatrix3d(); }
bool isSpecialCell(const OdDgCellHeader2d*) { return false; }
bool isSpecialCell(const OdDgCellHeader3d*) { return false; }
bool isClosedAreaCell(const OdDgCellHeaderElement*) { return false; }
OdGePoint3d getTextNodeOrigin(const OdDgTextNode2d*) { return OdGePoint3d(); }
OdGePoint3d getTextNodeOrigin(const OdDgTextNode3d*) { return OdGePoint3d(); }
OdGeVector3d getTextNodeNormal(const OdDgTextNode2d*) { return OdGeVector3d::kZAxis; }
OdGeVector3d getTextNodeNormal(const OdDgTextNode3d*) { return OdGeVector3d::kZAxis; }
double getTextNodeRotation(const OdDgTextNode2d*) { return 0.0; }
double getTextNodeRotation(const OdDgTextNode3d*) { return 0.0; }
OdString getTextNodeMTextContents(const OdDgTextNode2d*, TextFormatState&) { return OdString(); }
OdString getTextNodeMTextContents(const OdDgTextNode3d*, TextFormatState&) { return OdString(); }
OdGePoint3d getShapeVertex(const OdDgShape2d*, OdUInt32) { return OdGePoint3d(); }
OdGePoint3d getShapeVertex(const OdDgShape3d*, OdUInt32) { return OdGePoint3d(); }
double getFirstLineExtraHeight(const OdString&, double) { return 0.0; }
void applyLevelVisibility(const OdDgDatabase*) {}
} // namespace TD_DGN_IMPORT
