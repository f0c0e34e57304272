// What the drawing code of the entity classes shares: the table of drawing
// functions by class, the by-block values of the block references being
// drawn, and small geometric helpers.
#pragma once

#include <functional>
#include <vector>

#include "DbGiContext.h"
#include "OdDbEntities.h"
#include "OdGiDrawable.h"

class OdGiGeometrySimplifier;

namespace dbdraw
{
// Draws an object of the class (or of a class derived from it, unless a
// closer entry exists). Answers what worldDraw answers.
typedef bool (*DrawFn)(const OdDbObject* pObj, OdGiWorldDraw* pWd);
void registerDrawFn(OdRxClass* pClass, DrawFn fn);

// The block reference being drawn: its resolved layer, line type and
// transparency stand in for by-block values (and layer "0") of the entities
// inside.
struct BlockScope
{
  OdDbStub* layer = nullptr;
  OdDbStub* lineType = nullptr;
  OdGiTransparency transparency;
};
std::vector<BlockScope>& blockScopes();
// Pushes for the lifetime of the object.
class ScopeGuard
{
public:
  explicit ScopeGuard(const BlockScope& scope) { blockScopes().push_back(scope); }
  ~ScopeGuard() { blockScopes().pop_back(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
};

// The database drawing context behind a drawing call, or null.
const OdGiContextForDbDatabase* dbContext(const OdGiCommonDraw* pWd);
void warn(const OdGiCommonDraw* pWd, const OdString& message);

// The traits an entity resolves to (its by-block and by-layer values
// resolved as far as the drawing knows them), for block references that
// hand them on.
BlockScope resolvedScope(const OdDbEntity* pEnt, const OdGiCommonDraw* pWd);

// Text style of an id, for the drawing: the context's when it has one, else
// built from the record.
OdGiTextStyle textStyleOf(const OdGiCommonDraw* pWd, const OdDbObjectId& styleId);

bool finite(const OdGePoint3d& p);
bool finite(const OdGeVector3d& v);
bool finite(double d);
// A usable normal (unit); the Z axis for zero or non-finite ones.
OdGeVector3d safeNormal(const OdGeVector3d& n);

// Points of a bulged 2D polyline segment from a to b (a included, b not),
// bounded in count whatever the numbers.
void bulgeSegment(const OdGePoint2d& a, const OdGePoint2d& b, double bulge, double deviation,
                  std::vector<OdGePoint2d>& out);
// The deviation to use for curves the drawing code samples itself.
double sampleDeviation(const OdGiCommonDraw* pWd, const OdGePoint3d& at, double size);

// A region's loops as OdDbRegion::loopPoints gives them for the deviation
// that deviationForSize names for the size of its extents (their diagonal,
// 0 when it has none): its modeler data is read once for both.
std::vector<OdGePoint3dArray> odDbRegionDrawnLoops(const OdDbRegion& region,
                                                   const std::function<double(double size)>& deviationForSize);

// Draws a nested object through the vectorizer (so that views see it).
void drawNested(OdGiWorldDraw* pWd, const OdDbObject* pObj);

// Thickness extrudes an entity along its normal: drawAgain is called once
// more with the model moved by the extrusion, and each of the places in
// joins is joined to its moved copy. Where the view looks along the
// extrusion the copy would fall onto the entity, and nothing is added.
void drawThickness(OdGiWorldDraw* pWd, const OdGeVector3d& extrusion, const std::vector<OdGePoint3d>& joins,
                   const std::function<void()>& drawAgain);

// The vertices of the strokes that `stroke` sends into a simplifier (model
// coordinates, curves kept to `deviation`), where text or a shape with a
// thickness joins its two copies as a polyline joins them at its vertices.
// At most 4,096: beyond that the joins would only blacken the glyphs.
std::vector<OdGePoint3d> strokeJoins(OdGiWorldDraw* pWd, double deviation,
                                     const std::function<void(OdGiGeometrySimplifier&)>& stroke);

// Registration of each file's drawing functions.
void registerCurves();
void registerText();
void registerBlocks();
void registerHatch();
void registerOthers();
void registerProxy();
} // namespace dbdraw
