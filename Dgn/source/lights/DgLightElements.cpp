// Light sources and the image background.
#include "DgElement.h"

OdDgLightDistant::OdDgLightDistant()
{
  // A 3D cell head with the fields of an empty cell, under the light's
  // own subtype.
  initNewRecord(2, 2, true);
  storeCellFieldsOfClass();
}

void OdDgLightDistant::setOnFlag(bool on)
{
  assertWriteEnabled();
  m_on = on;
}
void OdDgLightDistant::setIntensity(double value)
{
  assertWriteEnabled();
  m_intensity = value;
}
void OdDgLightDistant::setRed(double value)
{
  assertWriteEnabled();
  m_red = value;
}
void OdDgLightDistant::setGreen(double value)
{
  assertWriteEnabled();
  m_green = value;
}
void OdDgLightDistant::setBlue(double value)
{
  assertWriteEnabled();
  m_blue = value;
}
void OdDgLightDistant::setShadowOnFlag(bool on)
{
  assertWriteEnabled();
  m_shadowOn = on;
}
void OdDgLightDistant::setShadowResolution(OdUInt16 value)
{
  assertWriteEnabled();
  m_shadowResolution = value;
}
void OdDgLightDistant::setSunFlag(bool on)
{
  assertWriteEnabled();
  m_sun = on;
}
OdResult OdDgLightDistant::setLightTransformation(const OdGeMatrix3d& m)
{
  return setTransformation(m, false);
}

OdDgImageBackground::OdDgImageBackground()
{
  initNewRecord(2, 7, false);
}

void OdDgImageBackground::setImageName(const OdString& name)
{
  assertWriteEnabled();
  m_imageName = name;
}
