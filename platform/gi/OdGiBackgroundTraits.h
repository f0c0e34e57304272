// Backgrounds as drawables describe them: a background's setAttributes asks
// the traits it is given for the interface of each kind it can fill (a
// plain dynamic cast) and hands its settings over; traits that offer none
// take nothing. The devices here draw no backgrounds; what keeps these
// values is whoever renders or stores them.
#pragma once

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"
#include "OdString.h"

// A picture behind the view.
class OdGiImageBackgroundTraits : public OdGiDrawableTraits
{
public:
  virtual void setImageFilename(const OdString& filename) = 0;
  virtual void setFitToScreen(bool on) = 0;
  virtual void setMaintainAspectRatio(bool on) = 0;
  virtual void setUseTiling(bool on) = 0;
  virtual void setXOffset(double offset) = 0;
  virtual void setYOffset(double offset) = 0;
  virtual void setXScale(double scale) = 0;
  virtual void setYScale(double scale) = 0;
};

// One colour behind the view.
class OdGiSolidBackgroundTraits : public OdGiDrawableTraits
{
public:
  virtual void setColorSolid(const OdCmEntityColor& color) = 0;
};

// Three colours from top to bottom, the middle one at the horizon.
class OdGiGradientBackgroundTraits : public OdGiDrawableTraits
{
public:
  virtual void setColorTop(const OdCmEntityColor& color) = 0;
  virtual void setColorMiddle(const OdCmEntityColor& color) = 0;
  virtual void setColorBottom(const OdCmEntityColor& color) = 0;
  virtual void setHorizon(double horizon) = 0;
  virtual void setHeight(double height) = 0;
  virtual void setRotation(double rotation) = 0;
};

// A sky above and the ground below a plane.
class OdGiGroundPlaneBackgroundTraits : public OdGiDrawableTraits
{
public:
  virtual void setColorSkyZenith(const OdCmEntityColor& color) = 0;
  virtual void setColorSkyHorizon(const OdCmEntityColor& color) = 0;
  virtual void setColorUndergroundHorizon(const OdCmEntityColor& color) = 0;
  virtual void setColorUndergroundAzimuth(const OdCmEntityColor& color) = 0;
  virtual void setColorGroundPlaneNear(const OdCmEntityColor& color) = 0;
  virtual void setColorGroundPlaneFar(const OdCmEntityColor& color) = 0;
};
