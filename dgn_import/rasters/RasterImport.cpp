#include "rasters/DgnRasterImport.h"

#include <cmath>
#include <memory>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGiClipRegion.h"
#include "OdGiRasterImageDesc.h"
#include "context/DgnImportContext.h"
#include "elements/DgOwnRecordElements.h"
#include "models/DgViewClasses.h"
#include "references/DgRasterComponentElements.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kZeroLength = 1e-10;
const OdChar kImageDictionaryName[] = L"ACAD_IMAGE_DICT";
// A pixel count an image definition can hold (32-bit, signed as files
// keep it): larger sizes come only from damaged placements.
const double kMaxPixelCount = 2147483647.0;

// Pixels along one side: 200 units at 0.5 units per pixel give 400. A vector too short to measure
// counts as length 1, which avoids a division by zero and makes the extent itself the count.
OdUInt32 pixelCount(double extent, double pixelLength)
{
  if (std::fabs(pixelLength) <= kZeroLength)
    pixelLength = 1.0;
  const double count = std::round(extent / pixelLength);
  // This test has to come before the range test: a NaN compares false with both limits there and
  // would reach the integer cast.
  if (!std::isfinite(count) || std::fabs(count) >= 9223372036854775808.0)
    throw OdError(eArithmeticOverflow);
  // Negative counts fail here, but a zero count passes: an extent of -0.4 at one unit per pixel
  // rounds to zero and is accepted.
  if (count < 0.0 || count > kMaxPixelCount)
    throw OdError(eArithmeticOverflow);
  return OdUInt32(count);
}

// The frame of an attachment, open for read; null when it has none or it
// does not open; OdError(eNotThatKindOfClass) for an element of another
// class.
OdSmartPtr<OdDgRasterFrame> openFrame(const OdDgRasterAttachmentHeader* attachment)
{
  const OdDgElementId id = attachment->getRasterFrameId();
  if (id.isNull())
    return OdSmartPtr<OdDgRasterFrame>();
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return OdSmartPtr<OdDgRasterFrame>();
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::cast(element.get());
  if (frame.isNull())
    throw OdError(eNotThatKindOfClass);
  return frame;
}

// Opens the image dictionary for write, creating it on first use. The named objects dictionary is
// opened for write too, because a missing entry is added to it at once.
OdDbDictionaryPtr imageDictionary(OdDbDatabase* database)
{
  OdDbDictionaryPtr named =
      OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
  if (named.isNull())
    throw OdError(eNoDatabase);
  OdDbObjectId id = named->getAt(OdString(kImageDictionaryName));
  if (id.isNull())
  {
    if (!OdDbDictionary::desc())
      throw OdError(OdString("OdDbOdDbDictionaryis not loaded"));
    OdDbDictionaryPtr created = OdDbDictionary::createObject();
    id = named->setAt(OdString(kImageDictionaryName), created.get());
  }
  OdDbDictionaryPtr images = OdDbDictionary::cast(id.openObject(OdDb::kForWrite).get());
  if (images.isNull())
    throw OdError(eNotThatKindOfClass);
  return images;
}
} // namespace

OdString rasterSourcePath(const OdString& filePath, const OdString& fileName)
{
  OdString path = filePath.isEmpty() ? fileName : filePath;
  if (path.getLength() > 7 && path.left(7) == OdString("FILE://"))
    path = path.mid(7);
  return path;
}

OdString rasterBaseName(const OdString& path)
{
  OdString name = path;
  // Works on a copy with one kind of slash, so a single backward search finds the last separator
  // of a mixed path.
  name.replace(L'\\', L'/');
  const int slash = name.reverseFind(L'/');
  if (slash >= 0)
    name = name.mid(slash + 1);
  const int length = name.getLength();
  // Any three characters after the dot count as an extension: "plan.v10" gives "plan". A name that
  // is only ".tif" has length 4 and stays, so cutting cannot empty it.
  if (length > 4 && name.getAt(length - 4) == L'.')
    name = name.left(length - 4);
  return name;
}

OdString rasterImageKey(const OdString& baseName, const std::function<bool(const OdString&)>& taken)
{
  OdString key = baseName;
  // With "site" and "site_0" in use, the loop tries both and returns "site_1". The numbering
  // restarts at 0 on each call, and the predicate alone ends the search.
  for (int n = 0; taken(key); ++n)
  {
    OdString suffix;
    suffix.format(L"_%d", n);
    key = baseName + suffix;
  }
  return key;
}

void rasterPixelSize(const OdGePoint2d& extent, const OdGeVector3d& u, const OdGeVector3d& v, OdUInt32& width,
                     OdUInt32& height)
{
  width = pixelCount(extent.x, u.length());
  height = pixelCount(extent.y, v.length());
}

