// The settings of a dimension that its drawing reads but no description
// places in the stored form (see EDimension::getCentredTextShift).
#include "dimensions/DgDimensionRecord.h"

#include <cmath>

#include "dimensions/DgDimensionInfoLinkage.h"
#include "elements/DgElement.h"

namespace
{
// Keys among the info linkage's unplaced values, clear of those a
// dimension style uses (which count up from 1).
constexpr int kCentredTextShiftKey = 101;
constexpr int kElbowLengthKey = 102;
} // namespace

double EDimension::getCentredTextShift() const
{
  return m_infoLinkage.isNull() ? 0.0 : m_infoLinkage->getUnplacedValue(kCentredTextShiftKey, 0.0);
}

void EDimension::setCentredTextShift(double factor)
{
  if (!std::isfinite(factor))
    return;
  const bool none = factor == 0.0;
  if (m_infoLinkage.isNull() && none)
    return;
  m_proxyCellValid = false;
  OdDgDimensionInfoLinkageImpl& info = infoForChange();
  if (none)
    info.clearUnplacedValue(kCentredTextShiftKey);
  else
    info.setUnplacedValue(kCentredTextShiftKey, factor);
}

bool EDimension::hasElbowLength() const
{
  return !m_infoLinkage.isNull() && m_infoLinkage->hasUnplacedValue(kElbowLengthKey);
}

double EDimension::getStoredElbowLength() const
{
  return m_infoLinkage.isNull() ? 0.0 : m_infoLinkage->getUnplacedValue(kElbowLengthKey, 0.0);
}

double EDimension::getElbowLength(const OdDgElement& owner) const
{
  if (!hasElbowLength())
    return 0.0;
  const double stored = getStoredElbowLength();
  const OdDgElementId modelId = owner.getRootModelId();
  const OdDgElementPtr opened = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get()))
    return model->convertUORsToWorkingUnits(stored);
  return stored / 1e10;
}

void EDimension::setStoredElbowLength(double length)
{
  if (!std::isfinite(length) || length < 0.0)
    return;
  m_proxyCellValid = false;
  infoForChange().setUnplacedValue(kElbowLengthKey, length);
}

void EDimension::clearElbowLength()
{
  if (!hasElbowLength())
    return;
  m_proxyCellValid = false;
  infoForChange().clearUnplacedValue(kElbowLengthKey);
}
