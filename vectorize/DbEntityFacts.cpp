// The walk's view of database entities: every answer is read from the
// entity and its records as they stand; nothing here writes to the drawing.
#include "DbEntityFacts.h"

#include <cmath>
#include <limits>
#include <cstdio>
#include <string>

#include "ExGsSimpleDevice.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGePoint2dArray.h"
#include "OdGiBaseVectorizer.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve2d.h"
#include "OdRxClass.h"

namespace
{
const double kPi = 3.14159265358979323846;

// Narrows to plain ASCII: a character of 128 or above becomes '?', so "Ä1" reads "?1". Only class
// and DXF record names pass through here; layer names and texts stay OdString because this would
// lose their characters.
std::string narrow(const OdString& text)
{
  std::string out;
  for (const wchar_t* p = text.c_str(); *p; ++p)
    out += (*p < 128) ? char(*p) : '?';
  return out;
}

// The class name as the drawing's own class names read ("AcDbLine").
std::string rxClassName(const OdRxObject* object)
{
  // A null object, or one without a class descriptor, gives an empty name rather than a crash.
  // Only the first four letters are swapped: "OdDbLine" becomes "AcDb" + "Line", and a name with
  // another beginning is returned as it is.
  std::string name = object && object->isA() ? narrow(object->isA()->name()) : std::string();
  if (name.compare(0, 4, "OdDb") == 0)
    name = "AcDb" + name.substr(4);
  return name;
}

// A colour as the drawing stores it, with its colour book and name kept as
// one text "BOOK$NAME" (a name without a book has no '$').
OdCmColor withBookAndName(const OdCmEntityColor& value, const OdString& bookAndName)
{
  OdCmColor color(value);
  if (bookAndName.isEmpty())
    return color;
  // The first '$' splits the text, so "BOOK$RED" gives the name "RED" and the book "BOOK".
  // setNames takes the name first and the book second, the reverse of their order in the text.
  const int dollar = bookAndName.find(L'$');
  if (dollar < 0)
    color.setNames(bookAndName, OdString());
  else
    color.setNames(bookAndName.mid(dollar + 1), bookAndName.left(dollar));
  return color;
}

// Matches the object's own class only, unlike cast(), which also accepts derived classes. An
// attribute is therefore not taken for a text here, although OdDbText::cast would accept it. The
// object must not be null.
template <class T> const T* exact(const OdDbObject* object)
{
  return object->isA() == T::desc() ? static_cast<const T*>(object) : nullptr;
}

// Opens the entity's layer record. A null id, a record of another class or a failed open all end
// in a null pointer, and the layer getters of DbFacts each have a fallback for that.
OdDbLayerTableRecordPtr layerOf(const OdDbEntity* entity)
{
  const OdDbObjectId id = entity->layerId();
  if (id.isNull())
    return OdDbLayerTableRecordPtr();
  try
  {
    return OdDbLayerTableRecord::cast(id.openObject().get());
  }
  catch (...)
  {
    return OdDbLayerTableRecordPtr();
  }
}

// The name of the symbol table record behind an id. An empty string stands for every failure (null
// id, wrong class, failed open), so callers need only test for empty.
OdString recordName(const OdDbObjectId& id)
{
  if (id.isNull())
    return OdString();
  try
  {
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
    return record.isNull() ? OdString() : record->getName();
  }
  catch (...)
  {
    return OdString();
  }
}

// Angles run counter-clockwise from the start; a clockwise edge mirrors them.
// The sweep carries the edge's direction: positive counter-clockwise,
// negative clockwise.
void edgeSweep(const OdDbHatch::Edge& e, double& a0, double& sweep)
{
  // Both outputs are in radians. a0 is written even when the angles are unusable, so callers have
  // to test the sweep and not a0.
  a0 = e.startAngle;
  double a1 = e.endAngle;
  if (!std::isfinite(a0) || !std::isfinite(a1))
  {
    // Angles from a damaged file: no sweep (callers skip the edge).
    sweep = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  // Clockwise edges store their angles mirrored about the x axis. Negating both puts them in the
  // ordinary counter-clockwise sense, where the travel from a0 to a1 is then negative.
  if (!e.counterClockwise)
  {
    a0 = -a0;
    a1 = -a1;
  }
  // A difference that already has the sign of the edge's direction is kept, so 0 to 2*pi stays a
  // full turn. Only a difference of the wrong sign is wrapped below.
  sweep = a1 - a0;
  // Into the turn of the edge's direction in one step: a file may hold
  // angles of any size, and whole turns added one by one would not end.
  if (e.counterClockwise && sweep < 0)
  {
    // In degrees for ease: from 350 to 10 the difference is -340. fmod leaves it at -340, and
    // adding one turn gives the 20 degrees the edge really covers.
    sweep = std::fmod(sweep, 2 * kPi);
    if (sweep < 0)
      sweep += 2 * kPi;
  }
  else if (!e.counterClockwise && sweep > 0)
  {
    // The mirror case: a clockwise edge stored as 350 to 10 becomes -350 to -10, a difference of
    // +340, and taking off one turn gives -20.
    sweep = std::fmod(sweep, 2 * kPi);
    if (sweep > 0)
      sweep -= 2 * kPi;
  }
}

// The points of a spline edge along the whole curve, at most 0.01 from it
// and never more than a bounded number; false when its knots, degree and
// control points do not make a curve.
bool sampleSplineEdge(const OdDbHatch::Edge& e, OdGePoint2dArray& points)
{
  // Every check on counts and values comes before the curve is built, because the knot lookups
  // below and the library's curve both rely on them. On false the points may already hold samples,
  // so the caller must ignore them.
  const int n = int(e.controlPoints.size());
  const int degree = e.degree;
  // A B-spline has as many knots as control points plus the degree plus one. A cubic (degree 3)
  // with 4 control points needs 8 knots; with 7 or 9 the edge is refused here.
  if (degree < 1 || degree > 25 || n < degree + 1 || int(e.knots.size()) != n + degree + 1)
    return false;
  for (double k : e.knots)
    if (!std::isfinite(k))
      return false;
  for (const OdGePoint2d& p : e.controlPoints)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  // The curve is defined between these two knots only, not over the whole knot list. With the
  // cubic knots 0 0 0 0 1 1 1 1 they are knots[3] = 0 and knots[4] = 1. The count check above
  // keeps both indices in range.
  const double from = e.knots[size_t(degree)], to = e.knots[size_t(n)];
  if (!(to > from))
    return false;
  OdGeDoubleArray knots, weights;
  for (double k : e.knots)
    knots.append(k);
  OdGePoint2dArray control;
  for (const OdGePoint2d& p : e.controlPoints)
    control.append(p);
  // Weights count only when there is exactly one for each control point. Otherwise the weights
  // array stays empty and the edge is built as a non-rational spline.
  const bool weighted = e.rational && e.weights.size() == e.controlPoints.size();
  if (weighted)
    for (double w : e.weights)
    {
      // Written as !(w > 0.0) so that NaN is refused together with zero and negative weights. One
      // bad weight gives up the whole curve and sends the caller to its fallback.
      if (!(w > 0.0) || !std::isfinite(w))
        return false;
      weights.append(w);
    }
  try
  {
    // The geometry library may throw on data that passed the checks above. The catch turns that
    // into false, so one bad edge does not lose the rest of the hatch.
    OdGeNurbCurve2d curve;
    curve.set(degree, OdGeKnotVector(knots), control, weights, false);
    OdGeDoubleArray params;
    curve.getSamplePoints(from, to, 0.01, points, params);
  }
  catch (...)
  {
    return false;
  }
  // A curve of a size that would need more points than a drawing can use
  // is drawn by its control polygon instead.
  return points.length() >= 2 && points.length() <= 100000;
}

// Turns the edges of a loop into one run of straight vertices. Each edge adds its points without
// its last one, since the next edge starts there; the end of the last edge is the start of the
// first. Adding end points as well would double every corner. An edge that cannot be evaluated
// adds nothing, and the loop goes on with the next.
void appendEdgeLoop(const OdDbHatch::Loop& loop, EntityFacts::HatchLoop& out)
{
  for (const OdDbHatch::Edge& e : loop.edges)
  {
    EntityFacts::Vertex v;
    switch (e.type)
    {
    case OdDbHatch::kLine:
      v.point = e.start;
      out.vertices.push_back(v);
      break;
    case OdDbHatch::kCirArc:
    {
      // Sampled like an elliptical arc: 48 points, the end left to the
      // next edge.
      double a0 = 0, sweep = 0;
      edgeSweep(e, a0, sweep);
      if (!std::isfinite(sweep) || !std::isfinite(e.radius))
        break;
      // The last sample lies at 47/48 of the sweep. A quarter arc steps by 90/48 = 1.875 degrees
      // and stops at 88.125.
      const int steps = 48;
      for (int i = 0; i < steps; ++i)
      {
        const double a = a0 + sweep * i / steps;
        v.point = OdGePoint2d(e.center.x + e.radius * std::cos(a), e.center.y + e.radius * std::sin(a));
        out.vertices.push_back(v);
      }
      break;
    }
    case OdDbHatch::kEllArc:
    {
      const OdGeVector2d major(e.majorAxisEnd.x, e.majorAxisEnd.y);
      // The minor axis is the major axis turned by 90 degrees counter-clockwise and scaled by the
      // ratio. A major axis of (4, 0) with the ratio 0.5 gives (0, 2).
      const OdGeVector2d minor(-major.y * e.minorRatio, major.x * e.minorRatio);
      double a0 = 0, sweep = 0;
      edgeSweep(e, a0, sweep);
      if (!std::isfinite(sweep))
        break;
      const int steps = 48;
      for (int i = 0; i < steps; ++i)
      {
        const double a = a0 + sweep * i / steps;
        // Here the angle is the ellipse's parameter, not the direction seen from the centre; the
        // two agree only at the axes or when the ratio is 1. The major axis is an offset from the
        // centre, so the centre is added.
        v.point = OdGePoint2d(e.center.x + major.x * std::cos(a) + minor.x * std::sin(a),
                              e.center.y + major.y * std::cos(a) + minor.y * std::sin(a));
        out.vertices.push_back(v);
      }
      break;
    }
    case OdDbHatch::kSpline:
    {
      // The curve itself, sampled to 0.01 of the drawing's units; only a
      // spline whose knots do not fit its control points falls back on its
      // fit points or its control polygon.
      OdGePoint2dArray sampled;
      if (sampleSplineEdge(e, sampled))
      {
        // Written as i + 1 < length, not i < length - 1, because the count is unsigned and an
        // empty array would wrap round to a huge limit. The loop below follows the same form.
        for (unsigned i = 0; i + 1 < sampled.length(); ++i)
        {
          v.point = sampled[i];
          out.vertices.push_back(v);
        }
        break;
      }
      // Fit points lie on the curve, so they are preferred to the control polygon, which in
      // general only runs near it. With neither, the edge adds no vertex.
      const std::vector<OdGePoint2d>& points = e.fitPoints.empty() ? e.controlPoints : e.fitPoints;
      for (size_t i = 0; i + 1 < points.size(); ++i)
      {
        v.point = points[i];
        out.vertices.push_back(v);
      }
      break;
    }
    }
  }
}

// Answers the walk's questions about one database object. The getters test the class themselves
// and return a neutral value when a question does not fit it, so they may be called whatever
// kind() says. The setters are const because they change the view's overrides and not the object.
class DbFacts : public EntityFacts
{
public:
  // The object, the drawable and the view are held as bare pointers, so all three must outlive
  // this instance. An object that is not an entity (a layout, a block definition) leaves m_entity
  // null and m_layer unset. The layer is opened once here for all the layer getters.
  DbFacts(const OdDbObject* object, const OdGiDrawable* drawable, OdGiBaseVectorizer* view)
    : m_object(object), m_entity(OdDbEntity::cast(object).get()), m_drawable(drawable), m_view(view)
  {
    if (m_entity)
      m_layer = layerOf(m_entity);
  }

  // The class tests match exact classes, so at most one can succeed and their order does not
  // decide the result. The getters further down use cast() and also serve derived classes, so an
  // object may be kOther here and still answer them.
  Kind kind() const override
  {
    const OdDbObject* o = m_object;
    if (exact<OdDbViewport>(o))
      return kViewport;
    if (exact<OdDbTable>(o))
      return kTable;
    if (exact<OdDbBlockReference>(o))
      return kBlockReference;
    if (exact<OdDbAttribute>(o))
      return kAttribute;
    if (exact<OdDbMText>(o))
      return kMText;
    if (exact<OdDbText>(o))
      return kText;
    if (exact<OdDbCircle>(o))
      return kCircle;
    if (exact<OdDbArc>(o))
      return kArc;
    if (exact<OdDbEllipse>(o))
      return kEllipse;
    if (exact<OdDbLine>(o))
      return kLine;
    if (exact<OdDbPoint>(o))
      return kPoint;
    if (exact<OdDb2dPolyline>(o))
      return k2dPolyline;
    if (exact<OdDb3dPolyline>(o))
      return k3dPolyline;
    if (exact<OdDbPolyline>(o))
      return kPolyline;
    if (exact<OdDbSpline>(o))
      return kSpline;
    if (exact<OdDbHatch>(o))
      return kHatch;
    if (exact<OdDbRasterImage>(o))
      return kRasterImage;
    if (exact<OdDbWipeout>(o))
      return kWipeout;
    if (exact<OdDbLayout>(o))
      return kLayout;
    if (exact<OdDbLeader>(o))
      return kLeader;
    if (exact<OdDbMLeader>(o))
      return kMLeader;
    if (exact<OdDbOle2Frame>(o))
      return kOle2Frame;
    if (exact<OdDbProxyEntity>(o))
      return kProxy;
    // These kinds are told by their DXF record name instead of a class descriptor. Since dxfName()
    // falls back to the class name, an object without a record name ends in kOther.
    const std::string dxf = dxfName();
    if (dxf == "SOLID")
      return kSolid;
    if (dxf == "REGION")
      return kRegion;
    if (dxf == "SUN")
      return kSun;
    if (dxf == "MPOLYGON")
      return kMPolygon;
    return kOther;
  }

  std::string dxfName() const override
  {
    const std::string name = narrow(m_object->dxfName());
    if (!name.empty())
      return name;
    // Block definitions and other records without a DXF record name of
    // their own still pass through the walk.
    return rxClassName(m_object);
  }
  std::string className() const override { return rxClassName(m_object); }
  std::string handle() const override
  {
    const OdDbObjectId id = m_object->objectId();
    if (id.isNull())
      return std::string();
    // The handle as upper-case hexadecimal without leading zeros, so 255 reads "FF". A 64-bit
    // value needs at most 16 digits and the terminator, which fits the 24 characters.
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(OdUInt64(id.handle())));
    return text;
  }
  bool visible() const override { return !m_entity || m_entity->visibility() == OdDb::kVisible; }

  OdString layerName() const override { return m_entity ? m_entity->layer() : OdString(); }
  // Looks the layer up in the layer table by the entity's layer name instead of taking the
  // entity's own layer id. An object that is no entity, an entity outside a database and a failed
  // open all give null.
  OdDbStub* layerIdByName() const override
  {
    OdDbDatabase* db = m_entity ? m_entity->database() : nullptr;
    if (db == nullptr)
      return nullptr;
    try
    {
      OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
      return layers.isNull() ? nullptr : layers->getAt(m_entity->layer()).stub();
    }
    catch (...)
    {
      return nullptr;
    }
  }
  OdDbStub* continuousLineTypeId() const override
  {
    OdDbDatabase* db = m_entity ? m_entity->database() : nullptr;
    return db ? db->getLinetypeContinuousId().stub() : nullptr;
  }
  // An entity whose layer could not be opened counts as neither off nor frozen, so a missing layer
  // record does not hide it.
  bool layerOff() const override { return !m_layer.isNull() && m_layer->isOff(); }
  bool layerFrozen() const override { return !m_layer.isNull() && m_layer->isFrozen(); }
  int layerLineWeight() const override { return m_layer.isNull() ? -3 : int(m_layer->lineWeight()); }
  int layerColorIndex() const override { return m_layer.isNull() ? 7 : int(m_layer->color().colorIndex()); }
  OdCmColor layerColor() const override
  {
    // The same fallback as layerColorIndex(): colour index 7 when there is no layer record, so
    // both getters agree.
    if (m_layer.isNull())
    {
      OdCmColor white;
      white.setColorIndex(7);
      return white;
    }
    return withBookAndName(m_layer->color(), m_layer->colorName());
  }
  OdString layerLineTypeName() const override
  {
    // A missing layer and a linetype record that cannot be read both arrive here as an empty name,
    // and both read as CONTINUOUS.
    const OdString name = m_layer.isNull() ? OdString() : recordName(m_layer->linetypeObjectId());
    return name.isEmpty() ? OdString(L"CONTINUOUS") : name;
  }

  int colorIndex() const override { return m_entity ? int(m_entity->colorIndex()) : 256; }
  OdCmColor color() const override
  {
    if (!m_entity)
      return OdCmColor(OdCmEntityColor::kByLayer);
    return withBookAndName(m_entity->entityColor(), m_entity->colorName());
  }
  // Gives a colour only when it is stored as red, green and blue. An indexed colour, or one taken
  // from the block, returns false and leaves rgb untouched.
  bool trueColor(unsigned& rgb) const override
  {
    if (!m_entity)
      return false;
    OdCmEntityColor color = m_entity->entityColor();
    // A colour "by layer" is replaced by the layer's own before the test, so an entity on a
    // true-colour layer reports that layer's value. Without a layer record the colour stays "by
    // layer" and the method returns false.
    if (color.isByLayer() && !m_layer.isNull())
      color = m_layer->color();
    if (!color.isByColor())
      return false;
    // Red goes into the lowest byte, then green, then blue: red 1, green 2, blue 3 gives 0x030201.
    // Code that expects red in the high byte would swap red and blue.
    rgb = unsigned(color.red()) | (unsigned(color.green()) << 8) | (unsigned(color.blue()) << 16);
    return true;
  }
  int lineWeight() const override { return m_entity ? int(m_entity->lineWeight()) : -1; }
  OdString lineTypeName() const override
  {
    const OdString name = m_entity ? m_entity->linetype() : OdString();
    return name.isEmpty() ? OdString(L"BYLAYER") : name;
  }
  double lineTypeScale() const override { return m_entity ? m_entity->linetypeScale() : 1.0; }
  OdDbStub* plotStyleNameId() const override
  {
    if (!m_entity)
      return nullptr;
    if (OdDbStub* own = m_entity->plotStyleNameId().stub())
      return own;
    // An entity without a plot style of its own takes the one its layer has in the view's context.
    // That needs a view, so without one the answer is null.
    const OdGiContext* context = m_view ? m_view->giContext() : nullptr;
    return context ? context->layerTraits(m_entity->layerId().stub()).plotStyleName : nullptr;
  }

  std::vector<Hyperlink> hyperlinks() const override
  {
    std::vector<Hyperlink> out;
    if (!m_entity)
      return out;
    for (const OdDbEntity::Hyperlink& link : m_entity->hyperlinks())
      out.push_back(Hyperlink{link.name, link.description});
    return out;
  }

  // The box the view's extents take for the entity: the classes below have
  // a box of their own (a text reaches up to 1.25 x its height, a clipped
  // image spans its clip, a polyline of one vertex has none); every other
  // class takes its geometric extents, so that no drawn curve, hatch or
  // dimension falls outside the view.
  bool extents(OdGeExtents3d& box) const override
  {
    OdGeExtents3d e;
    // The library's box counts only if the call succeeds and the box is valid and finite. The
    // branches below then widen it, replace it or refuse it. On every false return the caller's
    // box is left as it was.
    const bool geometric = m_object->getGeomExtents(e) == eOk && e.isValidExtents() && finiteBox(e);
    if (const OdDbTable* table = exact<OdDbTable>(m_object))
    {
      // A table the library cannot measure gets a box from its position, width, height and
      // direction. A table that can be measured falls through to its geometric box at the end.
      if (!geometric)
      {
        const OdGePoint3d at = table->position();
        const OdGeVector3d dir = table->direction();
        // With position (10, 20), width 5, height 3 and direction (1, 0, 0) the opposite corner is
        // (15, 17): dir.y is not above zero, so the table reaches downwards from its position.
        const OdGePoint3d corner(at.x + (dir.x > 0 ? table->width() : -table->width()),
                                 at.y + (dir.y > 0 ? table->height() : -table->height()), at.z);
        // Starts from an empty box, since e may hold whatever the failed call left in it.
        e = OdGeExtents3d();
        e.addPoint(at);
        e.addPoint(corner);
        return accept(e, box);
      }
    }
    else if (const OdDbText* text = exact<OdDbText>(m_object))
    {
      if (text->textString().isEmpty() || !geometric)
        return false;
      // Adding a point can only enlarge the box. A text of height 2 whose box starts at y = 0
      // reaches at least y = 2.5, and a box that is already taller keeps its height.
      const OdGePoint3d low = e.minPoint();
      e.addPoint(OdGePoint3d(low.x, low.y + 1.25 * text->height(), low.z));
      return accept(e, box);
    }
    else if (const OdDbMText* mtext = exact<OdDbMText>(m_object))
    {
      const std::wstring contents = mtext->contents().c_str();
      if (contents.empty() || !geometric)
        return false;
      // Each paragraph break \P in the raw contents adds a line, so "A\PB\PC" counts as 3. Lines
      // made by word wrap are not counted here.
      double lines = 1.0;
      for (size_t at = contents.find(L"\\P"); at != std::wstring::npos; at = contents.find(L"\\P", at + 1))
        lines += 1.0;
      const OdGePoint3d low = e.minPoint(), location = mtext->location();
      const double width = mtext->actualWidth(), height = mtext->textHeight();
      e.addPoint(OdGePoint3d(low.x + width, low.y + (lines - 1.0) * height + lines * mtext->actualHeight(), low.z));
      e.addPoint(OdGePoint3d(location.x + width, location.y + (lines - 1.0) * height + lines * height, location.z));
      return accept(e, box);
    }
    else if (const OdDbRasterImage* image = exact<OdDbRasterImage>(m_object))
    {
      // An image that is not clipped, or whose clip gives no usable box, falls through to its
      // geometric extents.
      OdGeExtents3d clipped;
      if (clipBox(*image, clipped))
        return accept(clipped, box);
    }
    else if (const OdDbPolyline* lw = exact<OdDbPolyline>(m_object))
    {
      if (lw->numVerts() <= 1)
        return false;
    }
    else if (exact<OdDb2dPolyline>(m_object) || exact<OdDb3dPolyline>(m_object))
    {
      // Counts no further than two vertices, since only "more than one" matters, and so a long
      // polyline is not walked to its end.
      int vertices = 0;
      for (OdDbObjectIteratorPtr it = static_cast<const OdDbPolylineBase*>(m_object)->vertexIterator();
           !it.isNull() && !it->done() && vertices < 2; it->step())
        ++vertices;
      if (vertices <= 1)
        return false;
    }
    if (!geometric)
      return false;
    box = e;
    return true;
  }

  // Asks the library again and puts its failure into words. An empty string means only that the
  // library could measure the object: extents() may still have returned false, for an empty text
  // for instance.
  OdString extentsError() const override
  {
    OdGeExtents3d e;
    const OdResult result = m_object->getGeomExtents(e);
    return result == eOk ? OdString() : OdString(odResultDescription(result));
  }

  static bool finiteBox(const OdGeExtents3d& e)
  {
    const OdGePoint3d a = e.minPoint(), b = e.maxPoint();
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
           std::isfinite(b.y) && std::isfinite(b.z);
  }

  // Writes the box only after it has passed both tests, which lets extents() return this result
  // directly.
  static bool accept(const OdGeExtents3d& e, OdGeExtents3d& box)
  {
    if (!e.isValidExtents() || !finiteBox(e))
      return false;
    box = e;
    return true;
  }

  // The box of a clipped image's clip boundary (pixel centres from the top
  // left pixel, two points for a rectangle) in the drawing.
  static bool clipBox(const OdDbRasterImage& image, OdGeExtents3d& out)
  {
    if (!image.isClipped())
      return false;
    const OdGePoint2dArray clip = image.clipBoundary();
    if (clip.length() < 2)
      return false;
    const OdGePoint3d origin = image.origin();
    const OdGeVector3d u = image.uVector(), v = image.vVector();
    // Rows count down from the top while v runs up from the image's origin, so y has to be turned
    // round. With 100 rows, pixel row 0 has its centre at 99.5 v and row 99 at 0.5 v. The added
    // 0.5 moves from a pixel's number to its centre in the same way along u.
    const double rows = image.imageSize().y;
    auto add = [&](double x, double y) {
      out.addPoint(origin + u * (x + 0.5) + v * (rows - (y + 0.5)));
    };
    // Two points are opposite corners of a rectangle in pixels. All four corners are added because
    // u and v may be turned in the drawing, and then two opposite corners alone would not span the
    // box.
    if (clip.length() == 2)
    {
      add(clip[0].x, clip[0].y);
      add(clip[1].x, clip[0].y);
      add(clip[1].x, clip[1].y);
      add(clip[0].x, clip[1].y);
    }
    else
      for (unsigned i = 0; i < clip.length() && i < 100000; ++i)
        add(clip[i].x, clip[i].y);
    return out.isValidExtents() && finiteBox(out);
  }

  // Block references.
  OdString blockName() const override
  {
    const OdDbBlockReference* ref = OdDbBlockReference::cast(m_object).get();
    return ref ? recordName(ref->blockTableRecord()) : OdString();
  }
  // True when the block's definition cannot be opened, or when it is an external reference with
  // nothing in it. An ordinary block that is empty counts as resolved, and so does an object that
  // is no block reference.
  bool blockUnresolved() const override
  {
    const OdDbBlockReference* ref = OdDbBlockReference::cast(m_object).get();
    if (!ref)
      return false;
    try
    {
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(ref->blockTableRecord().openObject().get());
      if (block.isNull())
        return true;
      // A reference to another file draws nothing of its own here.
      return block->isFromExternalReference() && block->newIterator()->done();
    }
    catch (...)
    {
      return true;
    }
  }
  std::vector<Attribute> attributes() const override
  {
    std::vector<Attribute> out;
    const OdDbBlockReference* ref = OdDbBlockReference::cast(m_object).get();
    if (!ref)
      return out;
    const OdDbObjectIdArray ids = ref->attributeIds();
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      // The try stands inside the loop so that an attribute that fails to open is left out alone
      // and the others are still listed. Erased attributes are skipped too.
      try
      {
        OdDbAttributePtr attribute = OdDbAttribute::cast(ids[i].openObject().get());
        if (attribute.isNull() || attribute->isErased())
          continue;
        out.push_back(Attribute{attribute->tag(), attribute->textString(), attribute->isInvisible()});
      }
      catch (...)
      {
      }
    }
    return out;
  }
  OdGeMatrix3d blockTransform() const override
  {
    const OdDbBlockReference* ref = OdDbBlockReference::cast(m_object).get();
    return ref ? ref->blockTransform() : OdGeMatrix3d();
  }
  Attribute attribute() const override
  {
    const OdDbAttribute* a = OdDbAttribute::cast(m_object).get();
    return a ? Attribute{a->tag(), a->textString(), a->isInvisible()} : Attribute();
  }

