// The pieces the raster attachment and raster frame drawings share.
#include "references/DgRasterDrawKit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <polyclipping/clipper.hpp>

#include "OdGiClipRegion.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiRasterTransformers.h"
#include "OdGsDevice.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgViewClasses.h"

OdGiContextForDgDatabase* odDgRasterDrawContext(const OdGiCommonDraw* draw)
{
  return draw ? OdGiContextForDgDatabase::fromContext(draw->context()) : nullptr;
}

bool odDgRasterViewIndex(const OdGiCommonDraw* draw, OdUInt32& index)
{
  OdGiContextForDgDatabase* context = odDgRasterDrawContext(draw);
  if (!context)
    return false;
  const OdDgViewPtr view = context->openView();
  if (view.isNull() || view->getViewFlagB(15))
    return false;
  index = view->getIndex();
  return true;
}

// Only the lower-case ending marks a page source; any other spelling is handed to the picture
// loader, which decides by the file's own contents.
bool odDgRasterIsPdfName(const OdString& name)
{
  return name.getLength() >= 4 && OdString(name.right(4)) == OdString(".pdf");
}

OdUInt32 odDgRasterPaletteCount(const OdGiRasterImage& image) { return image.paletteDataSize() / 4; }

void odDgRasterTwoColors(const OdGiRasterImage& image, OdUInt32& color0, OdUInt32& color1)
{
  color0 = 0x000000;
  color1 = 0xFFFFFF;
  const OdUInt32 size = image.paletteDataSize();
  // A palette is read only as far as the image says it reaches.
  if (size < 8 || size > 4 * 256)
    return;
  std::vector<OdUInt8> bytes(size, 0);
  image.paletteData(bytes.data());
  color0 = (OdUInt32(bytes[2]) << 16) | (OdUInt32(bytes[1]) << 8) | bytes[0];
  color1 = (OdUInt32(bytes[6]) << 16) | (OdUInt32(bytes[5]) << 8) | bytes[4];
}

std::vector<OdGePoint2d> odDgRasterCleanLoop(const std::vector<OdGePoint2d>& loop, double tolerance)
{
  if (loop.empty())
    return loop;
  std::vector<OdGePoint2d> kept{loop.front()};
  for (std::size_t i = 1; i < loop.size(); ++i)
    if (loop[i].distanceTo(kept.back()) > tolerance)
      kept.push_back(loop[i]);
  return kept.size() < 3 ? loop : kept;
}

