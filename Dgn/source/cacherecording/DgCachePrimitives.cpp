// Primitive recorders: what the kit's polylines, polygons, circles, arcs,
// texts, planar shells and model transforms become in the cache.
#include <cmath>

#include "cacherecording/DgCacheRecording.h"

#include "database/DgDatabase.h"
#include "linkages/DgGeometryUtils.h"
#include "text/DgTextTableClasses.h"
#include "OdFont.h"
#include "OdGeEllipArc3d.h"
#include "OdGiTextStyle.h"

namespace
{
// The frame of an x axis and a normal: x, z cross x, z as the axes.
OdGeMatrix3d frameOf(const OdGeVector3d& xAxis, const OdGeVector3d& zAxis)
{
  // The y axis is z cross x, which keeps the frame right-handed: x = (1,0,0) and z = (0,0,1) give
  // y = (0,1,0). The vectors enter at the length they have, so the frame is a pure rotation when
  // both are unit vectors at right angles.
  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d::kOrigin, xAxis, zAxis.crossProduct(xAxis), zAxis);
  return m;
}
// The frame is transposed first, and for a rotation the transpose is the inverse: a frame turned
// 30 degrees about z yields the quaternion of -30 degrees. Ellipses and texts take this form,
// while arcs take the frame itself through setOrientation, so the two must not be exchanged.
OdGeQuaternion quaternionOf(const OdGeMatrix3d& frame) { return OdGeQuaternion(frame.transpose()); }
} // namespace

void OdGiDrawDgnElementToCreateCache::appendFillTraits(bool on)
{
  // Only the fill type is set on this action. The members that hold the last recorded traits stay
  // as they are, so each switch-on needs its own switch-off from the caller.
  appendAction<OdDgSetTraitsDataGeometryCacheAction>(28)->setFillType(on ? 1u : 0u);
}

template <class Primitive, class Outline>
void OdGiDrawDgnElementToCreateCache::fillWrapped(Primitive primitive, Outline outline)
{
  // The decision rests on the draw flag of the current traits, so the caller brings the recorded
  // traits up to date first and then calls this.
  const bool fill = (OdGiBaseVectorizer::subEntityTraits().drawFlags() & OdGiSubEntityTraits::kDrawContourFill) != 0;
  if (!fill)
  {
    primitive();
    return;
  }
  // The order matters: the fill must be on before the primitive and off again right after it, or
  // the outline and whatever is recorded next would be filled too. A filled polygon with a
  // differing fill colour becomes the types 28, 9, 28, 1.
  appendFillTraits(true);
  primitive();
  appendFillTraits(false);
  // With equal colours the outline could not be told from the filled area, so it is left out.
  if (m_fillColor.color() != m_color.color())
    outline();
}

void OdGiDrawDgnElementToCreateCache::recordPolyline(OdInt32 numPoints, const OdGePoint3d* points,
                                                     const OdGeVector3d*)
{
  // Leaving before the traits are updated keeps a degenerate call from writing symbology changes
  // that no geometry follows.
  if (numPoints <= 1 || !points)
    return;
  updateTraitsFromDrawing();
  // appendAction stores the new action in m_actions and returns a pointer to that same object, so
  // the vertices added below land in the recorded action.
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> action = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
  for (OdInt32 i = 0; i < numPoints; ++i)
    action->addVertex(points[i]);
}

void OdGiDrawDgnElementToCreateCache::recordPolygon(OdInt32 numPoints, const OdGePoint3d* points)
{
  // Fewer than three points enclose no area, and the call leaves no trace in the recording.
  if (numPoints < 3 || !points)
    return;
  updateTraitsFromDrawing();
  fillWrapped(
    [&] {
      OdSmartPtr<OdDgPolygon3dGeometryCacheAction> action = appendAction<OdDgPolygon3dGeometryCacheAction>(9);
      for (OdInt32 i = 0; i < numPoints; ++i)
        action->addVertex(points[i]);
    },
    [&] {
      OdSmartPtr<OdDgPolyline3dGeometryCacheAction> outline = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
      for (OdInt32 i = 0; i < numPoints; ++i)
        outline->addVertex(points[i]);
    });
}

