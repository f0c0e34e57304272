// The image background of a drawing: the element that stands for what is
// behind the views (a picture, one colour, an environment's gradient or
// ground plane). It takes the picture's name from the design file header
// after every read; the view display sets up the rest as it draws a view.
#pragma once

#include "elements/DgElement.h"

class OdGiSubEntityTraits;

class OdDgImageBackground : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgImageBackground);

public:
  OdDgImageBackground();

  OdString getImageName() const { return m_imageName; }
  // Checks write access first (the database's hook gives the name).
  void setImageName(const OdString& name);

  // What the views put behind themselves while their drawing attributes
  // are taken. These change the record without a write check: the view
  // that sets them up is itself only open for read while it is drawn.
  OdString getImageFileName() const { return m_imageName; }
  void setImageFileName(const OdString& name) { m_imageName = name; }
  // Set: the background is the environment's or the solid colour, not the
  // picture. Clearing it also forgets the environment, both colours and
  // the ground plane; the picture's name stays.
  bool getUseEnvironmentFlag() const { return m_useEnvironment; }
  void setUseEnvironmentFlag(bool on);
  OdString getEnvironmentName() const { return m_environmentName; }
  void setEnvironmentName(const OdString& name) { m_environmentName = name; }
  // Colours as red in bits 0-7, green 8-15, blue 16-23.
  OdUInt32 getSolidColor() const { return m_solidColor; }
  void setSolidColor(OdUInt32 rgb) { m_solidColor = rgb; }
  OdUInt32 getGroundColor() const { return m_groundColor; }
  void setGroundColor(OdUInt32 rgb) { m_groundColor = rgb; }
  // A gradient environment is shown as a ground plane.
  bool getGroundPlaneFlag() const { return m_groundPlane; }
  void setGroundPlaneFlag(bool on) { m_groundPlane = on; }
  // A switch of the record's own: with it on, a styled view that does not
  // show pictures leaves a named picture off.
  bool getExtraFlag() const { return m_extraFlag; }
  void setExtraFlag(bool on) { m_extraFlag = on; }

  // Image (7), solid (5), or from the environment entry: gradient (6) or
  // ground plane (8).
  DrawableType drawableType() const override;
  // Fills each background traits interface the traits offer.
  OdUInt32 subSetAttributes(OdGiSubEntityTraits* traits) const override;

private:
  OdString m_imageName;
  OdString m_environmentName;
  OdUInt32 m_solidColor = 0;
  OdUInt32 m_groundColor = 0;
  bool m_groundPlane = false;
  bool m_useEnvironment = false;
  bool m_extraFlag = false;
};
typedef OdSmartPtr<OdDgImageBackground> OdDgImageBackgroundPtr;

class OdCmEntityColor;
// The environment map entry of that name in the database: its background
// kind (7 image unless the entry's environment layer is a gradient: 6, or
// 8 with `groundPlane`), its image file (empty unless the layer is an
// image) and the four colours of its gradient (defaults without one).
OdInt32 getEnvironmentBackgroundType(OdDgDatabase* db, const OdString& name, bool groundPlane);
OdString getEnvironmentImageFile(OdDgDatabase* db, const OdString& name);
void getEnvironmentGradientColors(OdDgDatabase* db, const OdString& name, OdCmEntityColor colors[4]);