  // Circles, arcs, ellipses.
  OdGePoint3d center() const override
  {
    if (const OdDbCircle* c = OdDbCircle::cast(m_object).get())
      return c->center();
    if (const OdDbArc* a = OdDbArc::cast(m_object).get())
      return a->center();
    if (const OdDbEllipse* e = OdDbEllipse::cast(m_object).get())
      return e->center();
    return OdGePoint3d();
  }
  // The plane that the object's flat data lies in. Classes not named here answer the world's Z
  // axis.
  OdGeVector3d normal() const override
  {
    if (const OdDbCircle* c = OdDbCircle::cast(m_object).get())
      return c->normal();
    if (const OdDbArc* a = OdDbArc::cast(m_object).get())
      return a->normal();
    if (const OdDbEllipse* e = OdDbEllipse::cast(m_object).get())
      return e->normal();
    if (const OdDbPolyline* p = OdDbPolyline::cast(m_object).get())
      return p->normal();
    if (const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get())
      return p->normal();
    // A hatch's loops lie in its own plane, as its elevation does: one
    // facing down (a mirrored block's) is drawn mirrored otherwise.
    if (const OdDbHatch* h = OdDbHatch::cast(m_object).get())
      return h->normal();
    return OdGeVector3d::kZAxis;
  }
  double radius() const override
  {
    if (const OdDbCircle* c = OdDbCircle::cast(m_object).get())
      return c->radius();
    if (const OdDbArc* a = OdDbArc::cast(m_object).get())
      return a->radius();
    return 0.0;
  }
  double majorLength() const override
  {
    const OdDbEllipse* e = OdDbEllipse::cast(m_object).get();
    return e ? e->majorAxis().length() : 0.0;
  }
  double minorLength() const override
  {
    const OdDbEllipse* e = OdDbEllipse::cast(m_object).get();
    // The minor length follows from the major one: a length of 10 with the ratio 0.4 gives 4.
    return e ? e->majorAxis().length() * e->radiusRatio() : 0.0;
  }
  double startParam() const override
  {
    if (const OdDbEllipse* e = OdDbEllipse::cast(m_object).get())
      return e->startAngle();
    if (const OdDbArc* a = OdDbArc::cast(m_object).get())
      return a->startAngle();
    // A circle also answers 0 here and in endParam(), so these two values do not express its full
    // turn.
    return 0.0;
  }
  double endParam() const override
  {
    if (const OdDbEllipse* e = OdDbEllipse::cast(m_object).get())
      return e->endAngle();
    if (const OdDbArc* a = OdDbArc::cast(m_object).get())
      return a->endAngle();
    return 0.0;
  }

