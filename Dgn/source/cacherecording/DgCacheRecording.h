// Recording a DGN element as a graphics cache: the element is drawn through
// a private vectorizer that turns every primitive it receives (and, where
// the cache can hold an element exactly, the element itself) into geometry
// cache actions instead of rendering it. The actions come back inside a new
// geometry cache X-attribute that a caller stores on an element.
//
// The vectorizer is its own drawing context and its own simplifier: what
// the kit's conveyor breaks down (clipped primitives, shells' faces) comes
// back to it as simplifier output and is recorded there. Symbology is
// written only where it changes: the vectorizer keeps the traits it last
// recorded and compares every primitive's traits with them first.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "database/DgElementId.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgGeometryCacheActions.h"
#include "geometry/DgMeshRecords.h"
#include "OdCmEntityColor.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdRxObjectImpl.h"

class OdDgDatabase;
class OdDgElementIterator;
class OdDgGraphicsElement;
class OdDgMeshFaceLoops;
class OdDgXAttribute;
class OdGeEllipArc3d;
class OdGeNurbCurve3d;
class OdGiTextStyle;
typedef OdSmartPtr<OdDgGraphicsElement> OdDgGraphicsElementPtr;

// Draws one element into a new geometry cache. Made on the caller's stack
// and used once.
class OdDgCreateGraphicsCacheTool
{
public:
  OdDgCreateGraphicsCacheTool() = default;
  virtual ~OdDgCreateGraphicsCacheTool();

  // A new geometry cache X-attribute with the element's drawing, of
  // version `cacheVersion`; null when nothing could be recorded (a drawing
  // that records nothing or fails). Its X-attribute id is the caller's to
  // give. OdError 255 when the X-attribute class is not registered.
  OdSmartPtr<OdDgXAttribute> createGraphicsCache(const OdDgGraphicsElementPtr& element, OdInt32 regenType,
                                                 OdUInt16 cacheVersion);
};

