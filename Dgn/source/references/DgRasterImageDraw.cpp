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

namespace
{
// The one load option the raster services are given, ended by 0.
const OdUInt32 kRasterLoadOptions[] = {0x5246544E, 0, 0};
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
      module.release();
      odrxDynamicLinker()->unloadModule(name);
    }
    OdRxModulePtr module;
    OdString name;
  };
  auto holder = std::make_shared<Holder>(module, name);
  module.release();
  return std::shared_ptr<OdRxModule>(holder, raw);
}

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
  if (!database || name.isEmpty() || !database->appServices())
    return OdString();
  return database->appServices()->findFile(name, database, OdDgHostAppServices::kImageFile);
}

using FrameSource = OdDgRasterFrameSource;

// A frame's layer: its override when it keeps one, else as the page has it.
bool layerOn(const FrameSource& source, std::size_t index, const OdGiPdfLayer& layer)
{
  const auto it = source.layerOverrides.find(static_cast<OdUInt32>(index));
  return it != source.layerOverrides.end() ? it->second : layer.on;
}

FrameSource frameSource(const OdDgRasterFrame& frame) { return odDgRasterFrameSource(frame); }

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
  if (OdDgModel* m = openModel(frame.getRootModelId(), holder))
    return m;
  OdDgDatabase* db = frame.database();
  if (!db)
    return nullptr;
  if (OdDgModel* m = openModel(db->getDefaultModelId(), holder))
    return m;
  return openModel(db->getActiveModelId(), holder);
}

OdGeVector3d unitOf(const OdGeVector3d& v)
{
  const double n = v.length();
  return n > 0.0 && std::isfinite(n) ? v / n : v;
}

// Clips a convex polygon to an axis-aligned rectangle (one edge at a time).
std::vector<OdGePoint2d> clipToRect(std::vector<OdGePoint2d> poly, const OdGePoint2d& lo, const OdGePoint2d& hi)
{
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
  if (OdString(extension).makeUpper() == OdString("PDF"))
    return OdDgImageSourceKind::kPdf;
  std::shared_ptr<OdRxModule> module = loadModule(OdString(kOdRxRasterServicesModuleName));
  OdRxRasterServices* services = servicesOf<OdRxRasterServices>(module);
  if (!services)
    return OdDgImageSourceKind::kNone;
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
  if (!std::isfinite(resolution) || std::fabs(resolution) >= 9.2e18)
    throw OdError(eArithmeticOverflow);
  const double rounded = std::round(resolution);
  return static_cast<OdUInt16>(std::clamp(rounded, 1.0, 65535.0));
}

bool odDgCappedPdfDpi(double dpi, double width, double height, OdUInt16& result)
{
  if (!std::isfinite(dpi) || !(width > 0.0) || !(height > 0.0) || !std::isfinite(width * height))
    return false;
  double m = std::min(std::max(dpi, 1.0), 65535.0) / 72.0;
  while (m * m * width * height > kMaxPdfRenderPixels)
  {
    m *= 0.95;
    if (m * 72.0 < 1.0)
      return false;
  }
  result = static_cast<OdUInt16>(std::clamp(std::trunc(m * 72.0), 1.0, 65535.0));
  return true;
}

RasterImageCache::RasterImageCache() : pdfLayers(std::make_shared<OdGiPdfLayerArray>()) {}

RasterImageCache::~RasterImageCache()
{
  // The converter's code belongs to its module: it goes first.
  pdfConverter.reset();
  m_pdfModule.reset();
}

void RasterImageCache::setImage(const std::shared_ptr<OdGiRasterImage>& newImage)
{
  if (image != newImage)
    image = newImage;
}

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
  if (name == fileName && alternate == alternateFileName)
    return;
  reset();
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
  return std::shared_ptr<OdGiPdfPageConverter>(converter.get(), [converter, keep](OdGiPdfPageConverter*) mutable {
    converter.reset();
    keep.reset();
  });
}

