// The PDF page services: the module that renders pages of a PDF file into
// raster images. Loaded by kOdRxPdfToRasterServicesModuleName; a drawing
// without it shows PDF sources as their outline only.
#pragma once

#include <memory>
#include <vector>

#include "OdGiGeometry.h"
#include "OdRxModule.h"

#define kOdRxPdfToRasterServicesModuleName L"RxPdfToRasterServices"

// One optional content layer of a page and whether it is shown.
struct OdGiPdfLayer
{
  OdString name;
  bool on = true;
};
typedef std::vector<OdGiPdfLayer> OdGiPdfLayerArray;

// A rectangle of a page in points (1/72 inch); empty while x1 < x0.
struct OdGiPdfRect
{
  OdInt64 x0 = 2147483647, y0 = 2147483647, x1 = -2147483647 - OdInt64(1), y1 = -2147483647 - OdInt64(1);
  bool isEmpty() const { return x1 < x0; }
  bool contains(const OdGiPdfRect& r) const
  {
    return !isEmpty() && r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1;
  }
  bool operator==(const OdGiPdfRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// What one conversion asks for, in the order the services take it.
struct OdGiPdfConversion
{
  OdUInt32 background = 0xFFFFFFFF;
  OdUInt16 dpi = 96;
  OdUInt32 flags = 0x7000;
  // The layers' visibility to render with (empty: as the page has them).
  OdGiPdfLayerArray layers;
  // The part of the page wanted (empty: the whole page).
  OdGiPdfRect crop;
};

class OdGiPdfPageConverter
{
public:
  virtual ~OdGiPdfPageConverter() = default;
  // Opens a file; false when it cannot be read with the password.
  virtual bool loadFile(const OdString& path, const OdString& password) = 0;
  // The path of the open file; empty when none is open.
  virtual OdString loadedPath() const = 0;
  // Pages count from 1; false for a page the file does not have.
  virtual OdUInt32 pageNumber() const = 0;
  virtual bool setPageNumber(OdUInt32 page) = 0;
  // The optional content layers of the current page.
  virtual OdGiPdfLayerArray layers() const = 0;
  // The current page's rectangle in points.
  virtual void pageRect(double& x0, double& y0, double& x1, double& y1) const = 0;
  // The current page (or the part `conversion.crop` names) as an image;
  // null when it cannot be rendered.
  virtual std::shared_ptr<OdGiRasterImage> convert(const OdGiPdfConversion& conversion) = 0;
};

class OdRxPdfToRasterServices : public OdRxModule
{
public:
  // A converter with no file open; null when none can be made.
  virtual std::shared_ptr<OdGiPdfPageConverter> createConverter() = 0;
};
