// The images of raster attachments: the file their texts name, found and
// loaded once and kept (RasterImageCache), and for a PDF source the part of
// the page a view shows, rendered at the resolution the view needs. Ordinary
// image files are read through the raster services module
// (kOdRxRasterServicesModuleName), PDF pages through the PDF page services
// (kOdRxPdfToRasterServicesModuleName); a missing module leaves the
// attachment without an image, and a PDF source then shows its outline.
#pragma once

#include <map>
#include <memory>

#include "OdGeExtents2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdResult.h"
#include "OdRxPdfToRasterServices.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgElement;
class OdDgRasterFrame;
class OdGiViewportDraw;
class OdGiWorldDraw;
class OdRxRasterServices;

// How a found path is shown, from the extension of its file name (after
// the last dot of the part after the last slash, in any case): "pdf" a PDF
// page, an extension the raster services read an image, anything else (no
// extension, no raster services) nothing.
enum class OdDgImageSourceKind
{
  kNone,
  kPdf,
  kRaster
};
OdDgImageSourceKind odDgImageSourceKind(const OdString& path);
// The extension that test reads (without its dot; empty for none).
OdString odDgImageFileExtension(const OdString& path);
// A stored name without a leading "file://" (in any case); a name of just
// those 7 characters stays as it is.
OdString odDgStripFileUrl(const OdString& name);

// The resolution a frame asks for as whole dots per inch: rounded half away
// from zero, then brought within 1 to 65,535. OdError(eArithmeticOverflow)
// for a value that is not finite or does not fit a 64-bit integer.
OdUInt16 odDgRasterDpi(double resolution);
// The dots per inch a part of a page of `width` x `height` points is
// rendered at when `dpi` is wanted: lowered in steps of 5 % until the image
// holds at most kMaxPdfRenderPixels; false when not even 1 dot per inch
// fits (nothing may be rendered then).
constexpr double kMaxPdfRenderPixels = 22000000.0;
bool odDgCappedPdfDpi(double dpi, double width, double height, OdUInt16& result);

// What a frame gives its image: the two names, the resolution (dots per
// inch), the page (from 0), the placement (origin and one image pixel
// along each axis) and its layer visibility overrides (by layer index).
struct OdDgRasterFrameSource
{
  OdString fileName, alternateFileName;
  double resolution = 96.0;
  OdUInt32 pageNumber = 0;
  OdGePoint3d origin;
  OdGeVector3d xAxis = OdGeVector3d::kXAxis, yAxis = OdGeVector3d::kYAxis;
  std::map<OdUInt32, bool> layerOverrides;
};
// A frame's source: its texts, the first value of its scan resolution, its
// page, its placement matrix and its PDF layer overrides.
OdDgRasterFrameSource odDgRasterFrameSource(const OdDgRasterFrame& frame);

class RasterImageCache
{
public:
  RasterImageCache();
  ~RasterImageCache();

  // The whole image as loaded (a PDF source: the whole page).
  std::shared_ptr<OdGiRasterImage> image;
  // The last rendered visible part of a PDF page, its resolution and the
  // page rectangle (points) it covers.
  std::shared_ptr<OdGiRasterImage> croppedImage;
  OdUInt16 renderedResolution = 0;
  OdGiPdfRect croppedRect;
  // The last load gave no image: nothing is tried again until it is
  // cleared (a change of name, a reload).
  bool loadFailed = false;
  // Unloading asked for: the loader loads nothing until a load is asked
  // for again or the names change.
  bool unloadRequested = false;
  bool reloadRequested = false;
  OdString fileName;
  OdString alternateFileName;
  // The path the last load found (empty: none).
  OdString foundPath;
  // The layers of the loaded PDF page as last rendered, shared with the
  // frame that shows them.
  std::shared_ptr<OdGiPdfLayerArray> pdfLayers;
  std::shared_ptr<OdGiPdfPageConverter> pdfConverter;

