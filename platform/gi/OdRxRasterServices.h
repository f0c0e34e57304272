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
};

// Enters the raster services (uncompressed Windows bitmaps) in the static
// module table; a module already entered under the name stays unless
// `replace`.
void odGiRegisterRasterServicesModule(bool replace = false);
