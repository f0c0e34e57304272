// Light sources and the image background.
#include "elements/DgElement.h"
#include "lights/DgImageBackground.h"
#include "lights/DgLightElements.h"

namespace
{
// Every setter checks write access before it changes anything.
template <class T>
void assign(OdDgElement& element, T& field, const T& value)
{
  element.assertWriteEnabled();
  field = value;
}
} // namespace

OdDgLightDistant::OdDgLightDistant()
{
  initNewRecord(2, 2, true);
}

void OdDgLightDistant::setOnFlag(bool on) { assign(*this, m_on, on); }
void OdDgLightDistant::setIntensity(double value) { assign(*this, m_intensity, value); }
void OdDgLightDistant::setRed(double value) { assign(*this, m_red, value); }
void OdDgLightDistant::setGreen(double value) { assign(*this, m_green, value); }
void OdDgLightDistant::setBlue(double value) { assign(*this, m_blue, value); }
void OdDgLightDistant::setShadowOnFlag(bool on) { assign(*this, m_shadowOn, on); }
void OdDgLightDistant::setShadowResolution(OdUInt16 value) { assign(*this, m_shadowResolution, value); }
void OdDgLightDistant::setSunFlag(bool on) { assign(*this, m_sun, on); }

OdResult OdDgLightDistant::setLightTransformation(const OdGeMatrix3d& m)
{
  // A light made new has its head only: it becomes a 3D cell with the
  // fields of an empty one before its frame is stored.
  assertWriteEnabled();
  if (recordBytes().size() <= displayHeader().size())
    storeCellFieldsOfClass();
  return setTransformation(m, false);
}

OdDgImageBackground::OdDgImageBackground()
{
  initNewRecord(2, 7, false);
}

void OdDgImageBackground::setImageName(const OdString& name) { assign(*this, m_imageName, name); }

void OdDgImageBackground::setEnabled(bool on)
{
  m_enabled = on;
  if (on)
    return;
  m_environmentName.empty();
  m_backgroundColor = 0;
  m_groundColor = 0;
  m_groundPlane = false;
}