  // Polylines.
  std::vector<Vertex> vertices() const override
  {
    std::vector<Vertex> out;
    // Space is reserved only for the class whose count is known without opening records.
    // forEachVertex() does the reading in either case.
    if (const OdDbPolyline* p = OdDbPolyline::cast(m_object).get())
      out.reserve(p->numVerts());
    forEachVertex([&out](const Vertex& v) { out.push_back(v); });
    return out;
  }
  size_t vertexCount() const override
  {
    const OdDbPolyline* p = OdDbPolyline::cast(m_object).get();
    return p ? p->numVerts() : EntityFacts::vertexCount();
  }
  bool mayHaveVertexWidths() const override
  {
    // Without a width, constant or of a vertex's own, every vertex's widths
    // read zero.
    const OdDbPolyline* p = OdDbPolyline::cast(m_object).get();
    // For other classes true means only that the widths have to be looked at, not that there are
    // some.
    return !p || p->hasWidth();
  }
  // Visits the vertices in order without building a list. An OdDbPolyline holds them in itself; an
  // OdDb2dPolyline keeps each as a record of its own, which has to be opened and may fail. An
  // object of another class visits nothing.
  void forEachVertex(const std::function<void(const Vertex&)>& visit) const override
  {
    if (const OdDbPolyline* p = OdDbPolyline::cast(m_object).get())
    {
      const unsigned n = p->numVerts();
      for (unsigned i = 0; i < n; ++i)
      {
        Vertex v;
        p->getPointAt(i, v.point);
        v.bulge = p->getBulgeAt(i);
        p->getWidthsAt(i, v.startWidth, v.endWidth);
        visit(v);
      }
    }
    else if (const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get())
    {
      // Erased vertices and those that fail to open are passed over, so fewer may be visited than
      // there are ids. The position is cut to x and y; the height comes from elevation().
      const OdDbObjectIdArray ids = p->vertexIds();
      for (unsigned i = 0; i < ids.length(); ++i)
      {
        Vertex v;
        try
        {
          OdDb2dVertexPtr vertex = OdDb2dVertex::cast(ids[i].openObject().get());
          if (vertex.isNull() || vertex->isErased())
            continue;
          const OdGePoint3d at = vertex->position();
          v.point = OdGePoint2d(at.x, at.y);
          v.bulge = vertex->bulge();
          v.startWidth = vertex->startWidth();
          v.endWidth = vertex->endWidth();
        }
        catch (...)
        {
          continue;
        }
        // Called outside the try, so an exception thrown by the visitor reaches the caller and is
        // not mistaken for an unreadable vertex.
        visit(v);
      }
    }
  }
  double constantWidth() const override
  {
    const OdDbPolyline* p = OdDbPolyline::cast(m_object).get();
    return p ? p->getConstantWidth() : 0.0;
  }
  double defaultStartWidth() const override
  {
    const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get();
    return p ? p->defaultStartWidth() : 0.0;
  }
  double defaultEndWidth() const override
  {
    const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get();
    return p ? p->defaultEndWidth() : 0.0;
  }
  bool closed() const override
  {
    if (const OdDbPolyline* p = OdDbPolyline::cast(m_object).get())
      return p->isClosed();
    if (const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get())
      return p->isClosed();
    return false;
  }
  double elevation() const override
  {
    if (const OdDbPolyline* p = OdDbPolyline::cast(m_object).get())
      return p->elevation();
    if (const OdDb2dPolyline* p = OdDb2dPolyline::cast(m_object).get())
      return p->elevation();
    if (const OdDbHatch* h = OdDbHatch::cast(m_object).get())
      return h->elevation();
    return 0.0;
  }