bool RasterImageCache::loadImage(OdDgDatabase* database, const OdDgRasterFrame* frame,
                                 const OdDgRasterFrameSource* given)
{
  if (image)
    return false;
  OdString found = findRasterFile(database, odDgStripFileUrl(fileName));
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
          pageSet = converter->setPageNumber(source.pageNumber + 1);
        }
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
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
  loadFailed = !image;
  return loadFailed;
}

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
    const FrameSource source = frameSource(*frame);
    for (std::size_t i = 0; i < pdfLayers->size(); ++i)
      (*pdfLayers)[i].on = layerOn(source, i, (*pdfLayers)[i]);
    params.layers = *pdfLayers;
  }
  if (!rect.isEmpty())
    croppedImage = converter.convert(params);
  else
    image = converter.convert(params);
  renderedResolution = dpi;
  croppedRect = rect;
  return true;
}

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
  const double det = a.x * b.y - a.y * b.x;
  if (clipped.empty() || !(std::fabs(det) > 0.0) || !std::isfinite(det))
    return false;
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  for (const OdGePoint2d& p : clipped)
  {
    const OdGeVector2d d = p - o;
    const double s = (d.x * b.y - d.y * b.x) / det;
    const double t = (a.x * d.y - a.y * d.x) / det;
    minX = std::min(minX, s);
    minY = std::min(minY, t);
    maxX = std::max(maxX, s);
    maxY = std::max(maxY, t);
  }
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
  const double hx = double(rect.x1 - rect.x0) / 2.0, hy = double(rect.y1 - rect.y0) / 2.0;
  OdGiPdfRect r;
  r.x0 = std::max<OdInt64>(0, truncated(double(rect.x0) - hx - 1.0));
  r.y0 = std::max<OdInt64>(0, truncated(double(rect.y0) - hy - 1.0));
  r.x1 = truncated(double(rect.x1) + hx + 1.5);
  r.y1 = truncated(double(rect.y1) + hy + 1.5);
  return r;
}

double RasterImageCache::pixelScale(double px0, double px1, const OdGeVector3d& xAxis, const OdDgRasterFrame* frame,
                                    double pointSize)
{
  if (!loadFailed && !image)
    loadImage(frame ? frame->database() : nullptr, frame);
  const OdUInt32 n = image ? image->pixelWidth() : 0;
  const double pageWidth = (px1 - px0) * pointSize;
  if (n == 0 || !(pageWidth > 0.0))
    return 1.0;
  return xAxis.length() / (pageWidth / n);
}

