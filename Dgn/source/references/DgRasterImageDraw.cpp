// Raster attachment images: finding and loading them once, rendering the
// visible part of PDF pages, and the raster frame's drawing of them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdRxDynamicLinker.h"
#include "OdRxRasterServices.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgPoolLock.h"
#include "elements/DgUnitDefinition.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"
#include "references/DgRasterDrawKit.h"
#include "references/DgRasterFrameClips.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"

namespace
{
// The one load option the raster services are given, ended by 0.
const OdUInt32 kRasterLoadOptions[] = {0x5246544E, 0, 0};
// The resolution for a PDF page loaded with neither a frame nor a frame source; loadImage then
// selects no page either and renders the one the converter stands on after loading.
constexpr OdUInt16 kDpiWithoutFrame = 96;

// A module loaded by name for as long as the holder lives, and given back
// on every way out. Null when the module is not there.
std::shared_ptr<OdRxModule> loadModule(const OdString& name)
{
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(name, true);
  if (module.isNull())
    return nullptr;
  OdRxModule* raw = module.get();
  struct Holder
  {
    Holder(const OdRxModulePtr& m, const OdString& n) : module(m), name(n) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder()
    {
      // The reference goes before the unload, so that this pointer is not released through code
      // that has already left memory.
      module.release();
      odrxDynamicLinker()->unloadModule(name);
    }
    OdRxModulePtr module;
    OdString name;
  };
  auto holder = std::make_shared<Holder>(module, name);
  module.release();
  // An aliasing pointer: it points at the module but shares the holder's count, so the last copy
  // to go runs ~Holder and gives the load back.
  return std::shared_ptr<OdRxModule>(holder, raw);
}

// The result is borrowed from `module` and must not be used after the caller's last copy of it is
// gone. A missing module answers null, while a module of another kind under that name throws.
template <class Services>
Services* servicesOf(const std::shared_ptr<OdRxModule>& module)
{
  if (!module)
    return nullptr;
  Services* services = dynamic_cast<Services*>(module.get());
  if (!services)
    throw OdError(eNotThatKindOfClass);
  return services;
}

OdString findRasterFile(OdDgDatabase* database, const OdString& name)
{
  // An empty path stands for "not found" as well as for no database, no name and no host services;
  // callers test only for emptiness.
  if (!database || name.isEmpty() || !database->appServices())
    return OdString();
  return database->appServices()->findFile(name, database, OdDgHostAppServices::kImageFile);
}

using FrameSource = OdDgRasterFrameSource;

// A frame's layer: its override when it keeps one, else as the page has it.
bool layerOn(const FrameSource& source, std::size_t index, const OdGiPdfLayer& layer)
{
  // Overrides are keyed by the layer's position in the page's layer list, so a list in another
  // order would move them to other layers.
  const auto it = source.layerOverrides.find(static_cast<OdUInt32>(index));
  return it != source.layerOverrides.end() ? it->second : layer.on;
}

FrameSource frameSource(const OdDgRasterFrame& frame) { return odDgRasterFrameSource(frame); }

// The pointer returned lives only as long as `holder`, which owns the opened element. An id of
// another kind of element answers null, with that element still held.
OdDgModel* openModel(const OdDgElementId& id, OdDgElementPtr& holder)
{
  if (id.isNull())
    return nullptr;
  holder = id.openObject();
  return dynamic_cast<OdDgModel*>(holder.get());
}

// The model whose master unit measures the frame's page: its own root
// model, else the database's default, else its active model.
OdDgModel* modelFor(const OdDgRasterFrame& frame, OdDgElementPtr& holder)
{
  // Each try refills `holder`, so it ends up owning just the model that is returned. An id that is
  // null or opens as something else falls through to the next choice.
  if (OdDgModel* m = openModel(frame.getRootModelId(), holder))
    return m;
  OdDgDatabase* db = frame.database();
  if (!db)
    return nullptr;
  if (OdDgModel* m = openModel(db->getDefaultModelId(), holder))
    return m;
  return openModel(db->getActiveModelId(), holder);
}

// Clips a convex polygon to an axis-aligned rectangle (one edge at a time).
std::vector<OdGePoint2d> clipToRect(std::vector<OdGePoint2d> poly, const OdGePoint2d& lo, const OdGePoint2d& hi)
{
  // Each pass cuts by one side of the rectangle (left, right, low, high) and feeds its result to
  // the next. A convex polygon gains at most one vertex a pass, so a quadrilateral ends with no
  // more than eight; a polygon wholly outside one side becomes empty and ends the loop.
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge)
  {
    const auto inside = [&](const OdGePoint2d& p) {
      switch (edge)
      {
      case 0: return p.x >= lo.x;
      case 1: return p.x <= hi.x;
      case 2: return p.y >= lo.y;
      default: return p.y <= hi.y;
      }
    };
    const auto cross = [&](const OdGePoint2d& a, const OdGePoint2d& b) {
      const double bound = edge == 0 ? lo.x : edge == 1 ? hi.x : edge == 2 ? lo.y : hi.y;
      const double da = edge < 2 ? a.x : a.y, db = edge < 2 ? b.x : b.y;
      // Called just for an edge whose ends lie on different sides of the bound, so the divisor is
      // not zero. From x = -2 to x = 6 with the bound at 0, t is 2 / 8 = 0.25.
      const double t = (bound - da) / (db - da);
      return OdGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    };
    std::vector<OdGePoint2d> out;
    for (std::size_t i = 0; i < poly.size(); ++i)
    {
      const OdGePoint2d& a = poly[i];
      const OdGePoint2d& b = poly[(i + 1) % poly.size()];
      const bool ina = inside(a), inb = inside(b);
      if (ina)
        out.push_back(a);
      if (ina != inb)
        out.push_back(cross(a, b));
    }
    poly.swap(out);
  }
  return poly;
}

OdInt64 truncated(double value)
{
  // Written as a negated test so that NaN fails it too. The limits lie just inside the 64-bit
  // range, beyond which the cast below is undefined. The cast drops the fraction towards zero: 2.9
  // gives 2 and -1.7 gives -1.
  if (!(value > -9.2e18 && value < 9.2e18))
    throw OdError(eArithmeticOverflow);
  return static_cast<OdInt64>(value);
}
} // namespace

OdDgRasterFrameSource odDgRasterFrameSource(const OdDgRasterFrame& frame)
{
  OdDgRasterFrameSource s;
  s.fileName = frame.getFileName();
  s.alternateFileName = frame.getAlternateFileName();
  s.resolution = frame.getScanResolution().x;
  s.pageNumber = frame.getPageNumber();
  // The matrix keeps the pixel vectors in its first two columns and the origin in the fourth. They
  // are copied as stored: the ignore-rotation switch is not applied here, unlike in
  // framePlacement.
  const OdGeMatrix3d m = frame.getTransformation();
  s.origin.set(m.entry[0][3], m.entry[1][3], m.entry[2][3]);
  s.xAxis.set(m.entry[0][0], m.entry[1][0], m.entry[2][0]);
  s.yAxis.set(m.entry[0][1], m.entry[1][1], m.entry[2][1]);
  s.layerOverrides = frame.getPdfLayerOverrides();
  return s;
}

