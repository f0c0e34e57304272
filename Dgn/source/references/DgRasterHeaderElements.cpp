// Raster header elements: their raster data, vertices, transformation,
// extents and drawing.
#include "references/DgRasterHeaderElements.h"

#include <cmath>
#include <list>

#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "database/DgElementId.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "levels/DgLevelClasses.h"
#include "references/DgRasterHeaderImage.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

// Raster headers keep their pixel bytes in separate components; this code gathers those into one
// buffer, converts headers between 2d and 3d, and computes their extents and drawing. The shared
// base does the work and asks threeD() which vertex layout the record uses. Components are found
// through odDgRasterComponentsOf, which lists database children first and then held ones, so
// reading works the same for a header that has no element id yet. convertTo fills the held list,
// and setLevelFromModel later hands it over once the header has an id. Drawing is split between an
// extents pass in model axes and a per-viewport pass that turns the image to face the view.
OdDgRasterHeader2d::OdDgRasterHeader2d() { initNewRecord(87, 0, true); }
OdDgRasterHeader3d::OdDgRasterHeader3d() { initNewRecord(87, 1, true); }

namespace
{
// A component with what is needed to place its bytes; the smart pointer keeps the element alive
// while they are copied.
struct Piece
{
  // Stays 0 until getRasterData computes it; getRasterDataSize needs no order and ignores it.
  OdInt32 key;
  OdDgElementPtr component;
  OdUInt32 size;
};

// The raster components among the header's children, in child order.
std::vector<Piece> piecesOf(const OdDgElement& header)
{
  std::vector<Piece> out;
  for (const OdDgElementPtr& child : odDgRasterComponentsOf(header))
  {
    // A reference cast, so a component that is not an OdDgRaster raises std::bad_cast instead of
    // yielding null.
    const OdDgRaster& part = dynamic_cast<const OdDgRaster&>(*child.get());
    out.push_back(Piece{0, child, part.getDataSize()});
  }
  return out;
}

// Next multiple of the alignment: with 4, 10 becomes 12 and 12 stays 12. An alignment of 0 would
// divide by zero, so both callers turn 0 into 1 first. The 64-bit type lets sums of 32-bit sizes
// pass 4 GB without wrapping.
OdUInt64 roundUp(OdUInt64 total, OdUInt32 alignment)
{
  return total % alignment ? total + (alignment - total % alignment) : total;
}
} // namespace

std::vector<OdDgElementPtr> odDgRasterComponentsOf(const OdDgElement& header)
{
  std::vector<OdDgElementPtr> out;
  OdDgElementIteratorPtr it = header.newChildIterator(true, true);
  if (!it.isNull())
    for (; !it->done(); it->step(true, true))
    {
      OdDgElementPtr child = it->item().openObject();
      if (!child.isNull() && child->isKindOf(OdDgRasterComponent::desc()))
        out.push_back(child);
    }
  // A header outside any database shows the components it holds.
  if (const OdDgRasterHeader* raster = dynamic_cast<const OdDgRasterHeader*>(&header))
    for (const OdDgElementPtr& held : raster->heldComponents())
      if (held->isKindOf(OdDgRasterComponent::desc()))
        out.push_back(held);
  return out;
}

// Padding follows each component, not just the whole: sizes 10 and 5 at alignment 4 give 12, then
// 17 rounded to 20, where one block of 15 would give 16. getRasterData must add up the same way,
// or a buffer of this size would not fit.
OdUInt32 OdDgRasterHeader::getRasterDataSize(OdUInt32 alignment) const
{
  if (alignment == 0)
    alignment = 1;
  OdUInt64 total = 0;
  for (const Piece& p : piecesOf(*this))
    total = roundUp(total + p.size, alignment);
  // This method has no result code, so an oversized total is thrown; getRasterData returns the
  // same code instead.
  if (total > 0xFFFFFFFFu)
    throw OdError(eOutOfMemory);
  return static_cast<OdUInt32>(total);
}