OdInt8 rasterImageLevel(double level)
{
  // Maps -1 to 0, 0 to 50 and 1 to 100, dropping fractions: 0.25 gives 62.5 and so 62. A level
  // that is not finite gets the neutral 50.
  const double scaled = std::trunc((level + 1.0) * 50.0);
  if (!std::isfinite(scaled))
    return 50;
  return OdInt8(OdInt32(scaled));
}

std::vector<OdGePoint2d> rasterClipPolygon(OdUInt32 width, OdUInt32 height,
                                           const std::vector<std::vector<OdGePoint2d>>& boundaries)
{
  const double w = width, h = height;
  // Starts from the whole image rectangle, so with no boundaries the result is the image's own
  // outline.
  std::vector<OdGiClipRegion::Piece> current = {
      {OdGePoint3d(0, 0, 0), OdGePoint3d(w, 0, 0), OdGePoint3d(w, h, 0), OdGePoint3d(0, h, 0)}};
  // Several boundaries keep only what each of them keeps: every boundary
  // cuts what the image and the boundaries before it left.
  for (const std::vector<OdGePoint2d>& boundary : boundaries)
  {
    std::vector<OdGiClipRegion::Contour> contours;
    for (const OdGiClipRegion::Piece& piece : current)
    {
      OdGiClipRegion::Contour contour;
      for (const OdGePoint3d& p : piece)
        contour.emplace_back(p.x, p.y);
      contours.push_back(contour);
    }
    const OdGiClipRegion region = OdGiClipRegion::polygons(contours);
    OdGiClipRegion::Piece subject;
    // Flips y, since boundaries count up from the bottom and the image counts down from the top:
    // in an image 50 high, y = 10 becomes 40. Points that are not finite are dropped, and with
    // fewer than three left the boundary keeps nothing.
    for (const OdGePoint2d& p : boundary)
      if (std::isfinite(p.x) && std::isfinite(p.y))
        subject.emplace_back(p.x, h - p.y, 0.0);
    std::vector<OdGiClipRegion::Piece> result;
    if (subject.size() >= 3)
      region.clipArea({subject}, result);
    current.swap(result);
    if (current.empty())
      break;
  }
  std::vector<OdGePoint2d> out;
  if (current.empty())
    return out;
  // A repeated closing point is removed first, so that the closing step below adds exactly one.
  OdGiClipRegion::Piece contour = current.front();
  if (contour.size() > 1 && contour.front().isEqualTo(contour.back()))
    contour.pop_back();
  // The half-pixel shift puts the image's corner at (-0.5, -0.5). A boundary from (10, 10) to (60,
  // 40) in an image 50 high ends up spanning 9.5 to 59.5 across and 9.5 to 39.5 down.
  for (const OdGePoint3d& p : contour)
    out.emplace_back(p.x - 0.5, p.y - 0.5);
  if (!out.empty())
    out.push_back(out.front());
  // The count includes the closing point, so a triangle has four points and is kept.
  if (out.size() <= 3)
    out.clear();
  return out;
}

bool OdDgnRasterAttachmentImportPE::canImportElement(OdDgElement* element)
{
  if (getImportInvisibleElements())
    return true;
  const OdDgRasterAttachmentHeader* attachment = OdDgRasterAttachmentHeader::cast(element).get();
  if (!attachment)
    return OdDgnImportPE::canImportElement(element);
  OdSmartPtr<OdDgRasterFrame> frame = openFrame(attachment);
  if (frame.isNull())
    return true;
  bool answer = OdDgnImportPE::canImportElement(frame.get());
  // The frame's own switch for the import view decides alone, whatever its
  // level says.
  if (OdDgViewPtr view = getCurrentView())
    answer = frame->isShownInView(view->getIndex());
  return answer;
}

void OdDgnRasterAttachmentImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgRasterAttachmentHeader* attachment = OdDgRasterAttachmentHeader::cast(element).get();
  if (!attachment || !owner)
    return;
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdDbDictionaryPtr images = imageDictionary(database);

  if (!OdDbRasterImageDef::desc())
    throw OdError(eNotInitializedYet);
  OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
  const OdString source = rasterSourcePath(attachment->getFilePath(), attachment->getFileName());
  // A free key keeps an earlier definition from being replaced: two attachments of "site.tif" get
  // the separate definitions "site" and "site_0".
  const OdString key =
      rasterImageKey(rasterBaseName(source), [&](const OdString& name) { return images->has(name); });
  const OdDbObjectId definitionId = images->setAt(key, definition.get());

  OdUInt32 width = 0, height = 0;
  attachment->getImageSize(width, height);
  OdGePoint3d origin;
  OdGeVector3d u, v;
  attachment->getOrientation(origin, u, v);
  // The size stored with the attachment wins; the extent is measured against the pixel vectors
  // only when both stored sides are zero.
  if (width == 0 && height == 0)
    rasterPixelSize(attachment->getExtent(), u, v, width, height);

  // The host's file search resolves the name later: only the name goes in.
  definition->setSourceFileName(source);
  bool placeholder = false;
  if (std::shared_ptr<OdGiRasterImage> image = attachment->getImage())
    definition->setImage(image);
  else if (definition->load() != eOk)
  {
    // The image needs the definition's pixel size to take its placement;
    // a description of the size stands in while it is placed.
    definition->setImage(std::make_shared<OdGiRasterImageDesc>(width, height, OdGiRasterImageDesc::kInch));
    placeholder = true;
  }

  if (!OdDbRasterImage::desc())
    throw OdError(eNotInitializedYet);
  OdDbRasterImagePtr raster = OdDbRasterImage::createObject();
  raster->setDatabaseDefaults(database);
  owner->appendOdDbEntity(raster.get());
  raster->setImageDefId(definitionId);
  // The attachment's vectors span one pixel, while the entity takes the vectors of the whole
  // image: u of length 0.5 with a width of 400 gives a side of 200. The definition is linked
  // before this because placement reads its pixel size.
  raster->setOrientation(origin, u * double(width), v * double(height));
  raster->setDisplayOpt(OdDbRasterImage::kShow, true);
  raster->setDisplayOpt(OdDbRasterImage::kShowUnAligned, true);

  if (OdSmartPtr<OdDgRasterFrame> frame = openFrame(attachment))
  {
    raster->setBrightness(rasterImageLevel(frame->getBrightness()));
    raster->setContrast(rasterImageLevel(frame->getContrast()));
    applyElementSymbology(frame.get(), raster.get());
    // While invisible elements are imported, the filter lets through attachments that are switched
    // off in the import view; they arrive here and become hidden entities instead of being left
    // out.
    if (OdDgViewPtr view = getCurrentView())
      raster->setVisibility(frame->isShownInView(view->getIndex()) ? OdDb::kVisible : OdDb::kInvisible);
  }

  if (attachment->getClippingFlag() && attachment->getClipBoundaryCount() > 0)
  {
    std::vector<std::vector<OdGePoint2d>> boundaries;
    const OdUInt32 count = attachment->getClipBoundaryCount() & 0xFFFFu;
    for (OdUInt32 i = 0; i < count; ++i)
    {
      OdGePoint2dArray points;
      attachment->getClipBoundary(i, points);
      boundaries.emplace_back(points.asArrayPtr(), points.asArrayPtr() + points.length());
    }
    const std::vector<OdGePoint2d> clip = rasterClipPolygon(width, height, boundaries);
    if (clip.size() > 3)
    {
      OdGePoint2dArray points;
      for (const OdGePoint2d& p : clip)
        points.append(p);
      // Clipping is switched on only when the entity accepts the polygon; otherwise the image is
      // shown whole.
      if (raster->setClipBoundary(OdDbRasterImage::kPoly, points) == eOk)
        raster->setDisplayOpt(OdDbRasterImage::kClip, true);
    }
  }

  if (placeholder)
    definition->setImage(nullptr);
}

// Appends nothing. A frame without a link, or whose link does not open, passes quietly; a link to
// another class throws, which runImport counts as an error for this element.
void OdDgRasterFrameImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord*)
{
  const OdDgRasterFrame* frame = OdDgRasterFrame::cast(element).get();
  if (!frame)
    return;
  const OdDgElementId id = frame->getRasterReferenceId();
  if (id.isNull())
    return;
  OdDgElementPtr attachment = id.openObject();
  if (!attachment.isNull() && OdDgRasterAttachmentHeader::cast(attachment.get()).isNull())
    throw OdError(eNotThatKindOfClass);
}

void OdDgRasterHeader2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgnImportPE::convertElement(element, owner);
}

void OdDgRasterHeader3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgnImportPE::convertElement(element, owner);
}

// One object serves every attachment, so the importer must keep no state between elements. Callers
// do not own the pointer.
OdDgnImportPE* rasterAttachmentImporter()
{
  static OdDgnRasterAttachmentImportPE s_importer;
  return &s_importer;
}

OdDgnImportPE* rasterFrameImporter()
{
  static OdDgRasterFrameImportPE s_importer;
  return &s_importer;
}

OdDgnImportPE* rasterHeader2dImporter()
{
  static OdDgRasterHeader2dImportPE s_importer;
  return &s_importer;
}

OdDgnImportPE* rasterHeader3dImporter()
{
  static OdDgRasterHeader3dImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
