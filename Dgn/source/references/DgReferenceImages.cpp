// Reference attachments of DWG drawings and of raster images or PDF files.
#include <cmath>
#include <functional>
#include <vector>

#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgPoolLock.h"
#include "elements/DgUnitDefinition.h"
#include "levels/DgLevelClasses.h"
#include "models/DgReferenceMerge.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceDraw.h"
#include "references/DgReferenceImages.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgDrawUtilities.h"


namespace
{
// The resolution image frames are made at.
constexpr double kImageFrameResolution = 300.0;
// How far below its origin a frame's image starts, in image heights.
constexpr double kImageDrop = -1.181102;
// The regeneration type of a drawing for extents.
constexpr int kExtentsRegen = 7;

OdString findImageFile(const OdDgReferenceAttachmentHeader& a, const OdString& name)
{
  OdDgDatabase* db = a.database();
  if (!db || name.isEmpty() || !db->appServices())
    return OdString();
  return db->appServices()->findFile(name, db, OdDgHostAppServices::kImageFile);
}

// The clip of an attachment drawn under `placement`, pushed with the
// placement on `geometry` and popped in the opposite order, on every way
// out. The boundary comes from the attachment's clip points and clip
// element, stroked at the drawing's curve deviation at the master origin,
// scaled by the transform the attachment is drawn under (a nested
// attachment's outer scale), so the stroke keeps its size on the screen.
class PlacedClip
{
public:
  PlacedClip(const OdDgReferenceAttachmentHeader& a, const OdGeMatrix3d& placement, const OdGiCommonDraw& draw,
             OdGiGeometry& geometry)
    : m_geometry(geometry)
  {
    odDgReferenceClipBoundaryPE(a);
    const double tolerance = computeScaledDeviation(&draw, kOdGiMaxDevForCurve, a.getMasterOrigin());
    m_clipped = odDgGetReferenceClipBoundary(a, m_clip, m_loops, !a.getAttachmentClipRotationFlag(), &draw, false,
                                             tolerance, placement);
    m_geometry.pushModelTransform(placement);
    if (m_clipped)
      m_geometry.pushClipBoundary(&m_clip, &m_loops);
  }
  ~PlacedClip()
  {
    m_geometry.popModelTransform();
    if (m_clipped)
      m_geometry.popClipBoundary();
  }
  PlacedClip(const PlacedClip&) = delete;
  PlacedClip& operator=(const PlacedClip&) = delete;

private:
  OdGiGeometry& m_geometry;
  OdGiClipBoundary m_clip;
  OdGiComplexClipBoundary m_loops;
  bool m_clipped = false;
};

// The attachment's kept frame for `path`, made anew when it was made for
// another path. Two drawing threads check and replace it one at a time,
// so they make one frame; the frame is drawn after the lock is let go.
OdSmartPtr<OdDgRasterFrame> frameFor(const OdDgReferenceAttachmentHeader& a, const OdDgModel* host,
                                     const OdString& path)
{
  OdDgElementPoolLock lock(a.elementId(), a.database());
  OdRxObjectPtr held = a.getCachedDrawable();
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(held.get());
  if (frame && frame->getFullFileName() == path)
    return OdSmartPtr<OdDgRasterFrame>(frame);
  OdSmartPtr<OdDgRasterFrame> made = odDgCreateImageReferenceFrame(a.database(), host, path, kImageFrameResolution);
  a.setCachedDrawable(OdRxObjectPtr(made.get()));
  return made;
}

// The frame's outline: origin, along its first axis, both, its second.
void frameCorners(const OdDgRasterFrame& frame, OdGePoint3d points[4])
{
  OdGePoint3d origin;
  OdGeVector3d x, y;
  frame.getOrientation(origin, x, y);
  if (!x.isZeroLength())
    x.normalize();
  if (!y.isZeroLength())
    y.normalize();
  const OdGePoint2d extent = frame.getExtent();
  points[0] = origin;
  points[1] = origin + x * extent.x;
  points[2] = origin + x * extent.x + y * extent.y;
  points[3] = origin + y * extent.y;
}

// The reference units a DWG drawing leaves to its own file to say.
constexpr int kDrawingDefinedUnits = 3;
} // namespace