void OdGiDrawDgnElementToCreateCache::recordCircle(const OdGePoint3d& center, const OdGeVector3d& normal,
                                                   double radius)
{
  updateTraitsFromDrawing();
  // A circle looks the same from any start direction, so an arbitrary vector perpendicular to the
  // normal serves as its x axis.
  const OdGeQuaternion rotation = quaternionOf(frameOf(normal.perpVector(), normal));
  auto ellipse = [&] {
    OdSmartPtr<OdDgEllipse3dGeometryCacheAction> action = appendAction<OdDgEllipse3dGeometryCacheAction>(7);
    action->setCenter(center);
    action->setRotation(rotation);
    action->setPrimaryRadius(radius);
    action->setSecondaryRadius(radius);
  };
  // One callback plays both parts: the first ellipse is recorded between the fill switches, and
  // the second, when the colours differ, after filling is off and so as a bare outline.
  fillWrapped(ellipse, ellipse);
}

void OdGiDrawDgnElementToCreateCache::recordCircularArc(const OdGePoint3d& center, const OdGeVector3d& normal,
                                                        const OdGeVector3d& startVector, double radius,
                                                        double sweepAngle)
{
  updateTraitsFromDrawing();
  OdSmartPtr<OdDgArc3dGeometryCacheAction> action = appendAction<OdDgArc3dGeometryCacheAction>(5);
  action->setCenter(center);
  action->setOrientation(frameOf(startVector, normal));
  action->setPrimaryRadius(radius);
  action->setSecondaryRadius(radius);
  // The start vector is already the frame's x axis, so the arc begins at angle zero and the sweep
  // needs no offset.
  action->setStartAngle(0.0);
  action->setSweepAngle(sweepAngle);
}

void OdGiDrawDgnElementToCreateCache::recordEllipticalArc(const OdGeEllipArc3d& arc)
{
  updateTraitsFromDrawing();
  const OdGeMatrix3d frame = frameOf(arc.majorAxis(), arc.normal());
  // A closed arc is recorded as an ellipse, which can be filled. An open one goes on to the arc
  // action below and never passes through fillWrapped.
  if (arc.isClosed())
  {
    const OdGeQuaternion rotation = quaternionOf(frame);
    auto ellipse = [&] {
      OdSmartPtr<OdDgEllipse3dGeometryCacheAction> action = appendAction<OdDgEllipse3dGeometryCacheAction>(7);
      action->setCenter(arc.center());
      action->setPrimaryRadius(arc.majorRadius());
      action->setSecondaryRadius(arc.minorRadius());
      action->setRotation(rotation);
    };
    fillWrapped(ellipse, ellipse);
    return;
  }
  OdSmartPtr<OdDgArc3dGeometryCacheAction> action = appendAction<OdDgArc3dGeometryCacheAction>(5);
  action->setCenter(arc.center());
  action->setOrientation(frame);
  action->setPrimaryRadius(arc.majorRadius());
  action->setSecondaryRadius(arc.minorRadius());
  action->setStartAngle(arc.startAng());
  // The action wants a sweep and not an end angle: an arc from 0.5 to 2.0 radians is recorded with
  // start 0.5 and sweep 1.5.
  action->setSweepAngle(arc.endAng() - arc.startAng());
}

void OdGiDrawDgnElementToCreateCache::recordText(const OdGePoint3d& position, const OdGeVector3d& normal,
                                                 const OdGeVector3d& direction, double height, double width,
                                                 double oblique, const OdString& msg)
{
  OdString trimmed = msg;
  // Trailing blanks draw nothing, so "AB  " is recorded as "AB" and a text of blanks alone is
  // dropped before any traits are written. Leading blanks stay, because they shift the visible
  // characters.
  trimmed.trimRight();
  if (trimmed.isEmpty())
    return;
  updateTraitsFromDrawing();
  OdGeVector3d x = direction;
  OdGeVector3d z = normal;
  // frameOf does not normalize, so unit vectors are made here. Otherwise the length of the
  // direction would enter the matrix the quaternion is taken from.
  x.normalize();
  z.normalize();
  OdSmartPtr<OdDgTextGeometryCacheAction> action = appendAction<OdDgTextGeometryCacheAction>(37);
  action->setOrigin(position);
  action->setRotation(quaternionOf(frameOf(x, z)));
  action->setHeight(height);
  action->setWidth(width);
  if (std::fabs(oblique) > 1e-10)
    action->setSlantAngle(oblique);
  action->setText(trimmed);
}

