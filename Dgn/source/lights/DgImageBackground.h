// The image background of a drawing: the element that stands for the
// picture behind the views. It takes the picture's name from the design
// file header after every read.
#pragma once

#include "elements/DgElement.h"

class OdDgImageBackground : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgImageBackground);

public:
  OdDgImageBackground();

  OdString getImageName() const { return m_imageName; }
  // Checks write access first.
  void setImageName(const OdString& name);

  // What the views put behind themselves while their drawing attributes
  // are taken. These change the record without a write check: the view
  // that sets them up is itself only open for read while it is drawn.
  OdString getImageFileName() const { return m_imageName; }
  bool isEnabled() const { return m_enabled; }
  // Switching off also forgets the environment, both colours and the
  // ground plane; the picture's name stays.
  void setEnabled(bool on);
  OdString getEnvironmentName() const { return m_environmentName; }
  void setEnvironmentName(const OdString& name) { m_environmentName = name; }
  // Colours as red in bits 0-7, green 8-15, blue 16-23.
  OdUInt32 getBackgroundColor() const { return m_backgroundColor; }
  void setBackgroundColor(OdUInt32 rgb) { m_backgroundColor = rgb; }
  OdUInt32 getGroundColor() const { return m_groundColor; }
  void setGroundColor(OdUInt32 rgb) { m_groundColor = rgb; }
  bool getGroundPlane() const { return m_groundPlane; }
  void setGroundPlane(bool on) { m_groundPlane = on; }
  // A switch of the record's own: with it on, a styled view that does not
  // show pictures leaves a named picture off.
  bool getSecondSwitch() const { return m_secondSwitch; }
  void setSecondSwitch(bool on) { m_secondSwitch = on; }

private:
  OdString m_imageName;
  OdString m_environmentName;
  OdUInt32 m_backgroundColor = 0;
  OdUInt32 m_groundColor = 0;
  bool m_groundPlane = false;
  bool m_enabled = false;
  bool m_secondSwitch = false;
};
typedef OdSmartPtr<OdDgImageBackground> OdDgImageBackgroundPtr;
