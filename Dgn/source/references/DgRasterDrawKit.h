// What the drawings of raster attachments and raster frames share: the
// view switch test, the two colours of a two-colour image, the visible
// region of a clipped image, the pick outlines and the one raster call
// with its two-colour and tint wrappers.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdString.h"

class OdDgDatabase;
class OdGiCommonDraw;
class OdGiContextForDgDatabase;
class OdGiRasterImage;
class OdGiSubEntityTraits;
class OdGiViewportDraw;

// The DGN drawing context of a drawing; null for any other.
OdGiContextForDgDatabase* odDgRasterDrawContext(const OdGiCommonDraw* draw);

// Whether an element with per-view switches shows in the drawing's view:
// without a DGN context or a current view always; a view whose second
// flag word has bit 15 set shows it too; otherwise `viewOn` is asked with
// the view's index (0 based).
template <class ViewOn> bool odDgRasterShownInView(const OdGiCommonDraw* draw, ViewOn viewOn);
bool odDgRasterViewIndex(const OdGiCommonDraw* draw, OdUInt32& index);

// A name that ends in ".pdf" in any case.
bool odDgRasterIsPdfName(const OdString& name);

// The two palette colours (0xRRGGBB) of a two-colour image, read within
// the palette's size: entries of four bytes stored blue, green, red; a
// palette too short for two entries gives black and white.
void odDgRasterTwoColors(const OdGiRasterImage& image, OdUInt32& color0, OdUInt32& color1);
// Number of palette colours of an image (its palette bytes by four).
OdUInt32 odDgRasterPaletteCount(const OdGiRasterImage& image);

// The clip of an image of `width` by `height` pixels from its clip
// boundaries and masks (only the first 65535 of each are looked at): the
// image rectangle cut to the last boundary (each replaces the one before;
// one that leaves nothing gives the whole image back), less the masks, each
// reduced by the later ones so that the pieces cover the masks' union once.
// `outline` (also the result), in the frame the loops are given in: every
// mask piece closed and joined back to the outline's first point, then the
// region's further contours the same way and its first contour closed; the
// image is clipped by it (empty when
// there are no loops at all, or no masks and the boundary leaves nothing).
// `loops`: the region's contours, then the mask pieces, as 3D points
// without a closing vertex (y taken as height - y when `flipLoops`), else
// the closed image rectangle.
std::vector<OdGePoint2d>& odDgRasterClipLoops(std::vector<OdGePoint2d>& outline, double width, double height,
                                              const std::vector<std::vector<OdGePoint2d>>& boundaries,
                                              const std::vector<std::vector<OdGePoint2d>>& masks,
                                              std::vector<std::vector<OdGePoint3d>>& loops, bool flipLoops);

// Consecutive points closer than `tolerance` to the last kept one are
// dropped; a loop that would keep fewer than 3 points is kept as it is.
std::vector<OdGePoint2d> odDgRasterCleanLoop(const std::vector<OdGePoint2d>& loop, double tolerance);

// The unit vector along `v`; `v` itself when its length is 0 or not finite.
OdGeVector3d odDgRasterUnit(const OdGeVector3d& v);
// Where the drawn part of a PDF page (one pixel `u`, `v` from `origin`)
// lies in the pixels of the whole page's placement (`origin0`, `u0`,
// `v0`): `ratio` is a placement pixel in part pixels along each axis,
// `offset` the part's origin in placement pixels. False when an axis has
// no length.
bool odDgRasterPartInPlacement(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                               const OdGePoint3d& origin0, const OdGeVector3d& u0, const OdGeVector3d& v0,
                               OdGePoint2d& ratio, OdGePoint2d& offset);
// The image axes carried into the view's eye plane (where a frame's
// property bit 12 asks for them).
void odDgRasterAxesToEyePlane(OdGiViewportDraw* vd, OdGeVector3d& u, OdGeVector3d& v);

// Image pixels to world: origin, u, v and u x v as axes.
OdGeMatrix3d odDgRasterPixelToWorld(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);

// The region polygons drawn for picking only: clear (alpha 0) while the
// selection geometry switch is on, the traits' transparency kept and put
// back. `asPolygons` draws them as polygons, else as polylines.
void odDgRasterDrawPickOutlines(OdGiViewportDraw* vd, const OdGeMatrix3d& pixelToWorld,
                                const std::vector<std::vector<OdGePoint3d>>& polygons, bool asPolygons);

// 0xC2 colour of a DGN RGB value (red in the low byte).
OdCmEntityColor odDgRasterTrueColor(OdUInt32 dgnRgb);
// Sets the traits' true colour unless bit 0 of their lock flags is set.
void odDgRasterSetTrueColor(OdGiSubEntityTraits& traits, const OdCmEntityColor& color);
// A DGN RGB value (red in the low byte) as 0xRRGGBB; also the way back.
OdUInt32 odDgRasterRgbOf(OdUInt32 dgnRgb);
// The background of a two-colour image: the fill flag (0x8000) on the
// draw flags, and the colour as the secondary one unless bit 0 of the
// lock flags is set.
void odDgRasterSetTwoColorBackground(OdGiSubEntityTraits& traits, const OdCmEntityColor& color);
// A foreground (DGN RGB) of white on a white view background, or black on
// black, turns to the other so that a transparent two-colour image stays
// legible; the background as odDgRasterViewBackground finds it.
void odDgRasterKeepForegroundLegible(const OdGiCommonDraw* draw, OdGiSubEntityTraits& traits, OdUInt32 foreground,
                                     bool orModel);
// The background colour (DGN RGB) the drawing shows behind the raster: a
// drawing that is a graphics view answers its device's. Otherwise, with
// `orModel`, the colour of the model the drawing's DGN view shows (the
// model's own, black when it has none). False when neither answers.
bool odDgRasterViewBackground(const OdGiCommonDraw* draw, OdUInt32& dgnRgb, bool orModel);

// How a raster is shown.
struct OdDgRasterShow
{
  OdDgRasterShow(const OdGePoint3d& at, const OdGeVector3d& alongU, const OdGeVector3d& alongV,
                 std::shared_ptr<OdGiRasterImage> shown)
      : origin(at), u(alongU), v(alongV), image(std::move(shown))
  {
  }
  OdGePoint3d origin;
  OdGeVector3d u, v;
  std::shared_ptr<OdGiRasterImage> image;
  // Two-colour images: wrapped with these colours (0xRRGGBB, first the
  // darker entry's) when `twoColor`.
  bool twoColor = false;
  OdUInt32 firstColor = 0, secondColor = 0xFFFFFF;
  // A tint (0xRRGGBB) unless white or `tinted` is false.
  bool tinted = false;
  OdUInt32 tint = 0xFFFFFF;
  bool transparent = false;
  bool clipOn = false;
  std::vector<OdGePoint2d> boundary;
  double brightness = 0.0, contrast = 0.0;
};
// Wraps the image as asked (each wrapper given the image source value 2)
// and draws it with brightness and contrast as (value + 1) x 50.
void odDgRasterDrawImage(OdGiViewportDraw* vd, const OdDgRasterShow& show);

// Inline: the view test.
template <class ViewOn> bool odDgRasterShownInView(const OdGiCommonDraw* draw, ViewOn viewOn)
{
  OdUInt32 index = 0;
  if (!odDgRasterViewIndex(draw, index))
    return true;
  return viewOn(index);
}