OdString odDgImageFileExtension(const OdString& path)
{
  const std::wstring p = path.toStdWString();
  // Only the last path component is searched, so a dot in a folder name does not count: "a.b/scan"
  // has no extension and "plan.v2.pdf" has "pdf". A name ending in a dot gives an empty string, as
  // one without a dot does.
  const std::size_t slash = p.find_last_of(L"/\\");
  const std::wstring file = slash == std::wstring::npos ? p : p.substr(slash + 1);
  const std::size_t dot = file.find_last_of(L'.');
  return dot == std::wstring::npos ? OdString() : OdString(file.substr(dot + 1));
}

OdDgImageSourceKind odDgImageSourceKind(const OdString& path)
{
  OdString extension = odDgImageFileExtension(path);
  if (extension.isEmpty())
    return OdDgImageSourceKind::kNone;
  // A PDF is told by its extension alone, with no module loaded, so kPdf does not promise that a
  // page can be rendered.
  if (OdString(extension).makeUpper() == OdString("PDF"))
    return OdDgImageSourceKind::kPdf;
  std::shared_ptr<OdRxModule> module = loadModule(OdString(kOdRxRasterServicesModuleName));
  OdRxRasterServices* services = servicesOf<OdRxRasterServices>(module);
  if (!services)
    return OdDgImageSourceKind::kNone;
  // The services answer -1 for an extension they do not know. The file itself is not opened, so
  // kRaster speaks only for the name.
  return services->getImageTypeFromExtension(extension) == -1 ? OdDgImageSourceKind::kNone
                                                                : OdDgImageSourceKind::kRaster;
}

OdString odDgStripFileUrl(const OdString& name)
{
  if (name.getLength() > 7 && OdString(name.left(7)).makeUpper() == OdString("FILE://"))
    return name.mid(7);
  return name;
}

OdUInt16 odDgRasterDpi(double resolution)
{
  // NaN and infinity throw here instead of being clamped into a resolution that looks valid.
  if (!std::isfinite(resolution) || std::fabs(resolution) >= 9.2e18)
    throw OdError(eArithmeticOverflow);
  // Halves round away from zero and the result is held to what 16 bits store, never 0: 299.5 gives
  // 300, 0.3 gives 1, and 70000 gives 65535.
  const double rounded = std::round(resolution);
  return static_cast<OdUInt16>(std::clamp(rounded, 1.0, 65535.0));
}

bool odDgCappedPdfDpi(double dpi, double width, double height, OdUInt16& result)
{
  // Width and height are in points of 1/72 inch. The negated tests refuse NaN as well as zero and
  // negative sizes; `result` is left untouched whenever the answer is false.
  if (!std::isfinite(dpi) || !(width > 0.0) || !(height > 0.0) || !std::isfinite(width * height))
    return false;
  // From here m is pixels per point. At 200 dpi it is 2.78, and a page of 612 x 792 points takes
  // 1700 x 2200 pixels.
  double m = std::min(std::max(dpi, 1.0), 65535.0) / 72.0;
  while (m * m * width * height > kMaxPdfRenderPixels)
  {
    // Each step takes 5% off the resolution and so nearly 10% off the pixel count, which ends at
    // most about 5% below the largest resolution that fits. An area that does not fit even at 1
    // dpi is given up.
    m *= 0.95;
    if (m * 72.0 < 1.0)
      return false;
  }
  // The fraction is cut off, not rounded, because rounding up could lift the size over the limit
  // again.
  result = static_cast<OdUInt16>(std::clamp(std::trunc(m * 72.0), 1.0, 65535.0));
  return true;
}

// The layer list is made at once because renderPdfPage assigns through this pointer without
// testing it.
RasterImageCache::RasterImageCache() : pdfLayers(std::make_shared<OdGiPdfLayerArray>()) {}

RasterImageCache::~RasterImageCache()
{
  // The converter's code belongs to its module: it goes first.
  pdfConverter.reset();
  m_pdfModule.reset();
}

// Replaces the whole-page image only: the crop, the rendered resolution and loadFailed keep their
// values.
void RasterImageCache::setImage(const std::shared_ptr<OdGiRasterImage>& newImage)
{
  if (image != newImage)
    image = newImage;
}

// Forgets both images and the failure, so that the next request tries to load again. With the
// resolution at 0 and the rectangle empty, getVisiblePdfImage is bound to render anew. The
// converter, the file names and a requested unload stay.
void RasterImageCache::reset()
{
  image.reset();
  croppedImage.reset();
  renderedResolution = 0;
  croppedRect = OdGiPdfRect();
  loadFailed = false;
}

void RasterImageCache::setFileNames(const OdString& name, const OdString& alternate)
{
  // getImageHolder passes the names in on every access, so equal names must return before the
  // reset or no image would survive from one call to the next.
  if (name == fileName && alternate == alternateFileName)
    return;
  // Other names mean another picture: the images, an earlier failure, a requested unload and the
  // path found for the old names all lapse.
  reset();
  unloadRequested = false;
  fileName = name;
  alternateFileName = alternate;
  foundPath = OdString();
}

std::shared_ptr<OdGiPdfPageConverter> RasterImageCache::createConverter()
{
  std::shared_ptr<OdRxModule> module = loadModule(OdString(kOdRxPdfToRasterServicesModuleName));
  OdRxPdfToRasterServices* services = servicesOf<OdRxPdfToRasterServices>(module);
  if (!services)
    return nullptr;
  std::shared_ptr<OdGiPdfPageConverter> converter = services->createConverter();
  if (!converter)
    return nullptr;
  // The converter's code is the module's: the module stays while it lives.
  std::shared_ptr<OdRxModule> keep = module;
  // The deleter ignores its raw argument and lets go of the two pointers it captured, the
  // converter before the module, because the converter's destructor is code in that module.
  // `mutable` is what lets the lambda reset its captures.
  return std::shared_ptr<OdGiPdfPageConverter>(converter.get(), [converter, keep](OdGiPdfPageConverter*) mutable {
    converter.reset();
    keep.reset();
  });
}

