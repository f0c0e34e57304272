// Knot and weight components of B-spline curves and surfaces. Their values
// fill the record between head and linkages; the count is what fits.

#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgElement.h"
#include "geometry/DgNurbsData.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgBSplineCurveElements.h"

OdDgBSplineKnots::OdDgBSplineKnots() { initNewRecord(26, 0, false); }
OdDgBSplineWeights::OdDgBSplineWeights() { initNewRecord(28, 0, false); }

std::size_t OdDgBSplineValuesElement::valuesAt() const
{
  return displayHeader().size();
}

OdUInt32 OdDgBSplineValuesElement::getNumValues() const
{
  const std::size_t at = valuesAt(), end = OdDgRecordFields::fieldsEnd(*this);
  // The count follows from the bytes alone, so it can never promise more
  // values than the record holds.
  return end > at && recordBytes().size() >= end ? static_cast<OdUInt32>((end - at) / 8) : 0u;
}

double OdDgBSplineValuesElement::getValueAt(OdUInt32 index) const
{
  if (index >= getNumValues())
    throw OdError(eInvalidIndex);
  return OdByteReader(recordBytes().data(), recordBytes().size()).doubleAt(valuesAt() + 8 * std::size_t(index));
}

std::vector<double> OdDgBSplineValuesElement::getValues() const
{
  const OdUInt32 n = getNumValues();
  std::vector<double> values(n);
  OdByteReader r(recordBytes().data(), recordBytes().size());
  if (n)
    r.seek(valuesAt());
  for (OdUInt32 i = 0; i < n; ++i)
    values[i] = r.readDouble();
  return values;
}

void OdDgBSplineValuesElement::setValueAt(OdUInt32 index, double value)
{
  assertWriteEnabled();
  if (index >= getNumValues())
    throw OdError(eInvalidIndex);
  std::vector<OdUInt8> bytes;
  OdDgRecordFields::putDouble(bytes, value);
  if (patchRecord(valuesAt() + 8 * std::size_t(index), bytes.data(), bytes.size()))
    setModified(true);
}

OdResult OdDgBSplineValuesElement::setValues(const std::vector<double>& values)
{
  assertWriteEnabled();
  std::vector<OdUInt8> bytes;
  bytes.reserve(values.size() * 8);
  for (double v : values)
    OdDgRecordFields::putDouble(bytes, v);
  return rebuildOwnFields(valuesAt(), bytes);
}

void OdDgBSplineValuesElement::setNumValues(OdUInt32 count)
{
  std::vector<double> values = getValues();
  // More values than any record holds are refused before anything is
  // allocated for them.
  if (count > 0x1FFFE / 8)
    throw OdError(eInvalidInput);
  values.resize(count, fillValue());
  const OdResult r = setValues(values);
  if (r != eOk)
    throw OdError(r);
}

OdResult OdDgBSplineValuesElement::transformRecord(const OdGeMatrix3d&)
{
  // Knots and weights do not move with the geometry.
  return eOk;
}

void OdDgBSplineKnots::generateKnots(bool closed, bool full, int poleCount, int order)
{
  OdGeDoubleArray knots;
  if (poleCount > 0x1FFFE / 8 || !generateKnotArray(closed, full, poleCount, order, knots))
    throw OdError(eInvalidInput);
  const OdResult r = setValues(std::vector<double>(knots.begin(), knots.end()));
  if (r != eOk)
    throw OdError(r);
}