// The recording vectorizer. Used through OdStaticRxObject, on the stack.
class OdGiDrawDgnElementToCreateCache : public OdGiBaseVectorizer,
                                        public OdGiContextForDgDatabase,
                                        public OdGiGeometrySimplifier
{
public:
  OdGiDrawDgnElementToCreateCache();
  ~OdGiDrawDgnElementToCreateCache() override;
  OdGiDrawDgnElementToCreateCache(const OdGiDrawDgnElementToCreateCache&) = delete;
  OdGiDrawDgnElementToCreateCache& operator=(const OdGiDrawDgnElementToCreateCache&) = delete;

  // What the vectorizer answers as its regeneration type.
  void setCacheRegenType(OdInt32 regenType) { m_cacheRegenType = regenType; }
  OdInt32 cacheRegenType() const { return m_cacheRegenType; }
  // The actions recorded so far, in drawing order.
  const std::vector<OdDgGeometryCacheActionPtr>& recordedActions() const { return m_actions; }

  // Draws one element into the recorded actions: 0 when something was
  // recorded, 153 when nothing was or the drawing failed.
  OdResult recordElement(const OdDgGraphicsElementPtr& element);
  // Draws one element: directly converted when the cache can hold it,
  // else through the element's own world (and viewport) drawing.
  virtual void drawDgnElement(const OdDgGraphicsElementPtr& element);

  // ---- kit overrides
  OdGiRegenType regenType() const override { return OdGiRegenType(m_cacheRegenType); }
  using OdGiBaseVectorizer::deviation;
  using OdGiBaseVectorizer::setDeviation;
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  // The cache's polygon keeps only points (their plane is the normal); a
  // clipped polygon takes its normal through the kit's clipping.
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
            double width, double oblique, const OdString& msg) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle) override;
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo) override;
  void popClipBoundary() override;
  void pushModelTransform(const OdGeMatrix3d& xMat) override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void popModelTransform() override;
  void draw(const OdGiDrawable* pDrawable) override;

  // ---- simplifier overrides: what the conveyor emits
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                    OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  // Closed output of the kit (clipped polygons, filled curves it breaks
  // down) is recorded as polygons: the kit's own output keeps none.
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;
  // One face of the shell being recorded: `vertices` is its vertex count
  // followed by that many vertex indexes, `edges` one edge index per
  // vertex (negative for an edge the face generation added).
  virtual void shellFaceOut(const OdInt32* vertices, const OdInt32* edges);

  // ---- shared routines
  // A DGN colour value as an entity colour: by level to by layer, by cell
  // to by block, extended colours (256 and above) their RGB from the
  // database's colour table, others the colour index.
  static OdCmEntityColor dgnColorToEntityColor(OdUInt32 colorIndex, OdDgDatabase* database);
  // The entry id of a line-style record; 0 for a null id or one that does
  // not open. OdError_NotThatKindOfClass for another kind of record.
  static OdInt32 lineStyleNumberOf(const OdDgElementId& lineStyleId);
  // The entry id of a level record; 64 for a null id or one that does not
  // open. OdError_NotThatKindOfClass for another kind of record.
  static OdUInt32 levelNumberOf(const OdDgElementId& levelId);
  // Whether a modifier flag word changes nothing of a style's drawing.
  static bool isPlainLineStyleModifiers(OdUInt32 flags) { return (flags & 0x37Fu) == 0; }
  // The first child of a complex element that is a graphics element,
  // erased children passed over; null when there is none.
  static OdDgGraphicsElementPtr firstGraphicChild(const OdDgElement& complex);

  // ---- traits tracking
  void initTraitsFromElement(const OdDgGraphicsElementPtr& element);
  void recordInitialTraits();
  void updateTraitsFromDrawing();
  void updateTraitsFromElement(const OdDgElement& element);

  // ---- primitive recorders
  void recordPolyline(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* pNormal = nullptr);
  void recordPolygon(OdInt32 numPoints, const OdGePoint3d* points);
  void recordCircle(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  void recordCircularArc(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& startVector,
                         double radius, double sweepAngle);
  void recordEllipticalArc(const OdGeEllipArc3d& arc);
  void recordText(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                  double height, double width, double oblique, const OdString& msg);
  void recordStyledText(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                        const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle);
  bool recordPlanarShell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                         const OdInt32* faceList);
  void recordShellWithHoles(const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList);
  void recordPushTransform(const OdGeMatrix3d& transform);
  void recordPopTransform();

  // ---- shells, meshes, NURBS curves
  void recordShell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList,
                   const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData);
  void recordMesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices, const OdGiEdgeData* pEdgeData,
                  const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData);
  void flushPendingMesh();
  void recordNurbs(const OdGeNurbCurve3d& curve);

  // ---- direct conversion of DGN elements
  bool convertElement(const OdDgElementPtr& element);
  bool convertLine(const OdDgElementPtr& element);
  bool convertLineString(const OdDgElementPtr& element);
  bool convertShape(const OdDgElementPtr& element);
  bool convertCurve(const OdDgElementPtr& element);
  bool convertEllipse(const OdDgElementPtr& element);
  bool convertArc(const OdDgElementPtr& element);
  bool convertCone(const OdDgElementPtr& element);
  bool convertBSplineSurface(const OdDgElementPtr& element);
  bool convertBSplineCurve(const OdDgElementPtr& element);
  OdSmartPtr<OdDgHatchPatternGeometryCacheAction> createHatchPatternAction(const OdDgElement& element);
  bool convertComplexString(const OdDgElementPtr& element);
  bool convertComplexShape(const OdDgElementPtr& element);
  bool convertCell(const OdDgElementPtr& element);
  bool convertRegionCell(const OdDgElementPtr& element);
  bool convertSmartSolid(const OdDgElementPtr& element);
  bool convertSurfaceOrSolid(const OdDgElementPtr& element);

  // What the fill, gradient and hatch treatment of a closed element
  // opened, for what closes it.
  struct ClosedElementState
  {
    bool gradient = false;
    bool filled = false;
  };
  // Gradient and fill-on actions ahead of a closed element's geometry.
  void openClosedElement(const OdDgGraphicsElement& element, ClosedElementState& state);
  // Gradient end and fill-off actions after it.
  void closeClosedElement(const ClosedElementState& state);
  // The element's hatch pattern with copies of the actions [first, last)
  // as its boundary, appended when the element has one.
  void appendHatchPattern(const OdDgElement& element, std::size_t first, std::size_t last);
  // Whether a closed element gets an outline in its own colour: filled,
  // not a gradient, and the fill colour differs from the colour.
  bool needsOutline(const ClosedElementState& state) const;
  // Copies of the recorded actions [first, last), appended.
  void appendCopies(std::size_t first, std::size_t last);
  // A new action of the same kind with the same data.
  static OdDgGeometryCacheActionPtr copyAction(const OdDgGeometryCacheAction& action);
  // Converts the members the iterator walks with nested recording set
  // (restored on every path); with `markHoles` a hole mark precedes every
  // member after the first. False when a member is no graphics element or
  // does not convert.
  bool convertMembers(OdDgElementIterator* members, bool markHoles);
  bool convertMemberElements(const std::vector<OdDgElementPtr>& members, bool markHoles);
  // Removes the actions appended after the first `count`, last first.
  void rollBackTo(std::size_t count);

  // ---- direct conversion: what a roll-back restores and shared steps
  // The recorded traits and the open level section: a conversion that is
  // rolled back takes the traits its removed actions announced with it.
  struct RecordedTraitsState
  {
    OdDgElementId levelId;
    OdInt32 lineWeight = 0;
    OdDgElementId lineStyleId;
    bool lineStyleByLevel = true;
    OdCmEntityColor color;
    OdCmEntityColor fillColor;
    OdDgElementId materialId;
    OdUInt32 transparency = 0;
    OdDgLineStyleModifierValues lineStyleModifiers;
    double lineStyleScale = 1.0;
    bool extraDataSectionOpen = false;
  };
  RecordedTraitsState saveRecordedTraits() const;
  void restoreRecordedTraits(const RecordedTraitsState& state);
  // The closed-element treatment around the geometry `geometry` appends:
  // gradient and fill (when `closed`), the hatch pattern bounded by copies
  // of the geometry, and the outline `outline` appends for the geometry's
  // range when the fill colour differs; nested, the geometry alone.
  template <class Geometry, class Outline>
  void recordClosedElement(const OdDgGraphicsElement& element, bool closed, Geometry geometry, Outline outline);
  // A traits action whose fill flag switches filling on or off.
  void appendFillFlag(bool on);
  // Level, colour, weight, line style and class of `from` onto `to`.
  static void copyCurveProperties(const OdDgGraphicsElement& from, OdDgGraphicsElement& to);

  // ---- the recorded traits
  OdDgElementId recordedLevel() const { return m_levelId; }
  OdInt32 recordedLineWeight() const { return m_lineWeight; }
  OdDgElementId recordedLineStyle() const { return m_lineStyleId; }
  bool recordedLineStyleByLevel() const { return m_lineStyleByLevel; }
  OdCmEntityColor recordedColor() const { return m_color; }
  OdCmEntityColor recordedFillColor() const { return m_fillColor; }
  OdDgElementId recordedMaterial() const { return m_materialId; }
  OdUInt32 recordedTransparency() const { return m_transparency; }
  const OdDgLineStyleModifierValues& recordedLineStyleModifiers() const { return m_lineStyleModifiers; }
  double recordedLineStyleScale() const { return m_lineStyleScale; }
  double modelUnitFactor() const { return m_modelUnitFactor; }
  bool isExtraDataSectionOpen() const { return m_extraDataSectionOpen; }
  bool isNestedRecording() const { return m_nestedRecording; }
  void setNestedRecording(bool on) { m_nestedRecording = on; }
  bool isClipActive() const { return m_clipActive; }