  // Hatches.
  bool solidFill() const override
  {
    const OdDbHatch* h = OdDbHatch::cast(m_object).get();
    // A gradient does not count as a solid fill, even when the hatch reports both.
    return h && h->isSolidFill() && !h->isGradient();
  }
  HatchSummary hatchSummary() const override
  {
    HatchSummary out;
    if (const OdDbHatch* h = OdDbHatch::cast(m_object).get())
    {
      out.patternName = h->patternName();
      out.patternSpace = h->patternSpace();
      out.patternScale = h->patternScale();
      out.loopCount = h->numLoops();
      out.hatchStyle = h->hatchStyle();
    }
    return out;
  }
  std::vector<HatchLoop> hatchLoops() const override
  {
    std::vector<HatchLoop> out;
    const OdDbHatch* h = OdDbHatch::cast(m_object).get();
    if (!h)
      return out;
    // A polyline loop brings its vertices and bulges ready made, while an edge loop is sampled by
    // appendEdgeLoop(). The loop type is a set of flags, so each one is tested by its bit and not
    // by equality.
    for (const OdDbHatch::Loop& loop : h->loops())
    {
      HatchLoop l;
      l.outer = (loop.type & OdDbHatch::kExternal) != 0;
      l.type = loop.type;
      l.bulgeCount = loop.bulges.size();
      if (!(loop.type & OdDbHatch::kPolyline))
        for (const OdDbHatch::Edge& e : loop.edges)
          l.edgeTypes.push_back(int(e.type));
      if (loop.type & OdDbHatch::kPolyline)
      {
        l.closed = loop.closed;
        for (size_t i = 0; i < loop.vertices.size(); ++i)
        {
          Vertex v;
          v.point = loop.vertices[i];
          // A file may hold fewer bulges than vertices; a vertex without one gets 0, a straight
          // segment. bulgeCount above keeps the number that was stored.
          v.bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
          l.vertices.push_back(v);
        }
      }
      else
        appendEdgeLoop(loop, l);
      // Two vertices are enough, because with bulges they can bound an area: two half circles make
      // a full one. Shorter loops are dropped before the outer loop is chosen below, so the choice
      // falls only on loops that are returned.
      if (l.vertices.size() >= 2)
        out.push_back(std::move(l));
    }
    // Without a loop marked external the first one bounds the hatch.
    bool anyOuter = false;
    for (const HatchLoop& l : out)
      anyOuter = anyOuter || l.outer;
    if (!anyOuter && !out.empty())
      out.front().outer = true;
    return out;
  }

