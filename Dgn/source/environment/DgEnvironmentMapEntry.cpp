// The two members of the environment map records that do more than store.
#include "environment/DgEnvironmentMapEntry.h"

#include "OdError.h"

OdString OdDgEnvironmentImageCube::getFaceFile(OdUInt32 slot) const
{
  if (slot >= kFaceCount)
    throw OdError(eInvalidIndex);
  return m_faces[slot];
}

void OdDgEnvironmentImageCube::setFaceFile(OdUInt32 slot, const OdString& file)
{
  if (slot >= kFaceCount)
    throw OdError(eInvalidIndex);
  m_faces[slot] = file;
}

void OdDgEnvironmentMapEntry::setVisCamera(bool on)
{
  m_VisCamera = on;
  if (on)
    m_BackgroundEnabled = false;
}

void OdDgEnvironmentMapEntry::setBackgroundEnabled(bool on)
{
  m_BackgroundEnabled = on;
  if (on)
    m_VisCamera = false;
}
