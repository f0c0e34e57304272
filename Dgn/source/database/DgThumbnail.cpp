// Thumbnails drawn from the database and stored in the summary
// information.
#include "database/DgDatabase.h"

#include "database/DgDatabaseHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "tables/DgColorTable.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdVariant.h"
#include "record/DgRecordBytes.h"

namespace
{
// A thumbnail is a small picture: anything larger is a host's mistake,
// not something to allocate.
constexpr OdUInt64 kMaxThumbnailBytes = 64ull << 20;
} // namespace

OdDgByteArray OdDgDatabase::packThumbnail(const OdGiRasterImage& image)
{
  const OdUInt32 width = image.pixelWidth(), height = image.pixelHeight(), depth = image.colorDepth();
  const OdUInt64 line = image.scanLineSize();
  const OdUInt64 rows = OdUInt64(height) * line;
  const OdUInt64 palette = image.paletteDataSize();
  if (width == 0 || height == 0 || depth == 0 || depth > 32 || line < (OdUInt64(width) * depth + 7) / 8 ||
      rows > kMaxThumbnailBytes || palette > kMaxThumbnailBytes)
    throw OdError(eInvalidInput, OdString("The drawn thumbnail does not hold what its sizes say"));
  OdDgByteArray out;
  out.reserve(static_cast<std::size_t>(40 + palette + rows));
  OdDgRecordFields::putU32(out, 40);
  OdDgRecordFields::putU32(out, width);
  OdDgRecordFields::putU32(out, height);
  OdDgRecordFields::putU16(out, 1);
  OdDgRecordFields::putU16(out, static_cast<OdUInt16>(depth));
  OdDgRecordFields::putU32(out, 0);
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(rows));
  OdDgRecordFields::putU32(out, 1024);
  OdDgRecordFields::putU32(out, 1024);
  OdDgRecordFields::putU32(out, 256);
  OdDgRecordFields::putU32(out, 0);
  out.resize(static_cast<std::size_t>(40 + palette + rows), 0);
  if (palette)
    image.paletteData(out.data() + 40);
  image.scanLines(out.data() + 40 + palette, 0, height);
  return out;
}

OdResult OdDgDatabase::updateThumbnail()
{
  if (!m_services)
    return eNoDatabase;
  if (m_summaryInfo.getKeepThumbnail() && m_summaryInfo.getProperty(17))
    return eAlreadyInDb;
  const OdUInt32 width = m_services->getThumbnailWidth(), height = m_services->getThumbnailHeight();
  // Declared first so that it goes last: the device and the views set up
  // on it draw through it.
  OdSmartPtr<OdGiContextForDgDatabase> context;
  OdGsDevicePtr device = m_services->createBitmapDevice(nullptr, this, 8);
  if (device.isNull())
    throw OdError(eFileNotFound, OdString("No bitmap device can draw the thumbnail"));
  if (width == 0 || height == 0)
    throw OdError(eInvalidInput, OdString("The thumbnail size setting is empty"));

  OdRxClass* contextClass = OdGiContextForDgDatabase::desc();
  if (!contextClass)
    throw OdError(eNotInitializedYet, OdString("The DGN drawing context is not registered"));
  context = OdGiContextForDgDatabase::cast(contextClass->create().get());
  if (context.isNull())
    throw OdError(eNotInitializedYet, OdString("The DGN drawing context makes no object"));
  context->setDatabase(this);

  const auto openView = odDgDatabaseHooks().openViewOfActiveGroup;
  const OdDgElementId viewId = openView ? openView(*this) : OdDgElementId();
  if (viewId.isNull())
    return eNullObjectId;
  context->setView(viewId);

  const auto setup = odDgDatabaseHooks().setupDeviceForModelView;
  if (!setup)
    throw OdError(eNotInitializedYet, OdString("The DGN drawing services are not started"));
  OdRxObjectPtr set = setup(getActiveModelId(), viewId, device.get(), context.get(), true);
  OdGsDevicePtr view = OdGsDevice::cast(set.get());
  if (view.isNull())
    throw OdError(eNotThatKindOfClass, OdString("The model set-up answered no device"));
  // The graphics-model cache switch: a thumbnail shares the models of
  // plain drawings.
  context->setCacheSwitch(0);
  view->setBackgroundColor(0);
  const OdDgPalette palette = odDgDefaultPalette();
  view->setLogicalPalette(palette.data(), static_cast<int>(palette.size()));

  // The device names pixel centres: these corners span width by height
  // pixels.
  view->onSize(OdGsDCRect(OdGsDCPoint(0, long(height) - 1), OdGsDCPoint(long(width) - 1, 0)));
  view->properties()->putAt(OdString("BitPerPixel"), OdRxVariant::createObject(OdVariant(OdInt32(8))).get());
  view->update();
  OdRxObjectPtr raster = view->properties()->getAt(OdString("RasterImage"));
  const OdGiRasterImage* image = dynamic_cast<const OdGiRasterImage*>(raster.get());
  if (!image)
    throw OdError(eUnsupportedMethod, OdString("The bitmap device gave no picture"));
  m_summaryInfo.setThumbnailBitmap(packThumbnail(*image));
  return eOk;
}

bool OdDgDatabase::createThumbnail(OdDgByteArray& bitmap)
{
  // Put back on every way out: a failed rendering must not leave the
  // database without its stored thumbnail or with the flag cleared.
  struct Restore
  {
    OdDgSummaryInformation& info;
    bool had;
    OdPropertyValue saved;
    bool keep;
    ~Restore()
    {
      // The stored value as it was, clipboard format and all.
      if (had)
        info.setProperty(17, saved);
      else
        info.setThumbnailBitmap(OdDgByteArray());
      info.setKeepThumbnail(keep);
    }
  };
  const OdPropertyValue* stored = m_summaryInfo.getProperty(17);
  Restore restore{m_summaryInfo, stored != nullptr, stored ? *stored : OdPropertyValue(),
                  m_summaryInfo.getKeepThumbnail()};
  m_summaryInfo.setKeepThumbnail(false);
  bitmap.clear();
  if (updateThumbnail() == eOk)
    bitmap = m_summaryInfo.getThumbnailBitmap();
  return !bitmap.empty();
}
