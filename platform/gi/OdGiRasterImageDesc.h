// A raster image that is only a description: its size and resolution,
// without pixels. It stands in for an image whose file cannot be had, so
// that whoever places the image still knows how many pixels it spans.
#pragma once

#include "OdGiGeometry.h"

class OdGiRasterImageDesc : public OdGiRasterImage
{
public:
  // How the resolution is counted, as image definitions keep it.
  enum Units
  {
    kNone = 0,
    kMillimeter = 2,
    kCentimeter = 3,
    kMeter = 4,
    kInch = 5
  };

  OdGiRasterImageDesc(OdUInt32 width, OdUInt32 height, Units units = kNone, double xPixelsPerUnit = 0.0,
                      double yPixelsPerUnit = 0.0)
      : m_width(width), m_height(height), m_units(units), m_xPixelsPerUnit(xPixelsPerUnit),
        m_yPixelsPerUnit(yPixelsPerUnit)
  {
  }

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return 24; }
  OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
  bool hasPixels() const override { return false; }

  Units defaultResolutionUnits() const { return m_units; }
  double xPixelsPerUnit() const { return m_xPixelsPerUnit; }
  double yPixelsPerUnit() const { return m_yPixelsPerUnit; }

private:
  OdUInt32 m_width, m_height;
  Units m_units;
  double m_xPixelsPerUnit, m_yPixelsPerUnit;
};
