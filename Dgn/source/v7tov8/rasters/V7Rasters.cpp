#include "v7tov8/rasters/V7Rasters.h"

#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "v7io/rasters/IsffRaster.h"

namespace
{
template <class Element>
OdSmartPtr<Element> newElement()
{
  if (!Element::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<Element> element = Element::desc()->create();
  if (element.isNull())
    throw OdError(eNotInitializedYet);
  return element;
}

// What the two kinds share: the single flags, the format and the two
// colour bytes (the V8 record keeps them background first).
void applyFlags(OdDgRaster& raster, OdUInt16 flags, OdUInt8 colorByte1, OdUInt8 colorByte2)
{
  raster.setRightJustified((flags & 0x0001) != 0);
  raster.setLowerJustified((flags & 0x0002) != 0);
  raster.setHorizontalData((flags & 0x0004) != 0);
  raster.setTransparent((flags & 0x0200) != 0);
  raster.setFormat((flags >> 3) & 0x1F);
  raster.setBackgroundColor(colorByte1);
  raster.setForegroundColor(colorByte2);
  raster.setPositive(true);
  raster.setColorFlag(true);
}

template <class Header>
OdDgElementPtr convertHeader(CRecHeader* record)
{
  I_dgRasterHeader* v7 = record ? odIsffInterface<I_dgRasterHeader>(record) : nullptr;
  if (!v7)
    throw OdError(eInvalidInput);
  OdSmartPtr<Header> header = newElement<Header>();
  header->setXExtent(v7->getWordA());
  header->setYExtent(v7->getWordB());
  header->setOrigin(v7->getOrigin());
  header->setScale(v7->getLength());
  odDgV7ApplyRasterFlags(v7, *header);
  return header;
}
} // namespace

void odDgV7ApplyRasterFlags(const I_dgRasterHeader* header, OdDgRaster& raster)
{
  if (!header)
    throw OdError(eInvalidInput);
  applyFlags(raster, header->getRasterFlags(), header->getByteA(), header->getByteB());
}

OdDgElementPtr odDgV7ConvertRasterHeader2d(CRecHeader* record)
{
  return convertHeader<OdDgRasterHeader2d>(record);
}

OdDgElementPtr odDgV7ConvertRasterHeader3d(CRecHeader* record)
{
  return convertHeader<OdDgRasterHeader3d>(record);
}

OdDgElementPtr odDgV7ConvertRasterData(CRecHeader* record)
{
  I_dgRasterData* v7 = record ? odIsffInterface<I_dgRasterData>(record) : nullptr;
  const CIsffRasterData* data = dynamic_cast<const CIsffRasterData*>(record);
  if (!v7 || !data)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdDgRasterComponent> component = newElement<OdDgRasterComponent>();
  applyFlags(*component, v7->getRasterFlags(), v7->getByteA(), v7->getByteB());
  component->setXOffset(v7->getWordA());
  component->setYOffset(v7->getWordB());
  component->setPixelCount(v7->getDataCount());
  component->setData(v7->getData(), data->dataSize());
  return component;
}