namespace
{
// The clipper works in integers: pixel coordinates are mapped over the
// loops' box with room to spare below its range.
constexpr double kRasterIntegerSpan = 1e12;

struct RasterIntegerFrame
{
  double loX = 0.0, loY = 0.0, scale = 1.0;
  ClipperLib::Path path(const std::vector<OdGePoint2d>& loop) const
  {
    ClipperLib::Path out;
    for (const OdGePoint2d& p : loop)
      out.emplace_back(static_cast<ClipperLib::cInt>(std::llround((p.x - loX) * scale)),
                       static_cast<ClipperLib::cInt>(std::llround((p.y - loY) * scale)));
    return out;
  }
  std::vector<OdGePoint2d> loop(const ClipperLib::Path& path) const
  {
    std::vector<OdGePoint2d> out;
    for (const ClipperLib::IntPoint& p : path)
      out.emplace_back(loX + static_cast<double>(p.X) / scale, loY + static_cast<double>(p.Y) / scale);
    return out;
  }
};

// Each mask less every later one, then cut to the region: the pieces of
// all masks cover their union once, so overlapping masks stay masked
// where the region's contours and the pieces are filled even-odd.
std::vector<std::vector<OdGePoint2d>> maskPiecesInRegion(const std::vector<std::vector<OdGePoint2d>>& region,
                                                         const std::vector<std::vector<OdGePoint2d>>& masks)
{
  std::vector<std::vector<OdGePoint2d>> pieces;
  if (masks.empty() || region.empty())
    return pieces;
  double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double hi[2] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  for (const auto* loops : {&region, &masks})
    for (const auto& l : *loops)
      for (const OdGePoint2d& p : l)
      {
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
      }
  const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
  RasterIntegerFrame frame;
  frame.loX = lo[0];
  frame.loY = lo[1];
  frame.scale = kRasterIntegerSpan / span;
  if (!std::isfinite(frame.scale) || !std::isfinite(span))
    return pieces;
  ClipperLib::Paths regionPaths;
  for (const auto& c : region)
    regionPaths.push_back(frame.path(c));
  for (std::size_t k = 0; k < masks.size(); ++k)
  {
    ClipperLib::Paths own{frame.path(masks[k])};
    ClipperLib::Paths later;
    for (std::size_t j = k + 1; j < masks.size(); ++j)
      later.push_back(frame.path(masks[j]));
    if (!later.empty())
    {
      ClipperLib::Clipper less;
      less.AddPaths(own, ClipperLib::ptSubject, true);
      less.AddPaths(later, ClipperLib::ptClip, true);
      ClipperLib::Paths reduced;
      less.Execute(ClipperLib::ctDifference, reduced, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      own.swap(reduced);
    }
    if (own.empty())
      continue;
    ClipperLib::Clipper cut;
    cut.AddPaths(own, ClipperLib::ptSubject, true);
    cut.AddPaths(regionPaths, ClipperLib::ptClip, true);
    ClipperLib::Paths inside;
    cut.Execute(ClipperLib::ctIntersection, inside, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd);
    for (const ClipperLib::Path& path : inside)
      if (path.size() > 2)
        pieces.push_back(frame.loop(path));
  }
  return pieces;
}
} // namespace

namespace
{
// Twice the signed area of a loop: positive when counter-clockwise.
double signedArea2(const std::vector<OdGePoint2d>& loop)
{
  double a = 0.0;
  for (std::size_t i = 0, j = loop.size() ? loop.size() - 1 : 0; i < loop.size(); j = i++)
    a += loop[j].x * loop[i].y - loop[i].x * loop[j].y;
  return a;
}

// Loops are counted in 16 bits where they are stored: later ones are not
// looked at.
std::vector<std::vector<OdGePoint2d>> firstLoops(const std::vector<std::vector<OdGePoint2d>>& loops)
{
  constexpr std::size_t kMaxLoops = 0xFFFF;
  return loops.size() > kMaxLoops ? std::vector<std::vector<OdGePoint2d>>(loops.begin(), loops.begin() + kMaxLoops)
                                  : loops;
}
} // namespace

std::vector<OdGePoint2d>& odDgRasterClipLoops(std::vector<OdGePoint2d>& outline, double width, double height,
                                              const std::vector<std::vector<OdGePoint2d>>& boundaries,
                                              const std::vector<std::vector<OdGePoint2d>>& masks,
                                              std::vector<std::vector<OdGePoint3d>>& loops, bool flipLoops)
{
  outline.clear();
  loops.clear();
  const std::vector<std::vector<OdGePoint2d>> clips = firstLoops(boundaries);
  std::vector<std::vector<OdGePoint2d>> contours;
  std::vector<std::vector<OdGePoint2d>> pieces;
  std::vector<std::vector<OdGePoint2d>> maskLoops;
  for (const auto& l : firstLoops(masks))
    if (l.size() > 2)
      maskLoops.push_back(l);
  const auto insideImage = [&](const std::vector<OdGePoint2d>& l) {
    return std::all_of(l.begin(), l.end(), [&](const OdGePoint2d& p) {
      return p.x >= 0.0 && p.y >= 0.0 && p.x <= width && p.y <= height;
    });
  };
  // Each boundary replaces the region of the one before: the last alone
  // shapes it.
  const std::vector<OdGePoint2d>* last = clips.empty() ? nullptr : &clips.back();
  if (last && last->size() > 2 && maskLoops.empty() && insideImage(*last))
  {
    // One loop inside the image is the region itself, in its own order.
    contours.push_back(*last);
  }
  else if ((last || !maskLoops.empty()) && width > 0.0 && height > 0.0)
  {
    OdGiClipRegion region = OdGiClipRegion::rectangle(OdGePoint2d(0, 0), OdGePoint2d(width, height));
    bool fellBack = false;
    if (last)
    {
      if (last->size() > 2)
        region = region.intersectWith(OdGiClipRegion::polygons({*last}));
      // A boundary that leaves nothing gives the region back to the whole
      // image; masks still apply to it.
      if (last->size() <= 2 || region.isEmpty() || (!region.isRectangle() && region.contours().empty()))
      {
        region = OdGiClipRegion::rectangle(OdGePoint2d(0, 0), OdGePoint2d(width, height));
        fellBack = true;
      }
    }
    // Without masks the whole image needs no region of its own.
    if (!fellBack || !maskLoops.empty())
    {
      if (region.isRectangle())
      {
        const OdGePoint2d lo = region.bounds().minPoint(), hi = region.bounds().maxPoint();
        contours.push_back({lo, OdGePoint2d(hi.x, lo.y), hi, OdGePoint2d(lo.x, hi.y)});
      }
      else
        contours = region.contours();
      pieces = maskPiecesInRegion(contours, maskLoops);
    }
  }
  if (contours.empty())
  {
    loops.push_back({OdGePoint3d(0, 0, 0), OdGePoint3d(width, 0, 0), OdGePoint3d(width, height, 0),
                     OdGePoint3d(0, height, 0), OdGePoint3d(0, 0, 0)});
    return outline;
  }
  // The loops: the region's contours, then the mask pieces, as they are
  // (no closing vertex).
  const auto addLoop = [&](const std::vector<OdGePoint2d>& c) {
    std::vector<OdGePoint3d> loop;
    loop.reserve(c.size());
    for (const OdGePoint2d& p : c)
      loop.emplace_back(p.x, flipLoops ? height - p.y : p.y, 0.0);
    if (loop.size() > 1 && loop.front() == loop.back())
      loop.pop_back();
    loops.push_back(std::move(loop));
  };
  for (const auto& c : contours)
    addLoop(c);
  for (const auto& c : pieces)
    addLoop(c);
  // The outline the image is clipped by: every mask piece closed and
  // joined back to the outline's first point, then the region's contours,
  // its first one last and closed. The clipper gives the pieces' outer contours
  // counter-clockwise and their holes clockwise: all of them turned against
  // the region, the masked parts are left out whether the outline is
  // filled even-odd or by winding. The joins go there and back along one
  // line and enclose nothing.
  const bool turnPieces = signedArea2(contours.front()) >= 0.0;
  for (std::vector<OdGePoint2d> piece : pieces)
  {
    if (piece.size() > 1 && piece.front() == piece.back())
      piece.pop_back();
    if (piece.empty())
      continue;
    if (turnPieces)
      std::reverse(piece.begin(), piece.end());
    outline.insert(outline.end(), piece.begin(), piece.end());
    outline.push_back(piece.front());
    outline.push_back(outline.front());
  }
  // A region the boundary leaves in several pieces shows all of them: the
  // pieces after the first are strung in the same way before it.
  for (std::size_t k = 1; k < contours.size(); ++k)
  {
    std::vector<OdGePoint2d> piece = contours[k];
    if (piece.size() > 1 && piece.front() == piece.back())
      piece.pop_back();
    if (piece.empty())
      continue;
    outline.insert(outline.end(), piece.begin(), piece.end());
    outline.push_back(piece.front());
    outline.push_back(outline.front());
  }
  const std::vector<OdGePoint2d>& first = contours.front();
  outline.insert(outline.end(), first.begin(), first.end());
  if (!first.empty() && first.front() != first.back())
    outline.push_back(first.front());
  return outline;
}

OdGeMatrix3d odDgRasterPixelToWorld(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v)
{
  OdGeMatrix3d m;
  m.setCoordSystem(origin, u, v, u.crossProduct(v));
  return m;
}

void odDgRasterDrawPickOutlines(OdGiViewportDraw* vd, const OdGeMatrix3d& pixelToWorld,
                                const std::vector<std::vector<OdGePoint3d>>& polygons, bool asPolygons)
{
  OdGiSubEntityTraits& traits = vd->subEntityTraits();
  const OdGiTransparency kept = traits.transparency();
  traits.setTransparency(OdGiTransparency::alpha(0));
  traits.setSelectionGeom(true);
  for (const auto& polygon : polygons)
  {
    std::vector<OdGePoint3d> world;
    world.reserve(polygon.size());
    for (const OdGePoint3d& p : polygon)
      world.push_back(pixelToWorld * p);
    if (world.empty())
      continue;
    if (asPolygons)
      // A polygon closes itself: the repeated first point is left off.
      vd->geometry().polygon(static_cast<OdInt32>(world.size() > 1 && world.front() == world.back()
                                                     ? world.size() - 1
                                                     : world.size()),
                             world.data());
    else
    {
      // The loops carry no closing vertex: the outline is drawn closed.
      if (world.size() > 2 && world.front() != world.back())
        world.push_back(world.front());
      vd->geometry().polyline(static_cast<OdInt32>(world.size()), world.data(), nullptr, nullptr, -1);
    }
  }
  traits.setTransparency(kept);
  traits.setSelectionGeom(false);
}

OdGeVector3d odDgRasterUnit(const OdGeVector3d& v)
{
  const double n = v.length();
  return n > 0.0 && std::isfinite(n) ? v / n : v;
}

bool odDgRasterPartInPlacement(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                               const OdGePoint3d& origin0, const OdGeVector3d& u0, const OdGeVector3d& v0,
                               OdGePoint2d& ratio, OdGePoint2d& offset)
{
  if (u.length() <= 0.0 || v.length() <= 0.0 || u0.length() <= 0.0 || v0.length() <= 0.0)
    return false;
  ratio.set(u0.length() / u.length(), v0.length() / v.length());
  const OdGeVector3d d = origin - origin0;
  offset.set(d.dotProduct(odDgRasterUnit(u0)) / u0.length(), d.dotProduct(odDgRasterUnit(v0)) / v0.length());
  return true;
}

void odDgRasterAxesToEyePlane(OdGiViewportDraw* vd, OdGeVector3d& u, OdGeVector3d& v)
{
  const OdGeMatrix3d eyeToWorld = vd->viewport().getEyeToWorldTransform();
  u.transformBy(eyeToWorld);
  v.transformBy(eyeToWorld);
}

OdUInt32 odDgRasterRgbOf(OdUInt32 dgnRgb)
{
  return ((dgnRgb & 0xFF) << 16) | (dgnRgb & 0xFF00) | ((dgnRgb >> 16) & 0xFF);
}

void odDgRasterSetTwoColorBackground(OdGiSubEntityTraits& traits, const OdCmEntityColor& color)
{
  traits.setDrawFlags(traits.drawFlags() | 0x8000);
  if ((traits.lockFlags() & 1) == 0)
    traits.setSecondaryTrueColor(color);
}

void odDgRasterKeepForegroundLegible(const OdGiCommonDraw* draw, OdGiSubEntityTraits& traits, OdUInt32 foreground,
                                     bool orModel)
{
  const OdUInt32 f = foreground & 0xFFFFFF;
  OdUInt32 background = 0;
  if ((f != 0xFFFFFF && f != 0) || !odDgRasterViewBackground(draw, background, orModel))
    return;
  if (f == 0xFFFFFF && background == 0xFFFFFF)
    odDgRasterSetTrueColor(traits, odDgRasterTrueColor(0));
  else if (f == 0 && background == 0)
    odDgRasterSetTrueColor(traits, odDgRasterTrueColor(0xFFFFFF));
}

OdCmEntityColor odDgRasterTrueColor(OdUInt32 dgnRgb)
{
  return OdCmEntityColor(OdUInt8(dgnRgb), OdUInt8(dgnRgb >> 8), OdUInt8(dgnRgb >> 16));
}

void odDgRasterSetTrueColor(OdGiSubEntityTraits& traits, const OdCmEntityColor& color)
{
  if ((traits.lockFlags() & 1) == 0)
    traits.setTrueColor(color);
}

bool odDgRasterViewBackground(const OdGiCommonDraw* draw, OdUInt32& dgnRgb, bool orModel)
{
  // Both keep red in the low byte.
  const OdGsView* gsView = dynamic_cast<const OdGsView*>(draw);
  if (OdGsDevice* device = gsView ? gsView->device() : nullptr)
  {
    dgnRgb = device->getBackgroundColor() & 0xFFFFFF;
    return true;
  }
  if (!orModel)
    return false;
  OdGiContextForDgDatabase* context = odDgRasterDrawContext(draw);
  if (!context)
    return false;
  const OdDgViewPtr view = context->openView();
  if (view.isNull())
    return false;
  dgnRgb = 0;
  const OdDgElementId modelId = view->getModelId();
  if (modelId.isNull())
    return true;
  const OdDgElementPtr e = modelId.openObject();
  // A model without a colour of its own shows black.
  if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get()))
    dgnRgb = model->getFlagBit4() ? model->getBackgroundColor() & 0xFFFFFF : 0;
  return true;
}