// Answers true when there is no image to use and false when there is one, loaded now or before.
// `given` takes precedence over what the frame itself says; with neither, a PDF is rendered at
// kDpiWithoutFrame.
bool RasterImageCache::loadImage(OdDgDatabase* database, const OdDgRasterFrame* frame,
                                 const OdDgRasterFrameSource* given)
{
  if (image)
    return false;
  // A requested unload blocks loading without counting as a failure: loadFailed is not touched.
  if (unloadRequested)
    return true;
  OdString found = findRasterFile(database, odDgStripFileUrl(fileName));
  // The alternate name is tried only when the first is not found. A first file that is found but
  // cannot be read is not replaced by it.
  if (found.isEmpty() && !alternateFileName.isEmpty())
    found = findRasterFile(database, odDgStripFileUrl(alternateFileName));
  foundPath = found;
  if (!found.isEmpty())
  {
    if (odDgImageFileExtension(found).makeUpper() == OdString("PDF"))
    {
      std::shared_ptr<OdGiPdfPageConverter> converter = createConverter();
      if (converter && converter->loadFile(found, OdString()))
      {
        OdUInt16 dpi = kDpiWithoutFrame;
        bool pageSet = true;
        if (frame || given)
        {
          const FrameSource source = given ? *given : frameSource(*frame);
          dpi = odDgRasterDpi(source.resolution);
          // Frames count pages from 0 and the converter from 1, so page 0 of the frame is asked
          // for as 1.
          pageSet = converter->setPageNumber(source.pageNumber + 1);
        }
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Read after the page is chosen, since pages of one document may differ in size and the
        // cap depends on the size.
        converter->pageRect(x0, y0, x1, y1);
        OdUInt16 capped = 0;
        if (pageSet && odDgCappedPdfDpi(dpi, x1 - x0, y1 - y0, capped))
          renderPdfPage(*converter, frame, OdGiPdfRect(), capped);
      }
    }
    else
    {
      std::shared_ptr<OdRxModule> module = loadModule(OdString(kOdRxRasterServicesModuleName));
      if (OdRxRasterServices* services = servicesOf<OdRxRasterServices>(module))
        image = services->loadRasterImageFile(found, kRasterLoadOptions);
    }
  }
  // The one place a failure is recorded, whichever step it came from: no file, no module, no such
  // page, a size past the cap or a failed conversion. getImage does not try again until reset
  // clears it.
  loadFailed = !image;
  return loadFailed;
}

// An empty `rect` renders the whole page into `image`, any other a part of it into `croppedImage`.
// True says only that a conversion was asked for; callers look at the image to learn whether it
// succeeded.
bool RasterImageCache::renderPdfPage(OdGiPdfPageConverter& converter, const OdDgRasterFrame* frame,
                                     const OdGiPdfRect& rect, OdUInt16 dpi)
{
  *pdfLayers = converter.layers();
  OdGiPdfConversion params;
  params.dpi = dpi;
  if (!rect.isEmpty())
    params.crop = rect;
  if (frame)
  {
    // The frame's overrides are laid over the page's own layer states, in the shared list as well
    // as in the conversion. Without a frame no layer list is handed over.
    const FrameSource source = frameSource(*frame);
    for (std::size_t i = 0; i < pdfLayers->size(); ++i)
      (*pdfLayers)[i].on = layerOn(source, i, (*pdfLayers)[i]);
    params.layers = *pdfLayers;
  }
  if (!rect.isEmpty())
    croppedImage = converter.convert(params);
  else
    image = converter.convert(params);
  // Both kinds of rendering share these two fields, so a whole-page rendering empties croppedRect
  // and the crop kept until then no longer counts as current.
  renderedResolution = dpi;
  croppedRect = rect;
  return true;
}