OdGeMatrix3d odDgImageReferencePlacement(const OdDgReferenceAttachmentHeader& a)
{
  double scale = a.getScale();
  if (std::fabs(scale) <= 1e-10)
    scale = 1.0;
  return OdGeMatrix3d::translation(a.getMasterOrigin().asVector()) * a.getTransformation() *
         OdGeMatrix3d::scaling(scale);
}

bool odDgFindImageReferenceFile(const OdDgReferenceAttachmentHeader& a, OdString& path)
{
  path = findImageFile(a, a.getFileName());
  if (path.isEmpty())
    path = findImageFile(a, a.getFullFileName());
  if (path.isEmpty())
    return false;
  return odDgImageSourceKind(path) != OdDgImageSourceKind::kNone;
}

OdSmartPtr<OdDgRasterFrame> odDgCreateImageReferenceFrame(OdDgDatabase* database, const OdDgModel* host,
                                                          const OdString& path, double resolution)
{
  OdRxClass* cls = OdDgRasterFrame::desc();
  if (!cls)
    throw OdError(OdResult(255));
  OdSmartPtr<OdDgRasterFrame> made = OdDgRasterFrame::cast(cls->create().get());
  if (made.isNull())
    throw OdError(OdResult(255));
  // The frame takes the database's defaults but is never added to it: it
  // lives only as long as the attachment's cache or a drawing holds it.
  if (database)
    made->setDatabaseDefaults(database, false);
  std::wstring bare = path.toStdWString();
  for (wchar_t& ch : bare)
    if (ch == L'\\')
      ch = L'/';
  const std::size_t slash = bare.find_last_of(L'/');
  if (slash != std::wstring::npos)
    bare = bare.substr(slash + 1);
  // The frame searches its image as any raster file: by its bare name,
  // then by the path found.
  made->setFileName(OdString(bare));
  made->setFullFileName(path);
  made->setFrameSwitch1(false);
  made->setTransparent(false);
  made->setInverted(false);
  for (OdUInt32 view = 0; view < 8; ++view)
    made->setViewOn(view, true);
  // A PDF page is rendered at the frame's own resolution, which the pixel
  // size assumes; at another the page would come out scaled by their ratio.
  made->setScanResolution(OdGePoint2d(resolution, resolution));
  double f = 25.4 / resolution / 1000.0;
  if (host)
  {
    const UnitDefinition master = host->getMasterUnit();
    f = f * master.numerator / master.denominator;
  }
  const std::shared_ptr<OdGiRasterImage> image = made->getImage();
  const double w = image && image->pixelWidth() ? image->pixelWidth() : 100.0;
  const double h = image && image->pixelHeight() ? image->pixelHeight() : 100.0;
  made->setOrientation(OdGePoint3d(0, kImageDrop * h * f, 0), OdGeVector3d(f, 0, 0), OdGeVector3d(0, f, 0));
  made->setExtent(OdGePoint2d(w * f, h * f));
  return made;
}

bool odDgWorldDrawImageReference(const OdDgReferenceAttachmentHeader& a, const OdDgModel* host, OdGiWorldDraw* wd)
{
  OdString path;
  const bool found = odDgFindImageReferenceFile(a, path);
  if (!found || !wd || wd->regenType() != kExtentsRegen)
    return found;
  PlacedClip placed(a, odDgImageReferencePlacement(a), *wd, wd->geometry());
  OdSmartPtr<OdDgRasterFrame> frame = frameFor(a, host, path);
  if (!frame.isNull())
  {
    OdGePoint3d p[4];
    frameCorners(*frame, p);
    wd->geometry().polyline(4, p, nullptr, nullptr, -1);
  }
  return true;
}