  // Finds the file by its two names and loads it into `image` unless an
  // image is there or an unload stands; true when no image is there. `frame` (may be null) gives
  // the resolution, the page and the layers of a PDF source; `source`,
  // when given, stands for the frame's resolution and page.
  bool loadImage(OdDgDatabase* database, const OdDgRasterFrame* frame,
                 const OdDgRasterFrameSource* source = nullptr);
  void setImage(const std::shared_ptr<OdGiRasterImage>& newImage);
  std::shared_ptr<OdGiPdfLayerArray> getPdfLayers() const { return pdfLayers; }
  bool isReloadRequested() const { return reloadRequested; }
  void setReloadRequested(bool on) { reloadRequested = on; }
  // Releases both images, forgets the rendered resolution and rectangle
  // and clears loadFailed (an unload request stays).
  void reset();
  // Keeps the attachment's names; a change of either resets the cache and
  // withdraws an unload request.
  void setFileNames(const OdString& name, const OdString& alternate);

  // Renders the page (empty `rect`: into `image`) or a part of it (into
  // `croppedImage`) at `dpi`, with the frame's layer visibility.
  bool renderPdfPage(OdGiPdfPageConverter& converter, const OdDgRasterFrame* frame, const OdGiPdfRect& rect,
                     OdUInt16 dpi);
  // Which fraction of a page laid from `origin` along the model's X and Y
  // axes, `width` by `height`, the view shows: false when none.
  static bool computeVisiblePageFraction(const OdGePoint3d& origin, OdGiViewportDraw* vd, OdGeExtents2d& fraction,
                                         double width, double height);
  // About twice as wide and high, so that small pans reuse a rendered part.
  static OdGiPdfRect expandPixelRect(const OdGiPdfRect& rect);
  // The ratio between the frame's placement (one pixel along `xAxis`) and
  // the page's own size at `pointSize` master units a point; 1 without an
  // image.
  double pixelScale(double px0, double px1, const OdGeVector3d& xAxis, const OdDgRasterFrame* frame,
                    double pointSize);
  // The visible part of the frame's PDF page and where it goes; null when
  // nothing is to be drawn.
  // `source` stands for the frame's own when given.
  std::shared_ptr<OdGiRasterImage> getVisiblePdfImage(OdGiViewportDraw* vd, const OdDgRasterFrame* frame,
                                                      OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v,
                                                      const OdDgRasterFrameSource* source = nullptr);

private:
  std::shared_ptr<OdGiPdfPageConverter> createConverter();
  std::shared_ptr<void> m_pdfModule;
};

// The cache an element keeps beside its record: made on first use, never
// shared by a copy of the element.
struct OdDgRasterImageCacheSlot
{
  OdDgRasterImageCacheSlot();
  OdDgRasterImageCacheSlot(const OdDgRasterImageCacheSlot&);
  OdDgRasterImageCacheSlot& operator=(const OdDgRasterImageCacheSlot&);
  ~OdDgRasterImageCacheSlot();
  RasterImageCache& get();

private:
  std::unique_ptr<RasterImageCache> m_cache;
};

// loadImage and unloadImage of an element that keeps its image in a cache
// (raster attachments and frames). The element is opened for write, when
// `assertWrite`, only if its cache is about to change. A load asked for is
// tried even after one that failed; eFileNotFound when it gives no image.
// An unload request stands until a load is asked for again.
template <class Element> OdResult odDgRasterRequestImageLoad(Element& element, bool assertWrite)
{
  RasterImageCache& cache = element.imageCache();
  cache.unloadRequested = false;
  if (!cache.image)
  {
    if (assertWrite)
      element.assertWriteEnabled();
    cache.loadFailed = false;
    element.getImage();
  }
  return cache.image ? eOk : eFileNotFound;
}
template <class Element> void odDgRasterRequestImageUnload(Element& element, bool assertWrite)
{
  RasterImageCache& cache = element.imageCache();
  cache.unloadRequested = true;
  if (cache.image || cache.croppedImage)
  {
    if (assertWrite)
      element.assertWriteEnabled();
    cache.reset();
  }
}

// How a raster frame draws its attachment's image: a drawing for extents
// draws the image's outline and is complete; others leave it to the
// viewport drawing, which draws the image at the attachment's placement
// (a PDF page: its visible part), the outline of a PDF page that cannot be
// rendered, and nothing for an image that cannot be found or read.
bool odDgRasterFrameWorldDraw(const OdDgElement& frame, OdGiWorldDraw* wd);
void odDgRasterFrameViewportDraw(const OdDgElement& frame, OdGiViewportDraw* vd);
// Fills the element hooks with the two above (module start-up).
void odDgRegisterRasterImageDrawHooks();