  // Texts.
  OdString textString() const override
  {
    if (const OdDbMText* m = OdDbMText::cast(m_object).get())
      return m->contents();
    if (const OdDbText* t = OdDbText::cast(m_object).get())
      return t->textString();
    return OdString();
  }
  OdGePoint3d textPosition() const override
  {
    if (const OdDbMText* m = OdDbMText::cast(m_object).get())
      return m->location();
    if (const OdDbText* t = OdDbText::cast(m_object).get())
      return t->position();
    return OdGePoint3d();
  }
  OdString textStyleFileName() const override { return styleFile(false); }
  OdString textStyleBigFontFileName() const override { return styleFile(true); }
  OdString textStyleName() const override
  {
    const OdDbTextStyleTableRecordPtr style = textStyle();
    return style.isNull() ? OdString() : style->getName();
  }
  OdString textStyleTypeface() const override
  {
    const OdDbTextStyleTableRecordPtr style = textStyle();
    return style.isNull() ? OdString() : style->typeface();
  }

  // Multileaders.
  std::vector<OdGiDrawablePtr> explodedEntities() const override
  {
    // Stays empty when the object is no multileader or its explode fails, so callers cannot tell
    // the two apart. Fragments that cannot be drawn are left out.
    std::vector<OdGiDrawablePtr> out;
    const OdDbMLeader* leader = OdDbMLeader::cast(m_object).get();
    OdRxObjectPtrArray fragments;
    if (leader == nullptr || leader->explode(fragments) != eOk)
      return out;
    for (unsigned i = 0; i < fragments.length(); ++i)
      if (OdGiDrawable* fragment = dynamic_cast<OdGiDrawable*>(fragments[i].get()))
        out.push_back(OdGiDrawablePtr(fragment));
    return out;
  }

