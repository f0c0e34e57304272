// The raster services: the module that turns an image stream into a raster
// image. Registered in the static module table under
// kOdRxRasterServicesModuleName by odGiRegisterRasterServicesModule; its
// users load it by that name and go without images when it is missing.
#pragma once

#include <memory>

#include "OdGiGeometry.h"
#include "OdRxModule.h"
#include "OdStreamBuf.h"

#define kOdRxRasterServicesModuleName L"RxRasterServices"

class OdRxRasterServices : public OdRxModule
{
public:
  // The image the stream holds from its current position to its end; null
  // when the stream holds no image these services read. `flags` choose
  // nothing yet (0).
  virtual std::shared_ptr<OdGiRasterImage> loadRasterImage(OdStreamBuf* stream, OdUInt32 flags = 0) = 0;
  // The image of the file at `path`; null when these services read no
  // image from it. `options` are pairs of an option and its value ended by
  // a 0 (null: none); they choose nothing yet. By default no file is read.
  virtual std::shared_ptr<OdGiRasterImage> loadRasterImageFile(const OdString& path, const OdUInt32* options);
  // The image type these services read files of an extension by (without
  // its dot, any case); -1 when they read none. By default -1.
  virtual int getImageTypeFromExtension(const OdString& extension) const;
};

// Enters the raster services (uncompressed Windows bitmaps from streams,
// the image files FreeImage reads from paths) in the static
// module table; a module already entered under the name stays unless
// `replace`.
void odGiRegisterRasterServicesModule(bool replace = false);