// outSize is written before the buffer is checked, so a call with bufferSize 0 learns the needed
// size even though it returns eOutOfMemory. A null buffer with a sufficient bufferSize gives
// eInvalidInput.
OdResult OdDgRasterHeader::getRasterData(OdUInt8* buffer, OdUInt32 bufferSize, OdUInt32* outSize,
                                         OdUInt32 alignment) const
{
  if (!outSize)
    return eInvalidInput;
  if (alignment == 0)
    alignment = 1;
  const OdInt32 width = getXExtent();
  OdUInt64 total = 0;
  // Image order: a component goes before the first one of a greater key.
  std::list<Piece> ordered;
  for (Piece& p : piecesOf(*this))
  {
    const OdDgRaster& part = dynamic_cast<const OdDgRaster&>(*p.component.get());
    total = roundUp(total + p.size, alignment);
    // Position of the component's first pixel counted row by row: with width 100, y offset 2 and x
    // offset 5 the key is 205.
    p.key = static_cast<OdInt32>(OdInt64(part.getYOffset()) * width + part.getXOffset());
    auto at = ordered.begin();
    // Passing equal keys as well keeps components with the same offset in child order.
    while (at != ordered.end() && at->key <= p.key)
      ++at;
    ordered.insert(at, p);
  }
  if (total > 0xFFFFFFFFu)
    return eOutOfMemory;
  *outSize = static_cast<OdUInt32>(total);
  if (bufferSize < total)
    return eOutOfMemory;
  if (!buffer)
    return eInvalidInput;
  OdUInt64 at = 0;
  for (const Piece& p : ordered)
  {
    const OdDgRaster& part = dynamic_cast<const OdDgRaster&>(*p.component.get());
    // The buffer holds the total; a component cannot give more than its size.
    const OdUInt32 n = part.copyData(buffer + at, p.size);
    at += n;
    // Every component starts at a multiple of the alignment, so its own length decides the
    // padding: 10 bytes at alignment 4 are followed by two zeros.
    if (n % alignment)
    {
      const OdUInt32 pad = alignment - n % alignment;
      std::fill(buffer + at, buffer + at + pad, OdUInt8(0));
      at += pad;
    }
  }
  return eOk;
}

std::shared_ptr<OdGiRasterImage> OdDgRasterHeader::getRasterImage(bool inverted) const
{
  return odDgRasterHeaderImage(*this, inverted);
}

bool OdDgRasterHeader::setRasterImage(const OdGiRasterImage* image)
{
  assertWriteEnabled();
  return odDgSetRasterHeaderImage(*this, image);
}

std::vector<OdGePoint3d> OdDgRasterHeader::vertices() const { return getHeaderVertices(threeD()); }

void OdDgRasterHeader::storeVertices(const std::vector<OdGePoint3d>& points)
{
  setHeaderVertices(points, threeD());
}

void OdDgRasterHeader::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (attach)
    markImageStale();
  if (!attach || m_heldComponents.empty() || elementId().isNull())
    return;
  // In order; one that cannot join stays held with those after it.
  while (!m_heldComponents.empty())
  {
    addComponent(m_heldComponents.front().get());
    // Erased after addComponent has returned, so a throw there leaves the component in the list.
    m_heldComponents.erase(m_heldComponents.begin());
  }
}

OdDgElementPtr OdDgRasterHeader::convertTo(bool toThreeD) const
{
  const bool fromThreeD = threeD();
  // No copy is made when the dimension already matches: the caller gets this very element, and
  // changes to the result change the source.
  if (fromThreeD == toThreeD)
    return OdDgElementPtr(const_cast<OdDgRasterHeader*>(this));
  // Taken from the source while its layout and dimension agree, then written back once the new
  // record has switched.
  std::vector<OdGePoint3d> points = vertices();
  OdGePoint3d origin = getOrigin();
  if (!toThreeD)
  {
    for (OdGePoint3d& p : points)
      p.z = 0.0;
    origin.z = 0.0;
  }
  OdDgElementPtr made =
      OdDgElement::cast((toThreeD ? OdDgRasterHeader3d::desc() : OdDgRasterHeader2d::desc())->create().get());
  OdDgRasterHeader* header = dynamic_cast<OdDgRasterHeader*>(made.get());
  if (!header)
    throw OdError(eNotInitializedYet);
  // Same head, linkages and X-attributes; the components are copies of
  // the source's, not the source's own.
  header->copyRecordFrom(*this);
  // The copied record still names the source's children; left in, they would be listed beside the
  // copies made below.
  while (!header->childIds().empty())
    header->removeChildId(header->childIds().front());
  header->setElementId(OdDgElementId());
  header->storeOwnerId(OdDgElementId());
  header->setDatabase(database());
  header->setOpenMode(kDgForWrite);
  // The vertices go while the record still has the source's layout, and
  // come back in the new one.
  header->setHeaderVertices({}, fromThreeD);
  header->m_threeD = toThreeD;
  if (header->m_disp.hasDisplayBlock())
    header->m_disp.setPropertyBit(11, toThreeD);
  // 0x0800 is bit 11, the same bit set in the display block above. The flags, the header's copy of
  // them and m_threeD must agree before the vertices are stored again.
  header->m_disp.flags = static_cast<OdUInt16>(toThreeD ? (header->m_disp.flags | 0x0800u)
                                                        : (header->m_disp.flags & ~0x0800u));
  header->m_header.flags = header->m_disp.flags;
  header->syncHeaderBytes();
  header->setHeaderVertices(points, toThreeD);
  header->setOrigin(origin);
  for (const OdDgElementPtr& component : odDgRasterComponentsOf(*this))
  {
    OdDgElementPtr copy = odDgCopyOfElement(*component);
    if (copy.isNull())
      throw OdError(eNotInitializedYet);
    copy->setDatabase(component->database());
    // The new header has no id, so the copies wait here until setLevelFromModel attaches it.
    header->m_heldComponents.push_back(copy);
  }
  header->markImageStale();
  return made;
}