void OdGiDrawDgnElementToCreateCache::recordStyledText(const OdGePoint3d& position, const OdGeVector3d& normal,
                                                       const OdGeVector3d& direction, const OdChar* msg,
                                                       OdInt32 length, bool, const OdGiTextStyle* pTextStyle)
{
  if (!msg)
    return;
  // A length of -1 means a zero-terminated string. Other negative lengths count as 0 and end at
  // the empty test below, and a length of 3 on "abcdef" records "abc".
  OdString text = length == -1 ? OdString(msg) : OdString(msg, length < 0 ? 0 : length);
  text.trimRight();
  if (text.isEmpty())
    return;
  updateTraitsFromDrawing();
  // The fallback must outlive the reference chosen below, so it is declared at function scope and
  // filled only when the caller passes no style.
  OdGiTextStyle fallback;
  if (!pTextStyle)
    getDefaultTextStyle(fallback);
  const OdGiTextStyle& style = pTextStyle ? *pTextStyle : fallback;
  OdGeVector3d x = direction;
  OdGeVector3d z = normal;
  x.normalize();
  z.normalize();
  if (style.isBackward())
    x = -x;
  if (style.isUpsideDown())
    z = -z;
  OdSmartPtr<OdDgTextGeometryCacheAction> action = appendAction<OdDgTextGeometryCacheAction>(37);
  action->setOrigin(position);
  action->setRotation(quaternionOf(frameOf(x, z)));
  action->setText(text);
  action->setHeight(style.textSize());
  // The style holds a width factor while the action holds a width: text size 2.5 with factor 0.8
  // gives 2.0.
  action->setWidth(style.xScale() * style.textSize());
  OdFontPtr font = style.getFont();
  if (font.isNull())
    return;
  OdString name;
  if (!style.isShxFont())
  {
    const OdFontDescriptor descriptor = style.ttfdecriptor();
    // A TrueType font is looked up by typeface, or by its file name when the typeface is empty. An
    // SHX font goes by file name alone, and the bold and italic flags are set only on the TrueType
    // path.
    name = descriptor.typeface.isEmpty() ? descriptor.fileName : descriptor.typeface;
    action->setBoldFlag(style.isBold());
    action->setItalicFlag(style.isItalic());
  }
  else
    name = font->getFileName();
  OdDgDatabase* database = getDatabase();
  if (!name.isEmpty() && database)
  {
    OdSmartPtr<OdDgFontTable> fonts = database->getFontTable();
    if (!fonts.isNull())
    {
      // A name the font table does not know leaves the font number unset, and the text is still
      // recorded.
      OdDgFontTableRecordPtr record = fonts->getFontByName(name);
      if (!record.isNull())
        action->setFontEntryId(record->getNumber());
    }
  }
  action->setUnderlined(style.isUnderlined());
  action->setOverlined(style.isOverlined());
  action->setVerticalFlag(style.isVertical());
  if (std::fabs(style.obliquingAngle()) > 1e-10)
    action->setSlantAngle(style.obliquingAngle());
}