// Projects the page's rectangle into the view, clips it to the view's corners and expresses what
// is left as fractions of the page's width and height. False means nothing of the page can be
// seen, and `fraction` is then not set.
bool RasterImageCache::computeVisiblePageFraction(const OdGePoint3d& origin, OdGiViewportDraw* vd,
                                                  OdGeExtents2d& fraction, double width, double height)
{
  if (!vd || !(width > 0.0) || !(height > 0.0))
    return false;
  const OdGiViewport& view = vd->viewport();
  OdGePoint2d lo, hi;
  if (!view.getViewportDcCorners(lo, hi))
  {
    // A view without bounds shows all of the page.
    fraction.set(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
    return true;
  }
  const OdGeMatrix3d toDevice = view.getModelToEyeTransform();
  const OdGePoint3d o3 = toDevice * origin;
  const OdGeVector3d a3 = toDevice * OdGeVector3d(width, 0, 0);
  const OdGeVector3d b3 = toDevice * OdGeVector3d(0, height, 0);
  const OdGePoint2d o(o3.x, o3.y);
  const OdGeVector2d a(a3.x, a3.y), b(b3.x, b3.y);
  const std::vector<OdGePoint2d> clipped = clipToRect({o, o + a, o + a + b, o + b}, lo, hi);
  // Twice the signed area of the triangle spanned by the two projected sides. It is 0 for a page
  // seen edge-on, which has no fractions to solve for.
  const double det = a.x * b.y - a.y * b.x;
  if (clipped.empty() || !(std::fabs(det) > 0.0) || !std::isfinite(det))
    return false;
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  for (const OdGePoint2d& p : clipped)
  {
    const OdGeVector2d d = p - o;
    // Solves d = s x a + t x b by Cramer's rule. With a = (200, 0), b = (0, 100) and d = (50, 75)
    // the determinant is 20000, s is 5000 / 20000 = 0.25 and t is 15000 / 20000 = 0.75.
    const double s = (d.x * b.y - d.y * b.x) / det;
    const double t = (a.x * d.y - a.y * d.x) / det;
    minX = std::min(minX, s);
    minY = std::min(minY, t);
    maxX = std::max(maxX, s);
    maxY = std::max(maxY, t);
  }
  // Rounding in the clipping and the division can put a corner slightly outside the page, so the
  // fractions are brought back to 0 to 1.
  minX = std::max(minX, 0.0);
  minY = std::max(minY, 0.0);
  maxX = std::min(maxX, 1.0);
  maxY = std::min(maxY, 1.0);
  if (maxX < minX || maxY < minY)
    return false;
  fraction.set(OdGePoint2d(minX, minY), OdGePoint2d(maxX, maxY));
  return true;
}

OdGiPdfRect RasterImageCache::expandPixelRect(const OdGiPdfRect& rect)
{
  // Each side moves out by half the rectangle's size, which about doubles width and height: 100 to
  // 200 becomes 49 to 251. The low sides stop at 0, so 20 to 60 becomes 0 to 81. The high sides
  // are not limited here; the caller cuts them to the page.
  const double hx = double(rect.x1 - rect.x0) / 2.0, hy = double(rect.y1 - rect.y0) / 2.0;
  OdGiPdfRect r;
  r.x0 = std::max<OdInt64>(0, truncated(double(rect.x0) - hx - 1.0));
  r.y0 = std::max<OdInt64>(0, truncated(double(rect.y0) - hy - 1.0));
  r.x1 = truncated(double(rect.x1) + hx + 1.5);
  r.y1 = truncated(double(rect.y1) + hy + 1.5);
  return r;
}

// The ratio of the frame's pixel width to the width one pixel has on the page at its natural size;
// `pointSize` is the length of a page point. A page 10 units wide and 1000 pixels across has
// pixels of 0.01, so an x axis of length 0.02 gives 2.
double RasterImageCache::pixelScale(double px0, double px1, const OdGeVector3d& xAxis, const OdDgRasterFrame* frame,
                                    double pointSize)
{
  // The pixel count is that of the whole-page image, which is loaded here when it is neither
  // present nor known to fail.
  if (!loadFailed && !image)
    loadImage(frame ? frame->database() : nullptr, frame);
  const OdUInt32 n = image ? image->pixelWidth() : 0;
  const double pageWidth = (px1 - px0) * pointSize;
  // Without an image or a page width there is nothing to compare, and the page keeps its natural
  // size.
  if (n == 0 || !(pageWidth > 0.0))
    return 1.0;
  return xAxis.length() / (pageWidth / n);
}

// Finds the part of the page the view shows, renders it again only when the kept crop no longer
// serves, and places it: `origin` is its corner, `u` and `v` the vectors of one pixel. The three
// are written just before the successful return, so a null answer leaves them as they were.
std::shared_ptr<OdGiRasterImage> RasterImageCache::getVisiblePdfImage(OdGiViewportDraw* vd,
                                                                      const OdDgRasterFrame* frame,
                                                                      OdGePoint3d& origin, OdGeVector3d& u,
                                                                      OdGeVector3d& v,
                                                                      const OdDgRasterFrameSource* given)
{
  if (!vd || !frame)
    return nullptr;
  // This converter is kept between calls, so the document stays loaded from one drawing to the
  // next. loadImage makes its own, and its page changes do not disturb this one.
  if (!pdfConverter)
  {
    pdfConverter = createConverter();
    if (!pdfConverter)
      return nullptr;
  }
  OdGiPdfPageConverter& converter = *pdfConverter;
  const FrameSource source = given ? *given : frameSource(*frame);
  OdDgDatabase* db = frame->database();
  OdString found = findRasterFile(db, odDgStripFileUrl(source.fileName));
  if (found.isEmpty() && !source.alternateFileName.isEmpty())
    found = findRasterFile(db, source.alternateFileName);
  if (found.isEmpty())
    return nullptr;

  // Set by another file, page or layer state. It forces a rendering even where the kept crop would
  // cover the view at the right resolution, because its content is out of date.
  bool changed = false;
  if (converter.loadedPath().isEmpty() || converter.loadedPath() != found)
  {
    changed = true;
    if (!converter.loadFile(found, OdString()))
      return nullptr;
  }
  // Tested after the file, since a document just loaded need not stand on the frame's page.
  if (converter.pageNumber() != source.pageNumber + 1)
  {
    changed = true;
    if (!converter.setPageNumber(source.pageNumber + 1))
      return nullptr;
  }
  const OdGiPdfLayerArray pageLayers = converter.layers();
  for (std::size_t i = 0; i < pageLayers.size(); ++i)
    if (pageLayers[i].on != layerOn(source, i, pageLayers[i]))
      changed = true;

  double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
  converter.pageRect(px0, py0, px1, py1);
  if (px1 == 0.0 || py1 == 0.0)
    return nullptr;
  // The result is dropped, but the call still throws eArithmeticOverflow for a resolution that is
  // not finite or far too large, before anything is rendered.
  odDgRasterDpi(source.resolution);

  // Owns the opened model and must stay in scope for as long as `model` is read.
  OdDgElementPtr modelHolder;
  const OdDgModel* model = modelFor(*frame, modelHolder);
  if (!model)
    return nullptr;
  const UnitDefinition master = model->getMasterUnit();
  if (!(master.numerator > 0.0) || !(master.denominator > 0.0))
    return nullptr;
  // The length of one page point (1/72 inch, 0.0254 / 72 metre) in master units. With numerator
  // 1000 and denominator 1 it is 0.3528, and a page 612 points wide measures 215.9.
  const double p = 0.0254 * master.numerator / (72.0 * master.denominator);

  const OdGePoint3d o = source.origin;
  const OdGeVector3d x = source.xAxis, y = source.yAxis;
  // This may load the whole page, which overwrites renderedResolution and empties croppedRect. It
  // therefore has to come before both are read below.
  const double scale = pixelScale(px0, px1, x, frame, p);

  OdGeExtents2d fraction;
  if (!computeVisiblePageFraction(o, vd, fraction, px1 * p * scale, py1 * p * scale))
    return nullptr;

  OdGePoint2d density;
  vd->viewport().getNumPixelsInUnitSquare(o, density);
  // How much the drawing's transform stretches the model along X, so that an enlarged drawing asks
  // for more pixels. With 4000 pixels to a unit, numerator and denominator 1 and no scaling,
  // `needed` is 4000 x 0.0254 + 0.5 = 101.6 + 0.5 = 102.1, which becomes 102 dpi if the cap allows
  // it.
  const double s = vd->geometry().getModelToWorldTransform().getCsXAxis().length();
  // Pixels per master unit times master units per inch of the page.
  const double needed = density.x * 0.0254 * master.numerator / master.denominator * s * scale + 0.5;
  if (!std::isfinite(needed) || !(needed > 0.0))
    return nullptr;
  // A band of tolerance keeps small zoom steps from rendering the page each time: a crop made at
  // 100 dpi serves while 66.7 to 125 dpi are needed.
  bool render = renderedResolution > 1.5 * needed || needed > 1.25 * renderedResolution || changed;

  // The rectangle is in page points, widened by up to a point or so to cover partly visible ones.
  // For a page 612 wide and fractions 0.25 to 0.5, `low` gives 153 - 1 = 152 and `high` gives 307;
  // expandPixelRect then makes 73 to 386 of them.
  const auto low = [](double page, double f) {
    const OdInt64 i = truncated(page * f);
    return i < 1 ? OdInt64(0) : i - 1;
  };
  const auto high = [](double page, double f) {
    return std::min<OdInt64>(truncated(page * f + 1.5), truncated(page));
  };
  OdGiPdfRect rect;
  rect.x0 = low(px1, fraction.minPoint().x);
  rect.y0 = low(py1, fraction.minPoint().y);
  rect.x1 = high(px1, fraction.maxPoint().x);
  rect.y1 = high(py1, fraction.maxPoint().y);
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
    return nullptr;
  const OdGiContextForDgDatabase* context =
      dynamic_cast<const OdGiContextForDgDatabase*>(vd->context());
  // A plot is drawn once: no room for panning is rendered around it.
  if (!context || !context->isPlotGeneration())
    rect = expandPixelRect(rect);
  // The widened rectangle is cut back to the page, as the converter is asked only for what the
  // page holds.
  rect.x0 = std::max<OdInt64>(rect.x0, truncated(px0));
  rect.y0 = std::max<OdInt64>(rect.y0, truncated(py0));
  rect.x1 = std::min<OdInt64>(rect.x1, truncated(px1));
  rect.y1 = std::min<OdInt64>(rect.y1, truncated(py1));
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
    return nullptr;

  // The kept crop serves again only if it contains the whole new rectangle and neither resolution
  // nor content calls for a rendering.
  if (croppedRect.isEmpty() || !croppedRect.contains(rect) || render)
  {
    OdUInt16 dpi = 0;
    // The cap is applied to the part and not to the page, so a small visible part can be rendered
    // far more finely than the whole page could.
    if (!odDgCappedPdfDpi(needed, double(rect.x1 - rect.x0), double(rect.y1 - rect.y0), dpi))
      return nullptr;
    renderPdfPage(converter, frame, rect, dpi);
  }
  if (!croppedImage || croppedImage->pixelWidth() == 0 || croppedImage->pixelHeight() == 0)
    return nullptr;
  // Placement goes by the rectangle that was rendered. When an older crop is used again it can be
  // larger than `rect`, and placing it by `rect` would shift and stretch the picture.
  const OdGiPdfRect& used = croppedRect;
  const double w = croppedImage->pixelWidth(), h = croppedImage->pixelHeight();
  origin = o + (double(used.x0) * OdGeVector3d::kXAxis + double(used.y0) * OdGeVector3d::kYAxis) * p * scale;
  // The crop's width in the model divided by its pixel count, along the frame's x axis: 100 points
  // of 0.3528 across 200 pixels make 0.1764 a pixel at scale 1.
  u = odDgRasterUnit(x) * (double(used.x1 - used.x0) * p / w * scale);
  v = odDgRasterUnit(y) * (double(used.y1 - used.y0) * p / h * scale);
  return croppedImage;
}

OdDgRasterImageCacheSlot::OdDgRasterImageCacheSlot() = default;
// A copied slot starts empty and shares nothing with its source; its cache is made when first
// asked for.
OdDgRasterImageCacheSlot::OdDgRasterImageCacheSlot(const OdDgRasterImageCacheSlot&) {}
OdDgRasterImageCacheSlot& OdDgRasterImageCacheSlot::operator=(const OdDgRasterImageCacheSlot& other)
{
  // Assignment drops this slot's own cache instead of taking the other's, since the owner's
  // contents are changing. Self-assignment must not lose it.
  if (this != &other)
    m_cache.reset();
  return *this;
}
OdDgRasterImageCacheSlot::~OdDgRasterImageCacheSlot() = default;

RasterImageCache& OdDgRasterImageCacheSlot::get()
{
  if (!m_cache)
    m_cache.reset(new RasterImageCache);
  return *m_cache;
}

RasterImageCache& OdDgRasterAttachmentHeader::markImageReload(OdUInt8 value) const
{
  // getImageHolder first carries out a reload that is still pending; only then is the new request
  // noted, to be served at the next access. A `value` of 0 asks for nothing.
  RasterImageCache& cache = getImageHolder();
  cache.reloadRequested = value != 0;
  return cache;
}

// Every access to the cache comes through here, so that changed file names and a requested reload
// take effect before anyone sees the image.
RasterImageCache& OdDgRasterAttachmentHeader::getImageHolder() const
{
  RasterImageCache& cache = m_imageCache.get();
  cache.setFileNames(getFileName(), getAlternateFileName());
  if (!cache.reloadRequested)
    return cache;
  OdDgElementPoolLock lock(elementId(), database());
  // Asked again under the lock: another thread may have done the reload while this one waited, and
  // the image must not be loaded twice.
  if (!cache.reloadRequested)
    return cache;
  // With no image held there is nothing to reload; the request is just cleared, and getImage loads
  // when the image is wanted.
  if (cache.image)
  {
    OdDgElementPtr frameHolder;
    const OdDgElementId frameId = getRasterFrameId();
    if (!frameId.isNull())
      frameHolder = frameId.openObject();
    // loadImage returns at once while an image is present, so the old one has to go first.
    cache.reset();
    cache.loadImage(database(), dynamic_cast<const OdDgRasterFrame*>(frameHolder.get()));
  }
  cache.reloadRequested = false;
  return cache;
}

std::shared_ptr<OdGiRasterImage> OdDgRasterAttachmentHeader::getImage() const
{
  OdDgElementPtr frameHolder;
  const OdDgElementId frameId = getRasterFrameId();
  if (!frameId.isNull())
    frameHolder = frameId.openObject();
  RasterImageCache& cache = getImageHolder();
  // A load that failed is not repeated at each call; it takes new file names or another reset to
  // try again.
  if (!cache.loadFailed && !cache.image)
    cache.loadImage(database(), dynamic_cast<const OdDgRasterFrame*>(frameHolder.get()));
  return cache.image;
}

namespace
{
// The placement: origin and the pixel vectors (the matrix's first two
// columns); with the ignore-rotation switch along X and Y, lengths kept.
void framePlacement(const OdDgRasterFrame& frame, OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v)
{
  OdGeVector3d n;
  // The matrix's third axis is read into `n` and dropped, as an image has only two directions.
  frame.getTransformation().getCoordSystem(origin, u, v, n);
  if (frame.getIgnoreRotation())
  {
    u = OdGeVector3d::kXAxis * u.length();
    v = OdGeVector3d::kYAxis * v.length();
  }
}

bool frameShownInView(const OdDgRasterFrame& frame, const OdGiCommonDraw* draw)
{
  return odDgRasterShownInView(draw, [&](OdUInt32 index) { return frame.getViewDisplay(index); });
}

// The frame's clip elements of one kind as loops in the drawn image's
// pixels, rows counted from its top as the raster primitive takes its
// boundary: the elements' points taken into the frame's own pixels (its
// placement `origin`, `u`, `v`), carried into the drawn image's by the
// offset and the ratios (a PDF page's rendered part), and turned over
// within its `height` (the region's polygons are turned back, so that
// they lie where the elements do). Curves are stroked to `tolerance`
// pixels of the frame's own.
std::vector<std::vector<OdGePoint2d>> frameLoops(const OdDgRasterFrame& frame, bool masks, const OdGePoint3d& origin,
                                                 const OdGeVector3d& u, const OdGeVector3d& v,
                                                 const OdGePoint2d& offset, double ratioX, double ratioY,
                                                 double height, double tolerance)
{
  std::vector<std::vector<OdGePoint2d>> loops;
  const OdGeVector3d n = u.crossProduct(v);
  // Pixel vectors of no length or lying parallel give a matrix without an inverse, so such a frame
  // gets no loops.
  if (u.length() <= 0.0 || v.length() <= 0.0 || n.length() <= 0.0)
    return loops;
  const OdGeMatrix3d toPixels = odDgRasterPixelToWorld(origin, u, v).inverse();
  // A tolerance that is not a sound positive number strokes to half a
  // pixel, and none finer than a thousandth of one keeps the stroking
  // bounded; in world units along the finer axis.
  if (!(tolerance > 0.0) || !std::isfinite(tolerance))
    tolerance = 0.5;
  const double deviation = std::fmin(u.length(), v.length()) * std::fmax(tolerance, 1e-3);
  for (const OdGePoint2dArray& world : frame.collectClipLoops(masks, OdGePoint2d(), deviation, 1.0, 1.0))
  {
    std::vector<OdGePoint2d> loop;
    for (const OdGePoint2d& w : world)
    {
      // The clip points are flat and take the height of the placement's origin, which puts them in
      // the image's plane when that plane is level.
      const OdGePoint3d p = toPixels * OdGePoint3d(w.x, w.y, origin.z);
      // With offset (10, 20), ratios 2 and a height of 100, the frame pixel (30, 50) becomes x =
      // 20 x 2 = 40 and y = 100 - 30 x 2 = 40.
      loop.emplace_back((p.x - offset.x) * ratioX, height - (p.y - offset.y) * ratioY);
    }
    loops.push_back(odDgRasterCleanLoop(loop, 1e-8));
  }
  return loops;
}

double frameContrast(const OdDgRasterFrame& frame) { return double(frame.getLevelA()) / 127.0; }
double frameBrightness(const OdDgRasterFrame& frame)
{
  // The signed byte reaches one step further down than up, so each side has its own divisor: 127
  // reads as 1 and -128 as -1. setBrightness uses the same two factors.
  const OdInt8 b = frame.getLevelB();
  return b >= 0 ? double(b) / 127.0 : double(b) / 128.0;
}

// A colour index resolved by the drawing context (explicit colour 0xC2).
bool resolveFrameColor(const OdDgRasterFrame& frame, OdGiContextForDgDatabase* context, OdUInt32 index,
                       const OdDgElement* level, OdCmEntityColor& out)
{
  // False tells the caller to leave the colour trait alone; `out` then holds nothing to rely on.
  if (!context)
    return false;
  out = OdCmEntityColor(OdCmEntityColor::kByColor);
  if (!context->resolveColor(index, out, level, nullptr, false, frame.database()))
    return false;
  // An answer that is no explicit colour is replaced by the colour table's entry, because the
  // callers go on to read red, green and blue from it.
  if (!out.isByColor())
  {
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(frame.database(), index);
    out = odDgRasterTrueColor(rgb);
  }
  return true;
}

// The frame's level as the drawing shows it (a reference's own level for a
// frame drawn through it), open for reading; null without one. An id of
// another kind of record is a damaged frame: OdError(eNotThatKindOfClass).
OdDgElementPtr openFrameLevel(const OdDgRasterFrame& frame, OdGiSubEntityTraits& traits)
{
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  const OdDgElementId levelId = translateIdForDrawing(frame.getLevelId(), aux.get());
  OdDgElementPtr level;
  if (!levelId.isNull())
    level = levelId.openObject();
  if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return level;
}
} // namespace

// False leaves the image to odDgRasterFrameViewportDraw. In the extents pass the answer is true
// even when nothing was added, as no drawing per view is wanted then.
bool odDgRasterFrameWorldDraw(const OdDgElement& element, OdGiWorldDraw* wd)
{
  const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&element);
  // 1. Only the extents pass is served here; the image is drawn per view.
  if (!frame || !wd || wd->regenType() != kOdGiForExtents)
    return false;
  // 2. Views, file name and PDF sources add nothing to extents.
  const OdString name = frame->getFileName();
  if (!frameShownInView(*frame, wd) || name.isEmpty() || odDgRasterIsPdfName(name))
    return true;
  // 3-5. The image's place; without an image nothing.
  OdGePoint3d origin;
  OdGeVector3d u, v;
  framePlacement(*frame, origin, u, v);
  const std::shared_ptr<OdGiRasterImage> image = frame->getImage();
  if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0)
    return true;
  // 6. Measured too, a frame whose level is another kind of record is
  // refused rather than counted.
  openFrameLevel(*frame, wd->subEntityTraits());
  // 7-10. The visible region's polygons in the world.
  const OdGeMatrix3d toWorld = odDgRasterPixelToWorld(origin, u, v);
  // Filled by the clipping but not used here: the extents come from the polygons alone.
  std::vector<OdGePoint2d> boundary;
  std::vector<std::vector<OdGePoint3d>> polygons;
  // Measured, curves are stroked to the finer of a unit along U and V.
  const double height = image->pixelHeight();
  // One unit expressed in pixels, the smaller count of the two axes. With pixel sizes 0.01 and
  // 0.02 this is min(100, 50) = 50, and frameLoops turns it back into a deviation of 50 x 0.01 =
  // 0.5 units. For an axis of no length frameLoops returns before using it.
  const double t = std::fmin(1.0 / u.length(), 1.0 / v.length());
  odDgRasterClipLoops(boundary, image->pixelWidth(), height,
                      frameLoops(*frame, false, origin, u, v, OdGePoint2d(), 1.0, 1.0, height, t),
                      frameLoops(*frame, true, origin, u, v, OdGePoint2d(), 1.0, 1.0, height, t), polygons, true);
  for (const auto& polygon : polygons)
  {
    std::vector<OdGePoint3d> world;
    for (const OdGePoint3d& p : polygon)
      world.push_back(toWorld * p);
    // The polygon primitive closes itself, so a last point that repeats the first is left out.
    if (world.size() > 1 && world.front() == world.back())
      world.pop_back();
    wd->geometry().polygon(static_cast<OdInt32>(world.size()), world.data());
  }
  return true;
}

