// Thumbnails rendered through the host and stored in the summary
// information.
#include "database/DgDatabase.h"

#include "OdError.h"
#include "record/DgRecordBytes.h"

namespace
{
// A thumbnail is a small picture: anything larger is a host's mistake,
// not something to allocate.
constexpr OdUInt64 kMaxThumbnailBytes = 64ull << 20;
} // namespace

OdDgByteArray OdDgDatabase::packThumbnail(const OdDgThumbnailImage& image)
{
  const OdUInt64 rows = static_cast<OdUInt64>(image.height) * image.scanLineSize;
  if (image.width == 0 || image.height == 0 || rows > kMaxThumbnailBytes || image.pixels.size() < rows ||
      image.palette.size() > kMaxThumbnailBytes)
    throw OdError(eInvalidInput, OdString("The rendered thumbnail does not hold what its sizes say"));
  OdDgByteArray out;
  out.reserve(static_cast<std::size_t>(40 + image.palette.size() + rows));
  OdDgRecordFields::putU32(out, 40);
  OdDgRecordFields::putU32(out, image.width);
  OdDgRecordFields::putU32(out, image.height);
  OdDgRecordFields::putU16(out, 1);
  OdDgRecordFields::putU16(out, image.bitsPerPixel);
  OdDgRecordFields::putU32(out, 0);
  OdDgRecordFields::putU32(out, static_cast<OdUInt32>(rows));
  OdDgRecordFields::putU32(out, 1024);
  OdDgRecordFields::putU32(out, 1024);
  OdDgRecordFields::putU32(out, 256);
  OdDgRecordFields::putU32(out, 0);
  out.insert(out.end(), image.palette.begin(), image.palette.end());
  out.insert(out.end(), image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(rows));
  return out;
}

OdResult OdDgDatabase::updateThumbnail()
{
  if (!m_services)
    return eNoDatabase;
  if (m_summaryInfo.getKeepThumbnail() && m_summaryInfo.getProperty(17))
    return eAlreadyInDb;
  OdDgThumbnailImage image;
  if (!m_services->renderThumbnail(this, m_services->getThumbnailWidth(), m_services->getThumbnailHeight(), image))
    throw OdError(eFileNotFound, OdString("The host cannot render a thumbnail"));
  m_summaryInfo.setThumbnailBitmap(packThumbnail(image));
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