OdDgElementPtr OdDgRasterHeader::convertTo2d() const { return convertTo(false); }
OdDgElementPtr OdDgRasterHeader::convertTo3d() const { return convertTo(true); }

OdResult OdDgRasterHeader::transformRecord(const OdGeMatrix3d& xform)
{
  return transformHeaderFields(xform, threeD());
}

std::vector<OdGePoint2d> OdDgRasterHeader::getVertices() const
{
  std::vector<OdGePoint2d> out;
  for (const OdGePoint3d& p : vertices())
    out.emplace_back(p.x, p.y);
  return out;
}

// z is stored as 0 even in a 3d header, so passing the result of getVertices back in flattens the
// outline.
void OdDgRasterHeader::setVertices(const std::vector<OdGePoint2d>& points)
{
  std::vector<OdGePoint3d> all;
  all.reserve(points.size());
  for (const OdGePoint2d& p : points)
    all.emplace_back(p.x, p.y, 0.0);
  storeVertices(all);
}

// Two opposite corners are enough, the justification flags giving the direction from the origin.
// With origin (10, 20), 200 by 100 pixels, scale 0.5 and neither flag set, the second corner is
// (110, -30).
OdResult OdDgRasterHeader::subGetGeomExtents(OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d();
  const OdGePoint3d origin = getOrigin();
  const double s = getScale();
  const double dx = (getRightJustified() ? -1.0 : 1.0) * getXExtent() * s;
  const double dy = (getLowerJustified() ? 1.0 : -1.0) * getYExtent() * s;
  extents.addPoint(origin);
  extents.addPoint(origin + OdGeVector3d(dx, dy, 0.0));
  return eOk;
}

bool OdDgRasterHeader::subWorldDraw(OdGiWorldDraw* wd) const
{
  // For other regeneration types, false leaves the drawing to subViewportDraw, since the image's
  // axes depend on the view.
  if (!wd || wd->regenType() != kOdGiForExtents)
    return false;
  OdGeExtents3d box;
  if (getGeomExtents(box) != eOk || !box.isValidExtents())
    return false;
  // The box's diagonal alone spans the full extents.
  const OdGePoint3d corners[2] = {box.maxPoint(), box.minPoint()};
  wd->geometry().polyline(2, corners, nullptr, nullptr, -1);
  return true;
}

namespace
{
// How a bitonal image is drawn: inverted, with its two colours exchanged,
// with its background painted.
struct BitonalSwitches
{
  bool invert = false, swap = false, paint = true;
};

// A stored colour of 0 or 1 counts as low and decides which transparent case applies. Transparent
// and positive with colours 5 and 7 reaches the last branch: inverted, swapped, background not
// painted. With foreground 1 and background 7 it is neither inverted nor swapped, and the
// background is painted.
BitonalSwitches switchesFor(bool transparent, bool positive, OdUInt32 foreground, OdUInt32 background)
{
  BitonalSwitches s;
  const bool lowF = foreground <= 1, lowB = background <= 1;
  if (!transparent || (lowF && lowB))
  {
    s.invert = !positive;
  }
  else if (lowF)
  {
    s.swap = !positive;
    s.paint = positive;
  }
  else if (lowB)
  {
    s.invert = !positive;
    s.paint = !positive;
  }
  else
  {
    s.invert = true;
    s.swap = positive;
    s.paint = false;
  }
  return s;
}

// The view plane's right and up directions in world space, from the eye's
// x and y axes with their lengths taken out: the image lies parallel to
// the view plane whatever the view's orientation, one pixel `scale` long.
// Model x and y where the transformation has no usable axis.
void viewPlaneAxes(const OdGiViewport& viewport, OdGeVector3d& right, OdGeVector3d& up)
{
  // The matrix is read by row and column, so these are its first two columns.
  const OdGeMatrix3d eye = viewport.getEyeToWorldTransform();
  right = OdGeVector3d(eye(0, 0), eye(1, 0), eye(2, 0));
  up = OdGeVector3d(eye(0, 1), eye(1, 1), eye(2, 1));
  const double r = right.length(), u = up.length();
  // A NaN length fails the first test and an infinite one the second; each axis falls back on its
  // own. A column (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  right = r > 0.0 && std::isfinite(r) ? right / r : OdGeVector3d::kXAxis;
  up = u > 0.0 && std::isfinite(u) ? up / u : OdGeVector3d::kYAxis;
}

// Stored colours are one above the index, with 0 standing for 255: 1 gives 0 and 8 gives 7.
OdUInt32 colourIndex(OdUInt32 stored) { return stored == 0 ? 255 : stored - 1; }
} // namespace