void odDgRasterFrameViewportDraw(const OdDgElement& element, OdGiViewportDraw* vd)
{
  const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&element);
  if (!frame || !vd)
    return;
  // 1, 2.
  if (!frameShownInView(*frame, vd))
    return;
  const OdString name = frame->getFileName();
  if (name.isEmpty())
    return;
  // 3, 4. The image and its place: a PDF page's visible part, else the
  // whole image at the frame's placement.
  OdGePoint3d origin;
  OdGeVector3d u, v;
  std::shared_ptr<OdGiRasterImage> image;
  OdGePoint2d offset;
  OdGePoint2d ratio(1.0, 1.0);
  // The frame's own placement: its clip elements are measured in its
  // pixels.
  OdGePoint3d origin0;
  OdGeVector3d u0, v0;
  framePlacement(*frame, origin0, u0, v0);
  if (odDgRasterIsPdfName(name))
  {
    image = frame->imageCache().getVisiblePdfImage(vd, frame, origin, u, v);
    // The crop has its own pixel size and corner. `ratio` and `offset` relate them to the frame's
    // placement, and frameLoops needs them to carry the clip elements into the crop's pixels.
    if (!image || !odDgRasterPartInPlacement(origin, u, v, origin0, u0, v0, ratio, offset))
      return;
    // The crop's vectors did not come from framePlacement, so the switch is applied to them here,
    // after they have been compared with the frame's placement.
    if (frame->getIgnoreRotation())
    {
      u = OdGeVector3d::kXAxis * u.length();
      v = OdGeVector3d::kYAxis * v.length();
    }
  }
  else
  {
    framePlacement(*frame, origin, u, v);
    image = frame->getImage();
  }
  // Only the drawn vectors are turned. The clip loops are still measured with u0 and v0 and end up
  // in image pixels, so they turn together with the image.
  if (frame->getPropertyBit12())
    odDgRasterAxesToEyePlane(vd, u, v);
  // 5. No image: nothing, and nothing fails.
  if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0)
    return;
  // An image seen as a line or a point has no area to draw, and its pixel matrix would have no
  // inverse.
  if (u.crossProduct(v).length() <= 0.0)
    return;

  OdDgRasterShow show(origin, u, v, image);
  show.transparent = frame->getTransparencyOn();
  show.clipOn = frame->getClipOn();
  show.contrast = frameContrast(*frame);
  show.brightness = frameBrightness(*frame);
  OdGiSubEntityTraits& traits = vd->subEntityTraits();
  OdGiContextForDgDatabase* context = odDgRasterDrawContext(vd);
  // 6. The level only takes part in resolving colours.
  const OdDgElementPtr levelHolder = openFrameLevel(*frame, traits);
  // 7. Two-colour images: the foreground draws the set pixels, the
  // background fills behind them.
  if (odDgRasterPaletteCount(*image) == 2)
  {
    OdCmEntityColor fore, back;
    const bool hasBack =
        resolveFrameColor(*frame, context, frame->getBackgroundColorIndex(), levelHolder.get(), back);
    const bool hasFore =
        resolveFrameColor(*frame, context, frame->getForegroundColorIndex(), levelHolder.get(), fore);
    OdUInt32 c0 = 0, c1 = 0xFFFFFF;
    odDgRasterTwoColors(*image, c0, c1);
    // Inverting exchanges the image's own two colours and leaves the frame's foreground and
    // background traits alone. With c0 = 0 and c1 = 0xFFFFFF, firstColor becomes 0 instead of
    // 0xFFFFFF.
    if (frame->getInvert())
      std::swap(c0, c1);
    show.twoColor = true;
    show.firstColor = c1;
    show.secondColor = c0;
    if (hasFore)
      odDgRasterSetTrueColor(traits, fore);
    // A transparent image gets no background fill, so that what lies behind it stays visible.
    if (!show.transparent && hasBack)
      odDgRasterSetTwoColorBackground(traits, back);
    // Only here can the foreground meet the view's own background, where it might not stand out.
    // The colour is packed with blue in the high byte and red in the low one.
    if (hasFore && show.transparent)
      odDgRasterKeepForegroundLegible(
          vd, traits, (OdUInt32(fore.blue()) << 16) | (OdUInt32(fore.green()) << 8) | fore.red(), true);
  }
  // 8-10. Clip boundaries and masks, cut against the image.
  std::vector<std::vector<OdGePoint3d>> polygons;
  // Curves are stroked to the drawing's deviation.
  const double height = image->pixelHeight();
  // (1/|U|)/ratio.x is 1/|U0|: the drawing's deviation in the frame's own
  // pixels.
  const double t = std::fmin(1.0 / u0.length(), 1.0 / v0.length()) *
                   computeScaledDeviation(vd, kOdGiMaxDevForCurve, origin);
  odDgRasterClipLoops(show.boundary, image->pixelWidth(), height,
                      frameLoops(*frame, false, origin0, u0, v0, offset, ratio.x, ratio.y, height, t),
                      frameLoops(*frame, true, origin0, u0, v0, offset, ratio.x, ratio.y, height, t), polygons,
                      true);
  // 11. Pick regions.
  odDgRasterDrawPickOutlines(vd, odDgRasterPixelToWorld(origin, u, v), polygons, true);
  // 12. Tint unless index 0, one of the two highest or white.
  const OdUInt32 tintIndex = frame->getColorValue(1);
  if (tintIndex >= 1 && tintIndex <= 0xFFFFFFFDu)
  {
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(frame->database(), tintIndex);
    show.tinted = true;
    show.tint = odDgRasterRgbOf(rgb);
  }
  // 13.
  odDgRasterDrawImage(vd, show);
}

