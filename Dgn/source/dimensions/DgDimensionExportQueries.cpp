// The export extension's questions about a dimension's info linkage, its
// witness lines and its laid-out texts: each answers from the record or
// the cached text layouts the dimension's drawing leaves, so that a
// converter gets the values the drawing itself worked with.
#include "dimensions/DgDimensionExportPE.h"

#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimension.h"

namespace
{
const OdDgDimension* dimensionOf(const OdDgElement* element)
{
  return dynamic_cast<const OdDgDimension*>(element);
}
} // namespace

bool OdDgDimensionExportPE::getInfoFlag18(const OdDgElement* element) const
{
  const OdDgDimension* dim = dimensionOf(element);
  return dim && dim->kindRecord().getInfoFlagB18();
}

bool OdDgDimensionExportPE::getFitWordBit8(const OdDgElement* element) const
{
  return getDimOffsetFitValue(dimensionOf(element));
}

double OdDgDimensionExportPE::getInfoDistance(const OdDgElement* element) const
{
  const OdDgDimension* dim = dimensionOf(element);
  return dim ? dim->getOrdinateValue() : 0.0;
}

double OdDgDimensionExportPE::getWitnessLineAngle(const OdDgElement* element) const
{
  return dimensionOf(element) ? getDimWitnessAngle(element) : 0.0;
}

OdGePoint3d OdDgDimensionExportPE::getTextOrigin(const OdDgElement* element, OdUInt32 segment) const
{
  return getDimTextOrigin(dimensionOf(element), segment);
}

OdGeVector3d OdDgDimensionExportPE::getTextDirection(const OdDgElement* element, OdUInt32 segment) const
{
  return getDimTextDirection(dimensionOf(element), segment);
}

bool OdDgDimensionExportPE::getTextFlag(const OdDgElement* element, OdUInt32 segment) const
{
  return getDimTextFlag(dimensionOf(element), segment);
}

double OdDgDimensionExportPE::getTextWidth(const OdDgElement* element, OdUInt32 segment, bool valueOnly) const
{
  return getDimTextLength(dimensionOf(element), segment, valueOnly ? 1u : 0u);
}

double OdDgDimensionExportPE::getTextHeight(const OdDgElement* element, OdUInt32 segment) const
{
  return getDimTextHeight(dimensionOf(element), segment, 0u);
}

bool OdDgDimensionExportPE::textsOverlap(const OdDgElement* element, const OdGePoint3d& lineStart,
                                         const OdGePoint3d& lineEnd, const OdDgDimPoint& point,
                                         const OdGeVector3d& normal, double length, double textWidth,
                                         double textHeight, double spacing) const
{
  const OdDgDimension* dim = dimensionOf(element);
  if (!dim)
    return false;
  // The fit tests read the stored form of the point: its offsets and the
  // flag word that holds its justification.
  CDGDimensionPoint stored;
  stored.setPoint(point.getPoint());
  stored.setDimLineOffset(point.getOffset());
  stored.setSecondOffset(point.getTextOffset());
  stored.setFlags(point.getFlags());
  const EDimension& record = dim->kindRecord();
  if (dim->isTextHorizontal())
    return dim->isTextOutside(record, lineStart, lineEnd, stored, normal, length, textWidth, textHeight);
  return dim->isTextOutsideAligned(record, lineStart, lineEnd, stored, normal, length, textWidth, spacing);
}