void odDgRasterDrawImage(OdGiViewportDraw* vd, const OdDgRasterShow& show)
{
  if (!show.image)
    return;
  std::shared_ptr<const OdGiRasterImage> drawn = show.image;
  if (show.twoColor)
  {
    auto bitonal = std::make_shared<OdGiBitonalRasterTransformer>();
    if (bitonal->setOriginal(show.image, show.firstColor, show.secondColor, show.transparent) == eOk)
    {
      bitonal->setImageSource(2);
      drawn = bitonal;
    }
  }
  if (show.tinted && (show.tint & 0xFFFFFF) != 0xFFFFFF)
  {
    auto tint = std::make_shared<OdGiTintRasterTransformer>();
    tint->setOriginal(drawn, ((show.tint >> 16) & 0xFF) / 255.0, ((show.tint >> 8) & 0xFF) / 255.0,
                      (show.tint & 0xFF) / 255.0);
    tint->setImageSource(2);
    drawn = tint;
  }
  const bool clip = show.clipOn && !show.boundary.empty();
  vd->geometry().rasterImage(show.origin, show.u, show.v, drawn.get(), clip ? show.boundary.data() : nullptr,
                             clip ? static_cast<OdUInt32>(show.boundary.size()) : 0, show.transparent,
                             (show.brightness + 1.0) * 50.0, (show.contrast + 1.0) * 50.0, 0.0);
}