void odDgViewportDrawImageReference(const OdDgReferenceAttachmentHeader& a, const OdDgModel* host,
                                    OdGiViewportDraw* vd)
{
  OdString path;
  if (!vd || !odDgFindImageReferenceFile(a, path))
    return;
  PlacedClip placed(a, odDgImageReferencePlacement(a), *vd, vd->geometry());
  OdSmartPtr<OdDgRasterFrame> frame = frameFor(a, host, path);
  // The frame draws itself as any drawable: its view switches, level,
  // colours and clips as a raster frame has them.
  if (!frame.isNull())
    frame->viewportDraw(vd);
}

namespace
{
const OdDgDwgReferenceAttachmentPE* dwgExtensionOf(const OdDgReferenceAttachmentHeader& a, OdRxObjectPtr& held)
{
  const OdRxClass* pe = OdDgDwgReferenceAttachmentPE::desc();
  held = pe ? a.isA()->getX(pe) : OdRxObjectPtr();
  return dynamic_cast<const OdDgDwgReferenceAttachmentPE*>(held.get());
}

// Drawing units to the host model: the reference origin onto the master
// origin, through the attachment's transformation and scale and the units
// of the drawing (the drawing's own when the attachment says so).
OdGeMatrix3d dwgPlacement(const OdDgReferenceAttachmentHeader& a, const OdDgModel& host,
                          const OdDgDwgReferenceAttachmentPE& extension, OdDgDatabase* referenced)
{
  const OdDgReferenceAttachment record(a);
  const int units = a.getReferenceUnits();
  double metres = odDgReferenceUnitsToMetres(units);
  if (units == kDrawingDefinedUnits)
    metres = extension.getDrawingUnitsFactor(a.database(), referenced);
  const double k = host.getUnitConversionFactor(2, host.getWorkingUnitKind());
  return OdGeMatrix3d::translation(a.getMasterOrigin().asVector()) * a.getTransformation() *
         OdGeMatrix3d::scaling(a.getScale() * k * metres) *
         OdGeMatrix3d::translation(-record.fields().referenceOrigin.asVector());
}
} // namespace

bool odDgDwgReferenceExtents(const OdDgReferenceAttachmentHeader& a, const OdDgModel* host, OdGeExtents3d& extents)
{
  OdDgDatabasePtr referenced = odDgReferenceGetReferencedDatabase(a);
  if (referenced.isNull() || !OdDgReferenceDatabaseRegistry::isReadByDrawingModule(*referenced) || !host)
    return false;
  OdRxObjectPtr held;
  const OdDgDwgReferenceAttachmentPE* extension = dwgExtensionOf(a, held);
  if (!extension)
    return false;
  OdGeExtents3d box;
  extension->extendByDrawingExtents(referenced.get(), box);
  if (!box.isValidExtents())
    return false;
  box.transformBy(dwgPlacement(a, *host, *extension, referenced.get()));
  extents = box;
  return true;
}

bool odDgDrawDwgReference(const OdDgReferenceAttachmentHeader& a, const OdDgModel* host,
                          OdGiAuxDataForDgDatabase* aux, OdGiContextForDgDatabase* context, OdGiWorldDraw* wd)
{
  OdDgDatabasePtr referenced = odDgReferenceGetReferencedDatabase(a);
  if (referenced.isNull())
    return false;
  OdRxObjectPtr held;
  const OdDgDwgReferenceAttachmentPE* extension = dwgExtensionOf(a, held);
  if (!extension || !wd)
    return true;
  if (!host)
    return false;
  const OdGeMatrix3d m = dwgPlacement(a, *host, *extension, referenced.get());
  PlacedClip placed(a, m, *wd, wd->geometry());
  OdDgObjectPoolLock lock(referenced.get(), a.database());
  OdSmartPtr<OdDgLevelTable> levels = a.getLevelTable(kDgForRead);
  if (!levels.isNull())
    extension->applyLevelsToLayers(referenced.get(), levels.get());
  // The line-weight switch of the drawing data, else of the view drawn.
  const OdDgViewPtr view = context ? context->openView() : OdDgViewPtr();
  const bool displayFlag = OdGiAuxDataForDgDatabase::getDisplayFlag3(aux, view.get());
  extension->drawReferencedDrawing(a.database(), referenced.get(), a.getModelName(), displayFlag, wd);
  return true;
}