namespace
{
OdDgRasterAttachmentHeader* openAttachment(const OdDgRasterFrame& frame, OdDgElementPtr& holder)
{
  // No link and a link that cannot be opened both answer null, while a link to another kind of
  // element throws. The pointer is valid as long as `holder` is.
  const OdDgElementId id = frame.getRasterReferenceId();
  if (id.isNull())
    return nullptr;
  holder = id.openObject();
  if (holder.isNull())
    return nullptr;
  OdDgRasterAttachmentHeader* a = dynamic_cast<OdDgRasterAttachmentHeader*>(holder.get());
  if (!a)
    throw OdError(eNotThatKindOfClass);
  return a;
}

OdResult frameExtents(const OdDgElement& element, OdGeExtents3d& extents)
{
  // The cast is not checked: whoever calls the hook must pass a raster frame. The same holds for
  // the two hooks below.
  const OdDgRasterFrame& frame = static_cast<const OdDgRasterFrame&>(element);
  OdDgElementPtr holder;
  OdDgRasterAttachmentHeader* a = openAttachment(frame, holder);
  if (!a)
    return eInvalidExtents;
  return a->getGeomExtents(extents);
}

OdResult frameViewExtents(const OdDgElement& element, const OdDgElementId& view, OdGeExtents3d& extents)
{
  const OdDgRasterFrame& frame = static_cast<const OdDgRasterFrame&>(element);
  OdDgElementPtr holder;
  OdDgRasterAttachmentHeader* a = openAttachment(frame, holder);
  OdResult r = eInvalidExtents;
  if (a)
  {
    // The attachment answers as drawn through the frame while asked.
    struct Restore
    {
      OdDgRasterAttachmentHeader& a;
      ~Restore()
      {
        // Runs when the query throws as well. Both marks go back to false and not to earlier
        // values, so a nested query on the same attachment would clear them for the outer one.
        a.setDrawnThroughFrame(false);
        a.setFramePropertyBit12(false);
      }
    } restore{*a};
    a->setDrawnThroughFrame(true);
    a->setFramePropertyBit12(frame.getPropertyBit12());
    r = a->getGeomExtentsForView(view, extents);
  }
  // Only eInvalidExtents falls back to the extents without a view; any other error goes to the
  // caller as it is. Without an attachment the fallback answers eInvalidExtents too.
  return r != eInvalidExtents ? r : frameExtents(element, extents);
}

OdDgElementId frameMutualAttachment(const OdDgElement& element)
{
  const OdDgRasterFrame& frame = static_cast<const OdDgRasterFrame&>(element);
  // A one-way link answers a null id, so the caller hears only of an attachment that points back
  // at the frame.
  return frame.isLinkMutual() ? frame.getRasterReferenceId() : OdDgElementId();
}
} // namespace

