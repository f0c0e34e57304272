// The graphics system, in one include.
//
//   OdGsDevice.h        devices and views; the vectorizing device and view
//                       that converters derive from (OdGsBaseVectorizeDevice,
//                       OdGsBaseVectorizeViewDef); the standard palettes
//   OdGsLayoutHelper.h  one view per viewport of a layout, over the abstract
//                       layout the database describes (OdGsLayoutSource); the
//                       abstract view interface (OdAbstractViewPE)
//   OdGsBitmapDevice.h  the bitmap device, module "WinBitmap.txv" (Cairo)
#pragma once

#include "OdGsBitmapDevice.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
