#include "v7tov8/rasters/V7Rasters.h"

#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterHeaderElements.h"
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
// colour bytes (the V8 record keeps them background first). A header takes
// its colours before the two implicit flags, a component after them.
void applyFlags(OdDgRaster& raster, OdUInt16 flags, OdUInt8 colorByte1, OdUInt8 colorByte2, bool component)
{
  raster.setRightJustified((flags & 0x0001) != 0);
  raster.setLowerJustified((flags & 0x0002) != 0);
  raster.setHorizontalData((flags & 0x0004) != 0);
  raster.setTransparent((flags & 0x0200) != 0);
  raster.setFormat((flags >> 3) & 0x1F);
  if (component)
  {
    raster.setColorFlag(true);
    raster.setPositive(true);
  }
  raster.setBackgroundColor(colorByte1);
  raster.setForegroundColor(colorByte2);
  if (!component)
  {
    raster.setPositive(true);
    raster.setColorFlag(true);
  }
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
  OdDgDgnV7ToV8Converter::applyRasterFlags(v7, *header);
  return header;
}
} // namespace

void OdDgDgnV7ToV8Converter::applyRasterFlags(const I_dgRasterHeader* header, OdDgRaster& raster)
{
  if (!header)
    throw OdError(eInvalidInput);
  applyFlags(raster, header->getRasterFlags(), header->getByteA(), header->getByteB(), false);
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertRasterHeader2d(CRecHeader* record)
{
  return convertHeader<OdDgRasterHeader2d>(record);
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertRasterHeader3d(CRecHeader* record)
{
  return convertHeader<OdDgRasterHeader3d>(record);
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertRasterComponent(CRecHeader* record)
{
  I_dgRasterData* v7 = record ? odIsffInterface<I_dgRasterData>(record) : nullptr;
  const CIsffRasterData* data = dynamic_cast<const CIsffRasterData*>(record);
  if (!v7 || !data)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdDgRasterComponent> component = newElement<OdDgRasterComponent>();
  applyFlags(*component, v7->getRasterFlags(), v7->getByteA(), v7->getByteB(), true);
  component->setXOffset(v7->getWordA());
  component->setYOffset(v7->getWordB());
  component->setPixelCount(v7->getDataCount());
  component->setData(v7->getData(), data->dataSize());
  return component;
}

namespace
{
// Bits of the V7 raster reference flags word.
constexpr OdUInt16 kShowEverywhere = 0x0001;
constexpr OdUInt16 kSecondSwitch = 0x0002;
constexpr OdUInt16 kInverted = 0x0004;
constexpr OdUInt16 kTransparencyGiven = 0x0008;
constexpr OdUInt16 kViewBits = 0xFF00;
// In the extra byte, read only when the flags word says it is given.
constexpr OdUInt8 kTransparent = 0x02;
constexpr OdUInt8 kColorKindIndexed = 1;

// A V7 colour byte that counts from 1; 0 stands for the last index.
OdUInt32 colorIndexFromOne(OdUInt8 value)
{
  return value == 0 ? 255u : OdUInt32(value) - 1u;
}
} // namespace

OdDgElementPtr OdDgDgnV7ToV8Converter::convertRasterReference(CRecHeader* record, OdDgDatabase* database)
{
  I_dgRasterReference* v7 = record ? odIsffInterface<I_dgRasterReference>(record) : nullptr;
  const CIsffRasterReference* reference = dynamic_cast<const CIsffRasterReference*>(record);
  if (!v7 || !reference || !database)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdDgRasterAttachmentHeader> attachment = newElement<OdDgRasterAttachmentHeader>();
  attachment->setDatabaseDefaults(database);

  attachment->setFileName(v7->getFileName());
  attachment->setKey4Text(v7->getShortText());
  attachment->setKey2Text(v7->getLongText());

  attachment->setOrientation(v7->getOrigin(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
  attachment->setExtent(OdGePoint2d(v7->getSizeX(), v7->getSizeY()));

  const OdUInt16 flags = v7->getRasterFlags();
  const OdUInt8 extra = v7->getByteC();
  attachment->setInvertOn((flags & kInverted) != 0);
  attachment->setTransparencyOn((flags & kTransparencyGiven) != 0 && (extra & kTransparent) != 0);
  // View 1 is the top bit.
  for (OdUInt32 view = 1; view <= 8; ++view)
    attachment->setViewDisplay(view, ((flags >> (16 - view)) & 1u) != 0);
  attachment->setRenderBit22((flags & kSecondSwitch) != 0);
  // A reference shown without naming a view shows in all of them.
  if ((flags & kShowEverywhere) != 0 && (flags & kViewBits) == 0)
  {
    for (OdUInt32 view = 1; view <= 8; ++view)
      attachment->setViewDisplay(view, true);
    attachment->setRenderBit22(true);
  }

  attachment->setRenderValue1(v7->getValueA());
  attachment->setRenderValue2(v7->getValueB());
  attachment->setRenderMode(static_cast<OdUInt32>(reference->value32()));
  attachment->setDisplayPlane(1);

  // The colours of the database being filled, not of whatever the new
  // element may or may not know yet.
  if (v7->getComponentKind() == kColorKindIndexed)
  {
    const OdUInt8 first = static_cast<OdUInt8>(v7->getComponentColorB() & 0xFFu);
    attachment->setBackgroundColor(OdDgColorTable::lookupRGB(database, colorIndexFromOne(first)));
    attachment->setForegroundColor(OdDgColorTable::lookupRGB(database, v7->getColorIndex()));
  }
  return attachment;
}
