// A dimension record's points one at a time: shared out for reading, and
// removed together with the text items of their segment.
#include "dimensions/DgDimensionRecord.h"

OdResult EDimension::getPoint(std::size_t index, std::shared_ptr<CDGDimensionPoint>& out) const
{
  out.reset();
  if (index >= m_fixed.pointCount || index >= m_points.size())
    return eInvalidIndex;
  if (!m_points[index])
    return eInvalidInput;
  out = m_points[index];
  return eOk;
}

bool EDimension::removePoint(std::size_t index)
{
  if (index >= m_points.size())
    return false;
  removeTextItems(static_cast<OdUInt32>(index));
  m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(index));
  if (m_fixed.pointCount)
    --m_fixed.pointCount;
  m_proxyCellValid = false;
  return true;
}