void OdDgRasterHeader::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  const double s = getScale();
  OdUInt32 foreground = getForegroundColor(), background = getBackgroundColor();
  // Runs before switchesFor, so the replacement also counts as a low foreground there: 5 and 5
  // become 1 and 5.
  if (foreground == background)
    foreground = 1;
  OdGeVector3d right, up;
  viewPlaneAxes(vd->viewport(), right, up);
  const OdGeVector3d u = right * s, v = up * s;
  const BitonalSwitches sw = switchesFor(getTransparent(), getPositive(), foreground, background);

  OdGePoint3d origin = getOrigin();
  // The image is drawn from its lower left corner, so an origin at the top moves down by the full
  // height: 100 rows at scale 0.5 move it 50 units. Right justification does the same along u.
  if (!getLowerJustified())
    origin -= v * double(getYExtent());
  if (getRightJustified())
    origin -= u * double(getXExtent());

  std::shared_ptr<OdGiRasterImage> image = getRasterImage(sw.invert);
  OdGiSubEntityTraits& traits = vd->subEntityTraits();
  // The colours and flags set for the image are the image's alone: what
  // is drawn after it finds the traits as they were, on every way out.
  struct RestoreTraits
  {
    OdGiSubEntityTraits& traits;
    const OdCmEntityColor colour, secondary;
    const OdUInt32 flags;
    ~RestoreTraits()
    {
      traits.setTrueColor(colour);
      traits.setSecondaryTrueColor(secondary);
      traits.setDrawFlags(flags);
    }
  } restore{traits, traits.trueColor(), traits.secondaryTrueColor(), traits.drawFlags()};
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  const OdUInt32 format = getFormat();
  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromDrawContext(&traits);
  // Other formats skip the colour traits, yet sw.invert and sw.paint still affect their image and
  // the final call.
  if ((format == 1 || format == 9) && context)
  {
    OdDgElementPtr level;
    const OdDgElementId levelId = translateIdForDrawing(getLevelId(), aux.get());
    if (!levelId.isNull())
    {
      level = levelId.openObject();
      if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
        throw OdError(eNotThatKindOfClass);
    }
    OdUInt32 f = foreground, b = background;
    if (sw.swap)
      std::swap(f, b);
    OdCmEntityColor colour(OdCmEntityColor::kByColor);
    // An unresolved colour, or bit 1 already set in the draw flags, leaves the current true colour
    // in place.
    if (context->resolveColor(colourIndex(f), colour, level.get(), aux.get(), true, database()) &&
        (traits.drawFlags() & 1) == 0)
      traits.setTrueColor(colour);
    if (sw.paint)
    {
      OdCmEntityColor back(OdCmEntityColor::kByColor);
      // The secondary colour and its flag go together, so the flag is not raised for a colour that
      // failed to resolve.
      if (context->resolveColor(colourIndex(b), back, level.get(), aux.get(), true, database()))
      {
        traits.setSecondaryTrueColor(back);
        traits.setDrawFlags(traits.drawFlags() | 0x8000);
      }
    }
  }
  if (!image)
    return;
  // With perpendicular unit axes the cross product's length is the scale squared, so a 3d image is
  // skipped at scales of about 0.00001 or less.
  if (threeD() && u.crossProduct(v).length() <= 1e-10)
    return;
  // Without the background colour the image's background shows through.
  vd->geometry().rasterImage(origin, u, v, image.get(), nullptr, 0, !sw.paint, 50.0, 50.0, 0.0);
}