protected:
  // A new action of the type code through the action factory, appended to
  // the recorded actions; OdError_NotThatKindOfClass when the factory makes
  // another kind than T.
  template <class T> OdSmartPtr<T> appendAction(OdUInt16 type);
  // The same without appending.
  template <class T> static OdSmartPtr<T> createAction(OdUInt16 type);
  void appendAction(const OdDgGeometryCacheActionPtr& action) { m_actions.push_back(action); }

private:
  // What a comparison found changed, and what was by level before it.
  struct TraitChanges
  {
    bool level = false, color = false, fillColor = false, lineWeight = false, lineStyle = false;
    bool material = false, transparency = false, scaleOrModifiers = false;
    bool colorWasByLevel = false, fillColorWasByLevel = false, lineWeightWasByLevel = false;
    bool lineStyleWasByLevel = false;
  };
  void noteByLevelState(TraitChanges& changes) const;
  void appendTraitChangeActions(const TraitChanges& changes, bool fromDrawing);
  void appendLevelSection();
  void appendByLevelChange(const TraitChanges& changes);
  void appendTraitsChange(const TraitChanges& changes, bool fromDrawing);
  bool colorIsByLevel(const OdCmEntityColor& color) const;
  bool lineWeightIsByLevel() const { return m_lineWeight == -1; }
  // The fill-on action, the closed primitive's actions the callback
  // appends, the fill-off action and the outline when the fill colour
  // differs; without the fill draw flag only the primitive.
  template <class Primitive, class Outline> void fillWrapped(Primitive primitive, Outline outline);
  void appendFillTraits(bool on);
  // The shell split at the vertex limit, each sub-shell recorded.
  void recordSplitShell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                        const OdInt32* faceList, const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                        const OdGiVertexData* pVertexData);
  // The faces of the shell being recorded, triangulated where needed,
  // handed to shellFaceOut.
  void generateShellFaces(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                          const OdInt32* faceList, const OdGiFaceData* pFaceData);

  // The edges of the shell being simplified and its vertex data.
  const OdGiEdgeData* m_pShellEdgeData = nullptr;
  const OdGiVertexData* m_pShellVertexData = nullptr;
  OdSmartPtr<OdDgMeshFaceLoops> m_pPendingMesh;
  // Edges of the current shell: first index high, second low.
  std::set<OdUInt64> m_edgeSet;
  bool m_clipActive = false;
  OdInt32 m_cacheRegenType = 0;
  std::vector<OdDgGeometryCacheActionPtr> m_actions;
  bool m_extraDataSectionOpen = false;
  bool m_nestedRecording = false;
  OdDgElementId m_levelId;
  OdInt32 m_lineWeight = 0;
  OdDgElementId m_lineStyleId;
  bool m_lineStyleByLevel = true;
  OdCmEntityColor m_color;
  OdCmEntityColor m_fillColor;
  OdDgElementId m_materialId;
  OdUInt32 m_transparency = 0x020000FF;
  OdDgLineStyleModifierValues m_lineStyleModifiers;
  double m_lineStyleScale = 1.0;
  double m_modelUnitFactor = 1.0;
  // The face records and colour flags of the pending mesh, kept beside it:
  // a face-loop mesh outside a database keeps no colours of its own.
  std::vector<std::vector<OdDgMeshVertexData>> m_pendingFaces;
  bool m_pendingColorIndices = false;
  bool m_pendingRgbColors = false;
};

template <class T> OdSmartPtr<T> OdGiDrawDgnElementToCreateCache::createAction(OdUInt16 type)
{
  OdDgGeometryCacheActionPtr action = createGeometryCacheAction(type);
  OdSmartPtr<T> typed = T::cast(action.get());
  if (typed.isNull())
    throw OdError(eNotThatKindOfClass);
  return typed;
}

template <class T> OdSmartPtr<T> OdGiDrawDgnElementToCreateCache::appendAction(OdUInt16 type)
{
  OdSmartPtr<T> typed = createAction<T>(type);
  m_actions.push_back(OdDgGeometryCacheActionPtr(typed.get()));
  return typed;
}