  // Viewports.
  std::vector<OdGePoint2d> viewportClipBoundary() const override
  {
    std::vector<OdGePoint2d> out;
    const OdDbViewport* vp = OdDbViewport::cast(m_object).get();
    if (!vp || !vp->isNonRectClipOn())
      return out;
    try
    {
      // Only an outline that is an OdDbPolyline is read; a clip entity of another class gives an
      // empty list.
      OdDbPolylinePtr outline = OdDbPolyline::cast(vp->nonRectClipEntityId().openObject().get());
      if (outline.isNull())
        return out;
      for (unsigned i = 0; i < outline->numVerts(); ++i)
      {
        OdGePoint2d p;
        outline->getPointAt(i, p);
        out.push_back(p);
      }
    }
    catch (...)
    {
      // Drops the points read before the failure, so the caller gets the whole outline or none of
      // it.
      out.clear();
    }
    return out;
  }

  // OLE frames.
  bool oleFrame(OdGePoint3d corners[4]) const override
  {
    const OdDbOle2Frame* f = OdDbOle2Frame::cast(m_object).get();
    if (!f)
      return false;
    const OdGePoint3d ul = f->upperLeft(), lr = f->lowerRight();
    // The corners go row by row and not round the frame. For an upper left (0, 5) and a lower
    // right (10, 0) they are (0, 5), (10, 5), (0, 0), (10, 0). Drawing them in this order as an
    // outline would cross the frame.
    corners[0] = ul;
    corners[1] = OdGePoint3d(lr.x, ul.y, ul.z);
    corners[2] = OdGePoint3d(ul.x, lr.y, lr.z);
    corners[3] = lr;
    return true;
  }
  int oleType() const override
  {
    const OdDbOle2Frame* f = OdDbOle2Frame::cast(m_object).get();
    return f ? f->oleType() : 2;
  }
  int oleQuality() const override
  {
    const OdDbOle2Frame* f = OdDbOle2Frame::cast(m_object).get();
    return f ? int(f->outputQuality()) : 1;
  }
  std::vector<unsigned char> oleDocument() const override
  {
    const OdDbOle2Frame* f = OdDbOle2Frame::cast(m_object).get();
    if (!f)
      return {};
    const std::vector<OdUInt8> bytes = f->data();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }

  // The switches live in the view's drawing state for this drawable: the
  // entity and the drawing stay as they are.
  void setDrawWithoutWidths(bool on) const override
  {
    change([on](OdGiDrawOverrides& o) { o.noWidths = on; });
  }
  void setDrawContinuous(bool on) const override
  {
    change([on](OdGiDrawOverrides& o) { o.continuous = on; });
  }
  void setDrawDefaultLineWeight(bool on) const override
  {
    change([on](OdGiDrawOverrides& o) { o.defaultLineWeight = on; });
  }
  void setDrawInvisibleAttribute(bool on) const override
  {
    change([on](OdGiDrawOverrides& o) { o.invisibleAttributeShown = on; });
  }
  void setDrawAsMText(int attachment, bool ownStyle) const override
  {
    change([&](OdGiDrawOverrides& o) {
      o.mtextAttachment = attachment;
      o.mtextOwnStyle = ownStyle;
    });
  }
  double lineSpacingFactor() const override
  {
    const OdDbMText* m = OdDbMText::cast(m_object).get();
    return m ? m->lineSpacingFactor() : 1.0;
  }
  void setDrawLineSpacing(double factor) const override
  {
    change([factor](OdGiDrawOverrides& o) { o.lineSpacing = factor; });
  }
  void textModes(int& horizontal, int& vertical) const override
  {
    const OdDbText* t = OdDbText::cast(m_object).get();
    horizontal = t ? int(t->horizontalMode()) : 0;
    vertical = t ? int(t->verticalMode()) : 0;
  }
  void setDrawText(const OdString& text, const OdGePoint3d& position) const override
  {
    // Text and position are set in one edit together with hasText, so the view does not hold a new
    // text with an old position. clearDrawText() takes back these three and leaves the other
    // switches alone.
    change([&](OdGiDrawOverrides& o) {
      o.hasText = true;
      o.text = text;
      o.textPosition = position;
    });
  }
  void clearDrawText() const override
  {
    change([](OdGiDrawOverrides& o) {
      o.hasText = false;
      o.text = OdString();
      o.textPosition = OdGePoint3d();
    });
  }

private:
  // The shared path of all the setDraw switches: read the drawable's current overrides, edit a
  // copy, then store the copy or remove the entry. Starting from the current values lets switches
  // add up, so turning on noWidths and then continuous keeps both. Without a view it does nothing.
  template <class F> void change(F edit) const
  {
    if (m_view == nullptr)
      return;
    // Clearing a switch that was never set makes no entry.
    const OdGiDrawOverrides* now = m_view->drawOverridesOf(m_drawable);
    OdGiDrawOverrides next = now ? *now : OdGiDrawOverrides();
    edit(next);
    if (next.any())
      m_view->drawOverridesFor(m_drawable) = next;
    else if (now)
      m_view->clearDrawOverrides(m_drawable);
  }

