// The record's coded settings and further values of the info linkage: the
// 8-state code of word A, the codes of word B, the text placement code that
// word B shares with the flag word, and the doubles 7 to 9. Each setter
// makes the linkage only for a value an absent linkage does not mean, and
// every setter but the 3-bit code's clears the proxy cell's validity, also
// for a value it ignores.
#include "dimensions/DgDimensionRecord.h"

namespace
{
// The flag word's text placement code, bits 9-10.
constexpr int kCode9Shift = 9;
constexpr OdUInt32 kCode9Mask = 3u << kCode9Shift;

OdUInt32 flagCode9(OdUInt32 dimFlags)
{
  return (dimFlags & kCode9Mask) >> kCode9Shift;
}

// Bit 10 is a setting of its own and stays whatever the placement; code 2
// (bit 10 alone) is therefore stored like any other, so that setting mode
// 1 on a centred record with bit 10 set does take effect.
void storeFlagCode9(OdUInt32& dimFlags, OdUInt32 code)
{
  dimFlags = (dimFlags & ~kCode9Mask) | ((code & 3u) << kCode9Shift);
}
} // namespace

OdUInt32 EDimension::getInfoCode8() const
{
  return m_infoLinkage.isNull() ? 0u : static_cast<OdUInt32>(m_infoLinkage->getFieldA2());
}

void EDimension::setInfoCode8(OdUInt32 code)
{
  m_proxyCellValid = false;
  if (code > 7)
    return;
  // Code 0 still makes the linkage: it marks the code as given.
  infoForChange().setFieldA2(static_cast<int>(code));
}

OdUInt32 EDimension::getInfoCodeB0() const
{
  return m_infoLinkage.isNull() ? 1u : static_cast<OdUInt32>(m_infoLinkage->getFieldB0());
}

void EDimension::setInfoCodeB0(OdUInt32 code)
{
  m_proxyCellValid = false;
  if (code > 5)
    return;
  infoForChange().setFieldB0(static_cast<int>(code));
}

OdUInt32 EDimension::getInfoCodeB3() const
{
  return m_infoLinkage.isNull() ? 2u : static_cast<OdUInt32>(m_infoLinkage->getFieldB3());
}

void EDimension::setInfoCodeB3(OdUInt32 code)
{
  m_proxyCellValid = false;
  if (code > 1)
    return;
  infoForChange().setFieldB3(static_cast<int>(code));
}

OdUInt32 EDimension::getInfoCodeB20() const
{
  if (!m_infoLinkage.isNull() && m_infoLinkage->hasValue10())
  {
    const int mode = m_infoLinkage->getFieldB20();
    if (mode == 2 || mode == 3)
      return static_cast<OdUInt32>(mode);
  }
  // An odd flag word code centres the text.
  return (flagCode9(m_fixed.dimFlags) & 1u) != 0 ? 0u : 1u;
}

void EDimension::setInfoCodeB20(OdUInt32 mode)
{
  const OdUInt32 high = flagCode9(m_fixed.dimFlags) > 1 ? 2u : 0u;
  OdUInt32 code = high;
  if (!m_infoLinkage.isNull())
  {
    OdDgDimensionInfoLinkageImpl& info = infoForChange();
    info.setHasValue10(true);
    info.setFieldB20(static_cast<int>(mode));
    code += mode == 0 ? 1u : 0u;
  }
  else if (mode == 2 || mode == 3)
    infoForChange().setFieldB20(static_cast<int>(mode));
  else if (mode != 1)
    code += 1u;
  storeFlagCode9(m_fixed.dimFlags, code);
  m_proxyCellValid = false;
}

bool EDimension::getInfoDouble(int n, double& value) const
{
  if (m_infoLinkage.isNull() || !((m_infoLinkage->getPresenceFlags() >> n) & 1u))
    return false;
  value = n == 7 ? m_infoLinkage->getValue7() : n == 8 ? m_infoLinkage->getValue8() : m_infoLinkage->getValue9();
  return true;
}

void EDimension::setInfoDouble(int n, double value)
{
  m_proxyCellValid = false;
  OdDgDimensionInfoLinkageImpl& info = infoForChange();
  if (n == 7)
    info.setValue7(value);
  else if (n == 8)
    info.setValue8(value);
  else
    info.setValue9(value);
}