OdDgElementPtr OdDgRasterFrame::clone() const
{
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgRasterFrame* made = dynamic_cast<OdDgRasterFrame*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  // The id of the linked attachment is handed to the copy explicitly, so that it answers with the
  // same attachment as its source.
  made->setCachedRasterReferenceId(getRasterReferenceId());
  return copy;
}

// The element classes reach this file's drawing and extents through these pointers, so this has to
// run before raster frames are drawn or measured.
void odDgRegisterRasterImageDrawHooks()
{
  odDgElementHooks().rasterFrameWorldDraw = &odDgRasterFrameWorldDraw;
  odDgElementHooks().rasterFrameViewportDraw = &odDgRasterFrameViewportDraw;
  odDgElementHooks().rasterFrameExtents = &frameExtents;
  odDgElementHooks().rasterFrameViewExtents = &frameViewExtents;
  odDgElementHooks().rasterFrameMutualAttachment = &frameMutualAttachment;
}

namespace
{
// x rounded half up into a signed byte's bit pattern (the low 8 bits of
// the whole number).
OdInt8 roundedByte(double x)
{
  if (!std::isfinite(x))
    return 0;
  // Halves go up on both sides of zero: 63.5 gives 64 and -63.5 gives -63. The clamp only keeps
  // the cast defined; a value outside the byte still wraps (200 becomes -56), so callers limit it
  // first.
  const double r = std::floor(x + 0.5);
  const OdInt64 whole = static_cast<OdInt64>(std::clamp(r, -1e9, 1e9));
  return static_cast<OdInt8>(static_cast<OdUInt8>(whole & 0xFF));
}
} // namespace