// Tries to record the whole shell as one flat face. False means that nothing was appended, so the
// caller is free to record the shell another way. That holds because the face list is checked to
// its end before the first action is written.
bool OdGiDrawDgnElementToCreateCache::recordPlanarShell(OdInt32 numVertices, const OdGePoint3d* vertices,
                                                        OdInt32 faceListSize, const OdInt32* faceList)
{
  if (numVertices <= 0 || !vertices || faceListSize <= 0 || !faceList)
    return false;
  if (!arePointsCoplanar(std::size_t(numVertices), vertices, 1e-10))
    return false;
  // In the face list a positive count opens a face and a negative one a hole in it, each followed
  // by that many vertex indexes. For {4,0,1,2,3,-3,4,5,6} the walk visits i = 0 and i = 5 and ends
  // at 9, having found one face with one hole.
  bool holes = false;
  OdInt32 i = 0;
  while (i < faceListSize)
  {
    const OdInt32 count = faceList[i];
    if (count > 0 && i > 0)
      return false;  // a second face
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below.
    if (count == 0 || count == INT32_MIN)
      return false;
    const OdInt32 n = count < 0 ? -count : count;
    // A loop that runs past the list or names a vertex the shell does not
    // have is no face to record.
    if (n > faceListSize - i - 1)
      return false;
    for (OdInt32 k = 1; k <= n; ++k)
      if (faceList[i + k] < 0 || faceList[i + k] >= numVertices)
        return false;
    if (count < 0)
      holes = true;
    // Steps over the count and its indexes. The range check above guarantees that i never passes
    // faceListSize.
    i += n + 1;
  }
  if (!holes)
    recordPolygon(numVertices, vertices);
  else
    recordShellWithHoles(vertices, faceListSize, faceList);
  return true;
}

// Writes the begin action 21, the loops as polygons with a mark 23 ahead of each hole, and the end
// action 22, all inside the fill switches when filling is on. Vertex indexes are used unchecked
// here, so the list must have passed recordPlanarShell's checks.
void OdGiDrawDgnElementToCreateCache::recordShellWithHoles(const OdGePoint3d* vertices, OdInt32 faceListSize,
                                                           const OdInt32* faceList)
{
  updateTraitsFromDrawing();
  const bool fill = (OdGiBaseVectorizer::subEntityTraits().drawFlags() & OdGiSubEntityTraits::kDrawContourFill) != 0;
  if (fill)
    appendFillTraits(true);
  appendAction<OdDgBeginComplexGeometryCacheAction>(21)->setComplexFlag(true);
  // The loops are kept because their outlines can be written only after the group is closed and
  // filling is off again.
  std::vector<std::vector<OdGePoint3d>> loops;
  for (OdInt32 i = 0; i < faceListSize;)
  {
    const OdInt32 count = faceList[i];
    const OdInt32 n = count < 0 ? -count : count;
    // A zero or overlong count ends the walk before anything is read past the list, and the end
    // action after the loop still closes the group.
    if (n == 0 || n > faceListSize - i - 1)
      break;
    // The hole mark carries no data, so the general action class is enough. It must stand directly
    // before the polygon it applies to.
    if (count < 0)
      appendAction<OdDgGeometryCacheAction>(23);
    std::vector<OdGePoint3d> loop;
    for (OdInt32 k = 1; k <= n; ++k)
      loop.push_back(vertices[faceList[i + k]]);
    OdSmartPtr<OdDgPolygon3dGeometryCacheAction> polygon = appendAction<OdDgPolygon3dGeometryCacheAction>(9);
    for (const OdGePoint3d& p : loop)
      polygon->addVertex(p);
    loops.push_back(loop);
    i += n + 1;
  }
  appendAction<OdDgGeometryCacheAction>(22);
  if (!fill)
    return;
  appendFillTraits(false);
  // Equal colours need no outline, by the same test as in fillWrapped.
  if (m_fillColor.color() == m_color.color())
    return;
  for (const std::vector<OdGePoint3d>& loop : loops)
  {
    OdSmartPtr<OdDgPolyline3dGeometryCacheAction> outline = appendAction<OdDgPolyline3dGeometryCacheAction>(1);
    for (const OdGePoint3d& p : loop)
      outline->addVertex(p);
  }
}

void OdGiDrawDgnElementToCreateCache::recordPushTransform(const OdGeMatrix3d& transform)
{
  // No traits update comes first, since a transform has no symbology of its own.
  appendAction<OdDgPushTransformGeometryCacheAction>(13)->setTransform(transform);
}

// The pop carries only its type code and undoes the latest push, so pushes and pops must balance
// in the recording.
void OdGiDrawDgnElementToCreateCache::recordPopTransform() { appendAction<OdDgGeometryCacheAction>(14); }