std::shared_ptr<OdGiRasterImage> RasterImageCache::getVisiblePdfImage(OdGiViewportDraw* vd,
                                                                      const OdDgRasterFrame* frame,
                                                                      OdGePoint3d& origin, OdGeVector3d& u,
                                                                      OdGeVector3d& v,
                                                                      const OdDgRasterFrameSource* given)
{
  if (!vd || !frame)
    return nullptr;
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

  bool changed = false;
  if (converter.loadedPath().isEmpty() || converter.loadedPath() != found)
  {
    changed = true;
    if (!converter.loadFile(found, OdString()))
      return nullptr;
  }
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
  odDgRasterDpi(source.resolution);

  OdDgElementPtr modelHolder;
  const OdDgModel* model = modelFor(*frame, modelHolder);
  if (!model)
    return nullptr;
  const OdDgUnitDefinition master = model->getMasterUnit();
  if (!(master.numerator > 0.0) || !(master.denominator > 0.0))
    return nullptr;
  const double p = 0.0254 * master.numerator / (72.0 * master.denominator);

  const OdGePoint3d o = source.origin;
  const OdGeVector3d x = source.xAxis, y = source.yAxis;
  const double scale = pixelScale(px0, px1, x, frame, p);

  OdGeExtents2d fraction;
  if (!computeVisiblePageFraction(o, vd, fraction, px1 * p * scale, py1 * p * scale))
    return nullptr;

  OdGePoint2d density;
  vd->viewport().getNumPixelsInUnitSquare(o, density);
  const double s = vd->geometry().getModelToWorldTransform().getCsXAxis().length();
  // Pixels per master unit times master units per inch of the page.
  const double needed = density.x * 0.0254 * master.numerator / master.denominator * s * scale + 0.5;
  if (!std::isfinite(needed) || !(needed > 0.0))
    return nullptr;
  bool render = renderedResolution > 1.5 * needed || needed > 1.25 * renderedResolution || changed;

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
  rect.x0 = std::max<OdInt64>(rect.x0, truncated(px0));
  rect.y0 = std::max<OdInt64>(rect.y0, truncated(py0));
  rect.x1 = std::min<OdInt64>(rect.x1, truncated(px1));
  rect.y1 = std::min<OdInt64>(rect.y1, truncated(py1));
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
    return nullptr;

  if (croppedRect.isEmpty() || !croppedRect.contains(rect) || render)
  {
    OdUInt16 dpi = 0;
    if (!odDgCappedPdfDpi(needed, double(rect.x1 - rect.x0), double(rect.y1 - rect.y0), dpi))
      return nullptr;
    renderPdfPage(converter, frame, rect, dpi);
  }
  if (!croppedImage || croppedImage->pixelWidth() == 0 || croppedImage->pixelHeight() == 0)
    return nullptr;
  const OdGiPdfRect& used = croppedRect;
  const double w = croppedImage->pixelWidth(), h = croppedImage->pixelHeight();
  origin = o + (double(used.x0) * OdGeVector3d::kXAxis + double(used.y0) * OdGeVector3d::kYAxis) * p * scale;
  u = unitOf(x) * (double(used.x1 - used.x0) * p / w * scale);
  v = unitOf(y) * (double(used.y1 - used.y0) * p / h * scale);
  return croppedImage;
}

