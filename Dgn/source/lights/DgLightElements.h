// Light sources: cells (type 2) whose header stands for a light. A
// distant light keeps its switches and colour with the object; its name is
// the cell's name and its frame the cell's transformation, whose X axis is
// the direction the light shines in. The sun switch is what the drawing
// traits of the light are given.
// The other light kinds have no members of their own (DgCellHeaderElements.h).
#pragma once

#include "cells/DgCellHeaderElements.h"

class OdDgLightDistant : public OdDgCellHeader3d
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLightDistant);

public:
  OdDgLightDistant();

  // The setters check write access first.
  bool getOnFlag() const { return m_on; }
  void setOnFlag(bool on);
  double getIntensity() const { return m_intensity; }
  void setIntensity(double value);
  double getRed() const { return m_red; }
  double getGreen() const { return m_green; }
  double getBlue() const { return m_blue; }
  void setRed(double value);
  void setGreen(double value);
  void setBlue(double value);
  bool getShadowOnFlag() const { return m_shadowOn; }
  void setShadowOnFlag(bool on);
  OdUInt16 getShadowResolution() const { return m_shadowResolution; }
  void setShadowResolution(OdUInt16 value);
  bool getSunFlag() const { return m_sun; }
  void setSunFlag(bool on);
  // The frame of the light: the cell's transformation, members untouched.
  OdResult setLightTransformation(const OdGeMatrix3d& m);

private:
  bool m_on = false;
  double m_intensity = 1.0;
  double m_red = 1.0, m_green = 1.0, m_blue = 1.0;
  bool m_shadowOn = false;
  OdUInt16 m_shadowResolution = 0;
  bool m_sun = false;
};
typedef OdSmartPtr<OdDgLightDistant> OdDgLightDistantPtr;

// Gives the database (database/DgDatabaseHooks.h) its default lights' and
// image background's classes and their updates from the header; called
// while the DGN module starts.
void odDgRegisterLightDatabaseHooks();