  // The style record of an MText or a text, null for other objects and when the record cannot be
  // opened. The text style getters all go through here and turn null into an empty string.
  OdDbTextStyleTableRecordPtr textStyle() const
  {
    OdDbObjectId id;
    if (const OdDbMText* m = OdDbMText::cast(m_object).get())
      id = m->textStyle();
    else if (const OdDbText* t = OdDbText::cast(m_object).get())
      id = t->textStyle();
    if (id.isNull())
      return OdDbTextStyleTableRecordPtr();
    try
    {
      return OdDbTextStyleTableRecord::cast(id.openObject().get());
    }
    catch (...)
    {
      return OdDbTextStyleTableRecordPtr();
    }
  }

  OdString styleFile(bool bigFont) const
  {
    const OdDbTextStyleTableRecordPtr style = textStyle();
    if (style.isNull())
      return OdString();
    return bigFont ? style->bigFontFileName() : style->fileName();
  }

  const OdDbObject* m_object;
  // The same object seen as an entity, or null when it is none; every use has to test it first.
  const OdDbEntity* m_entity;
  // The key of the view's overrides. They are looked up by the drawable's pointer and not by the
  // object's, so the view must be given this one.
  const OdGiDrawable* m_drawable;
  OdGiBaseVectorizer* m_view;
  // Null when the entity has no readable layer or the object is no entity.
  OdDbLayerTableRecordPtr m_layer;
};
} // namespace

// Gives null for a null drawable and for one that is no database object, so callers must test the
// result. The facts keep pointers to the drawable and the view and must not be used after either
// is gone.
std::unique_ptr<EntityFacts> dbEntityFacts(const OdGiDrawable* pDrawable, OdGiBaseVectorizer* pView)
{
  const OdDbObject* object = dynamic_cast<const OdDbObject*>(pDrawable);
  if (object == nullptr)
    return nullptr;
  return std::unique_ptr<EntityFacts>(new DbFacts(object, pDrawable, pView));
}

// Joins the boxes of the entities in model space. Either filter may be empty, which lets
// everything pass: measured is asked before an entity's box is worked out, taken once the box is
// known. If nothing is joined the result is an empty box, so callers should test isValidExtents().
OdGeExtents3d modelSpaceExtents(OdDbDatabase* pDb, bool force, const std::function<bool(const OdDbEntity&)>& measured,
                                const std::function<bool(const OdGeExtents3d&)>& taken)
{
  OdGeExtents3d sum;
  if (pDb == nullptr)
    return sum;
  // This open stands outside the try below, so a failure to open model space itself reaches the
  // caller.
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject().get());
  if (model.isNull())
    return sum;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
  {
    // One entity the database cannot measure costs only its own box.
    try
    {
      // Held for the whole pass because the facts made below keep only a bare pointer to the
      // entity.
      OdDbEntityPtr entity = it->entity();
      if (entity.isNull() || (measured && !measured(*entity)))
        continue;
      const std::unique_ptr<EntityFacts> facts = dbEntityFacts(entity.get());
      OdGeExtents3d box;
      // The order of the tests matters: taken sees only a box that was worked out and is valid,
      // and its refusal keeps that box out of the sum. An exception from either filter also ends
      // in the catch and skips just this entity.
      if (facts && GetEntityExtents(*facts, box, force) && box.isValidExtents() && (!taken || taken(box)))
        sum.addExt(box);
    }
    catch (...)
    {
    }
  }
  return sum;
}