OdDgRasterImageCacheSlot::OdDgRasterImageCacheSlot() = default;
OdDgRasterImageCacheSlot::OdDgRasterImageCacheSlot(const OdDgRasterImageCacheSlot&) {}
OdDgRasterImageCacheSlot& OdDgRasterImageCacheSlot::operator=(const OdDgRasterImageCacheSlot& other)
{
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

RasterImageCache& OdDgRasterAttachmentHeader::imageCache() const
{
  RasterImageCache& cache = m_imageCache.get();
  cache.setFileNames(getFileName(), getAlternateFileName());
  if (!cache.reloadRequested)
    return cache;
  OdDgElementPoolLock lock(elementId(), database());
  if (!cache.reloadRequested)
    return cache;
  if (cache.image)
  {
    OdDgElementPtr frameHolder;
    const OdDgElementId frameId = getRasterFrameId();
    if (!frameId.isNull())
      frameHolder = frameId.openObject();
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
  RasterImageCache& cache = imageCache();
  if (!cache.loadFailed && !cache.image)
    cache.loadImage(database(), dynamic_cast<const OdDgRasterFrame*>(frameHolder.get()));
  return cache.image;
}

namespace
{
// The frame's image as a parallelogram: its corner and the full vectors
// along its two axes (from the frame's extent, else the pixel vectors
// times the pixels of the image when one is loaded).
void imageOutline(const OdDgRasterFrame& frame, const RasterImageCache* cache, OdGePoint3d& origin,
                  OdGeVector3d& along, OdGeVector3d& across)
{
  const OdDgRasterFrameSource s = odDgRasterFrameSource(frame);
  origin = s.origin;
  const OdGePoint2d extent = frame.getExtent();
  const OdGiRasterImage* image = cache && cache->image ? cache->image.get() : nullptr;
  along = extent.x > 0.0 ? unitOf(s.xAxis) * extent.x : image ? s.xAxis * double(image->pixelWidth()) : s.xAxis;
  across = extent.y > 0.0 ? unitOf(s.yAxis) * extent.y : image ? s.yAxis * double(image->pixelHeight()) : s.yAxis;
}

void drawOutline(OdGiGeometry& geometry, const OdDgRasterFrame& frame, const RasterImageCache* cache)
{
  OdGePoint3d o;
  OdGeVector3d along, across;
  imageOutline(frame, cache, o, along, across);
  if (along.length() <= 0.0 || across.length() <= 0.0)
    return;
  const OdGePoint3d points[5] = {o, o + along, o + along + across, o + across, o};
  geometry.polyline(5, points, nullptr, nullptr, -1);
}

// While clipping is on and the image lies along the model's X and Y axes,
// the frame's first boundary loop in image pixels (from its lower left
// corner); empty otherwise.
std::vector<OdGePoint2d> pixelBoundary(const OdDgRasterFrame& frame, const OdGePoint3d& origin, const OdGeVector3d& u,
                                       const OdGeVector3d& v)
{
  std::vector<OdGePoint2d> boundary;
  const bool plainAxes = std::fabs(u.y) + std::fabs(u.z) <= 1e-12 && std::fabs(v.x) + std::fabs(v.z) <= 1e-12;
  if (!frame.getClipOn() || !plainAxes || std::fabs(u.x) <= 1e-12 || std::fabs(v.y) <= 1e-12)
    return boundary;
  const double deviation = std::fmin(std::fabs(u.x), std::fabs(v.y)) / 2.0;
  const std::vector<OdGePoint2dArray> loops =
      frame.collectClipLoops(false, OdGePoint2d(origin.x, origin.y), deviation, 1.0 / u.x, 1.0 / v.y);
  if (!loops.empty() && loops.front().size() > 2)
    boundary.assign(loops.front().begin(), loops.front().end());
  return boundary;
}
} // namespace

bool odDgRasterFrameWorldDraw(const OdDgElement& element, OdGiWorldDraw* wd)
{
  const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&element);
  if (!frame || !wd)
    return true;
  if (wd->regenType() != kOdGiForExtents)
    return false;
  // Measuring (the range a save stores) never loads the image: a loaded
  // one only gives the outline its size when the frame keeps no extent.
  drawOutline(wd->geometry(), *frame, &frame->imageCache());
  return true;
}

void odDgRasterFrameViewportDraw(const OdDgElement& element, OdGiViewportDraw* vd)
{
  const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&element);
  if (!frame || !vd)
    return;
  std::shared_ptr<OdGiRasterImage> image = frame->getImage();
  RasterImageCache& cache = frame->imageCache();
  if (!cache.foundPath.isEmpty() && odDgImageFileExtension(cache.foundPath).makeUpper() == OdString("PDF"))
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    std::shared_ptr<OdGiRasterImage> part =
        image ? cache.getVisiblePdfImage(vd, frame, origin, u, v) : std::shared_ptr<OdGiRasterImage>();
    if (part)
      vd->geometry().image(origin, u, v, part.get(), nullptr, 0);
    else if (!image)
      drawOutline(vd->geometry(), *frame, &cache);
    return;
  }
  if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0)
    return;
  OdGePoint3d origin;
  OdGeVector3d along, across;
  imageOutline(*frame, &cache, origin, along, across);
  const OdGeVector3d u = along / double(image->pixelWidth()), v = across / double(image->pixelHeight());
  if (u.length() <= 1e-12 || v.length() <= 1e-12 || u.crossProduct(v).length() <= 1e-24)
    return;
  const std::vector<OdGePoint2d> boundary = pixelBoundary(*frame, origin, u, v);
  vd->geometry().image(origin, u, v, image.get(), boundary.empty() ? nullptr : boundary.data(),
                       static_cast<OdUInt32>(boundary.size()));
}

void odDgRegisterRasterImageDrawHooks()
{
  odDgElementHooks().rasterFrameWorldDraw = &odDgRasterFrameWorldDraw;
  odDgElementHooks().rasterFrameViewportDraw = &odDgRasterFrameViewportDraw;
}
