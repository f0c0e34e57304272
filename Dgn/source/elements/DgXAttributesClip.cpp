/*
 * Holds the fields of two fixed-layout clip X-attributes and keeps them in step with the stored
 * bytes in m_data. A setter changes its field and then rebuilds the whole of m_data through
 * rewrite(), while dataChanged() goes the other way and decodes m_data without altering it. The
 * constructors write the default fields out, so a new object starts with a full payload.
 */
#include "DgXAttributesClip.h"

#include "DgXAttributeBytes.h"
#include "OdError.h"

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgClipVolumeSettingsXAttribute, OdDgXAttribute, OdDgClipVolumeSettingsXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgSectionClipDataExtXAttribute, OdDgXAttribute, OdDgSectionClipDataExtXAttribute)

OdDgClipVolumeSettingsXAttribute::OdDgClipVolumeSettingsXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

bool OdDgClipVolumeSettingsXAttribute::getFirstFlag(int n) const
{
  return group(n) && group(n)->first;
}
bool OdDgClipVolumeSettingsXAttribute::getSecondFlag(int n) const
{
  return group(n) && group(n)->second;
}
bool OdDgClipVolumeSettingsXAttribute::getThirdFlag(int n) const
{
  return group(n) && group(n)->third;
}
OdInt32 OdDgClipVolumeSettingsXAttribute::getStyleId(int n) const
{
  return group(n) ? group(n)->styleId : -1;
}

void OdDgClipVolumeSettingsXAttribute::setFirstFlag(int n, bool on)
{
  // A group number out of range skips rewrite() as well, so bytes that were read keep their exact
  // form.
  if (Group* g = group(n))
  {
    g->first = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setSecondFlag(int n, bool on)
{
  if (Group* g = group(n))
  {
    g->second = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setThirdFlag(int n, bool on)
{
  if (Group* g = group(n))
  {
    g->third = on;
    rewrite();
  }
}
void OdDgClipVolumeSettingsXAttribute::setStyleId(int n, OdInt32 id)
{
  if (Group* g = group(n))
  {
    g->styleId = id;
    rewrite();
  }
}

// The second and third flags are stored inverted: a set bit turns them off.
void OdDgClipVolumeSettingsXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  // The payload is a zero word, then a flag word and a style id per group, 36 bytes in all. By
  // default group 1 has flags 1, group 3 has 0 and group 4, with all three off, has 6.
  putU32(out, 0);
  for (const Group& g : m_groups)
  {
    putU32(out, (g.first ? 1u : 0u) | (g.second ? 0u : 2u) | (g.third ? 0u : 4u));
    putU32(out, static_cast<OdUInt32>(g.styleId));
  }
  m_data.swap(out);
}

void OdDgClipVolumeSettingsXAttribute::dataChanged()
{
  // Groups read before data that end early keep their new values.
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    r.skip(4);
    for (Group& g : m_groups)
    {
      const OdUInt32 flags = r.readU32();
      // Both words are read before a field changes, so a group is taken whole or not at all.
      g.styleId = r.readI32();
      g.first = (flags & 1u) != 0;
      g.second = (flags & 2u) == 0;
      g.third = (flags & 4u) == 0;
    }
  }
  catch (const OdError&)
  {
  }
}

// ---------------------------------------------------------------------------

OdDgSectionClipDataExtXAttribute::OdDgSectionClipDataExtXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::setExtVector1(const OdGeVector3d& v)
{
  m_v1 = v;
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::setExtVector2(const OdGeVector3d& v)
{
  m_v2 = v;
  rewrite();
}

void OdDgSectionClipDataExtXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putVector(out, m_v1);
  putVector(out, m_v2);
  m_data.swap(out);
}

void OdDgSectionClipDataExtXAttribute::dataChanged()
{
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    // The order must match rewrite(). If the second vector fails, m_v1 already has its new value
    // and m_v2 keeps the old one.
    m_v1 = checkedVector(r);
    m_v2 = checkedVector(r);
  }
  catch (const OdError&)
  {
  }
}
