// The thickness an element keeps beside its geometry: read from its first
// thickness linkage when the element is read, and put back into the
// linkages when the element is stored with another value.
#include "elements/DgElement.h"

#include <cmath>
#include <cstring>

#include "record/DgLinkageStore.h"
#include "OdByteWriter.h"

namespace
{
const OdUInt16 kThicknessLinkage = 0x56D4;
// Header (4 bytes), a word kept zero, then the value.
const std::size_t kValueAt = 8;
const std::size_t kLinkageSize = kValueAt + 8;
const double kNoThickness = 1e-10;

// The value of one thickness linkage; a value the file cannot mean (a
// denormal, an infinity, not a number) reads as none.
bool linkageValue(const OdDgLinkageBytes& bytes, double& value)
{
  if (bytes.size() < kLinkageSize)
    return false;
  const OdUInt64 bits = odDgLinkageReader(bytes).u64At(kValueAt);
  const OdUInt64 exponent = (bits >> 52) & 0x7FFu;
  if (exponent == 0 || exponent == 0x7FF)
  {
    value = 0.0;
    return true;
  }
  std::memcpy(&value, &bits, sizeof value);
  return true;
}
} // namespace

double OdDgElement::storedThickness() const
{
  const std::vector<const OdDgLinkageBytes*> found = m_linkages.linkages(kThicknessLinkage);
  double value = 0.0;
  if (found.empty() || !linkageValue(*found.front(), value))
    return 0.0;
  return value;
}

void OdDgElement::reloadThickness(bool linkageRemoved)
{
  m_thickness = linkageRemoved ? 0.0 : storedThickness();
  if (!linkageRemoved && std::fabs(m_unitsFactor - 1.0) > 1e-10)
    m_thickness *= m_unitsFactor;
  m_thicknessChanged = false;
}

void OdDgElement::scaleThickness(double factor)
{
  const double scaled = m_thickness * factor;
  if (!(scaled == m_thickness))
    m_thicknessChanged = true;
  m_thickness = scaled;
}

bool OdDgElement::isThicknessLinkageStale() const
{
  // Linkages added as raw bytes stay as they were given until the value
  // itself is changed.
  if (!m_thicknessChanged)
    return false;
  if (!m_linkages.has(kThicknessLinkage))
    return std::fabs(m_thickness) > kNoThickness;
  // Exact: a value read and never changed must leave the bytes as read.
  return !(m_thickness == storedThickness());
}

void OdDgElement::putThicknessLinkage(OdDgLinkageMultimap& store) const
{
  store.remove(kThicknessLinkage);
  if (!(std::fabs(m_thickness) > kNoThickness))
    return;
  OdDgLinkageBytes bytes(kLinkageSize, 0);
  const OdUInt16 word = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(kLinkageSize), true);
  OdByteWriter w(bytes.data(), bytes.size());
  w.u16At(0, word);
  w.u16At(2, kThicknessLinkage);
  w.doubleAt(kValueAt, m_thickness);
  store.insert(kThicknessLinkage, bytes);
}