// Contrast beyond -1 to 1 would wrap round in its byte: it is brought
// within first.
OdResult OdDgRasterFrame::setContrast(double value)
{
  if (std::isnan(value))
    value = 0.0;
  // 0.5 becomes 63.5 and is stored as 64, which reads back as 0.504. The lowest contrast stored
  // from here is -127.
  return setLevelA(roundedByte(std::clamp(value, -1.0, 1.0) * 127.0));
}

OdResult OdDgRasterFrame::setBrightness(double value)
{
  // The negated test catches NaN together with values above 1; NaN counts as 0, the rest as full
  // brightness.
  if (!(value <= 1.0))
    return setLevelB(std::isnan(value) ? OdInt8(0) : OdInt8(127));
  if (value < -1.0)
    return setLevelB(OdInt8(-128));
  // The factors match frameBrightness: -0.5 is stored as -64 and reads back exactly, while 0.5 is
  // stored as 64 and reads back as 0.504.
  return setLevelB(roundedByte(value >= 0.0 ? value * 127.0 : value * 128.0));
}

void OdDgRasterFrame::getImageSize(OdUInt32& width, OdUInt32& height) const
{
  // Without an image neither argument is written, so callers should give both a value beforehand.
  // The call may load the image.
  if (const std::shared_ptr<OdGiRasterImage> image = getImage())
  {
    width = image->pixelWidth();
    height = image->pixelHeight();
  }
}

OdResult OdDgRasterFrame::loadImage(bool assertWrite) { return odDgRasterRequestImageLoad(*this, assertWrite); }

void OdDgRasterFrame::unloadImage(bool assertWrite) { odDgRasterRequestImageUnload(*this, assertWrite); }

namespace
{
// The mutually linked attachment opened for write while the frame passes
// its settings on; null otherwise.
OdDgRasterAttachmentHeader* syncedAttachment(const OdDgRasterFrame& frame, OdDgElementPtr& holder)
{
  // Settings are passed on only while syncing is enabled and the attachment links back to this
  // frame. An attachment that merely is linked to stays as it is.
  if (!frame.isAttachmentSyncEnabled() || !frame.isLinkMutual())
    return nullptr;
  OdDgDatabase* db = frame.elementId().database();
  holder = db ? db->openForWrite(frame.getRasterReferenceId()) : OdDgElementPtr();
  return dynamic_cast<OdDgRasterAttachmentHeader*>(holder.get());
}

// A setting the frame took (`r` is eOk) goes on to its synced attachment
// through `passOn`; answers `r`.
template <class PassOn> OdResult passedOn(const OdDgRasterFrame& frame, OdResult r, PassOn passOn)
{
  // Keeps the attachment open for write until `passOn` is done. The answer speaks for the frame
  // alone: what happens on the attachment does not change `r`.
  OdDgElementPtr holder;
  if (r == eOk)
    if (OdDgRasterAttachmentHeader* a = syncedAttachment(frame, holder))
      passOn(*a);
  return r;
}
} // namespace

OdResult OdDgRasterFrame::setOpacityFraction(double value)
{
  // The frame is set first and the attachment is given the value read back from it, so both hold
  // the same rounded level and not two roundings of `value`.
  return passedOn(*this, setOpacityLevel(odDgRasterFrameLevel(value)),
                  [&](OdDgRasterAttachmentHeader& a) { a.setTransparencyLevel(getOpacityFraction()); });
}

OdResult OdDgRasterFrame::setEntryTransparency(double value)
{
  // Unlike the opacity and the background transparency, this level stays with the frame and is not
  // passed on.
  return setTransparentRgbLevel(odDgRasterFrameLevel(value));
}

OdResult OdDgRasterFrame::setBackgroundTransparency(double value)
{
  // As for the opacity, the attachment gets the level the frame stored, and gets it only if the
  // frame accepted it.
  return passedOn(*this, setTwoColorLevel(odDgRasterFrameLevel(value)),
                  [&](OdDgRasterAttachmentHeader& a) { a.setBackgroundTransparency(getBackgroundTransparency()); });
}
