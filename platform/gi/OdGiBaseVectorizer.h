// The base vectorizer: what a drawable draws through. It keeps the traits
// (resolving by-layer and by-block values through the drawing context), the
// model transforms of nested drawables and the clip boundaries, and feeds
// every primitive, transformed to output coordinates, into the destination
// conveyor geometry. Primitives pass as they are (circles stay circles)
// unless a clip region or a dashed line type applies; then they are broken
// down into polylines, dashed and clipped on the way.
#pragma once

#include <memory>
#include <vector>

#include "OdGiClipRegion.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiLinetype.h"
#include "OdGiPlotStyle.h"

class OdGiConveyorOutput;
class OdGiConveyorEntryPoint;
class OdGiDgLinetyper;

class OdGiBaseVectorizer : public OdGiViewportGeometry,
                           public OdGiWorldDraw,
                           public OdGiViewportDraw,
                           public OdGiViewport,
                           public OdGiDrawableTraits,
                           public OdGiConveyorContext,
                           public OdGiDeviation
{
public:
  // Nesting deeper than this is taken for a reference cycle the identity
  // check cannot see (copies of one block), and stopped with a warning.
  static constexpr int kMaxNesting = 256;

  OdGiBaseVectorizer();
  ~OdGiBaseVectorizer() override;

  // Set-up.
  void setDrawContext(OdGiContext* pContext) { m_pContext = pContext; }
  OdGiContext* giContext() const override { return m_pContext; }
  void setDestGeometry(OdGiConveyorGeometry* pDest) { m_pDest = pDest; }
  OdGiConveyorGeometry* destGeometry() const { return m_pDest; }
  // The destination as a conveyor output, so that a conveyor node can take
  // the vectorizer for its source (`node->input().addSourceNode(v.output())`);
  // a node that lets it go leaves an output that swallows everything.
  OdGiConveyorOutput& output();
  void setRegenType(OdGiRegenType type) { m_regenType = type; }
  // World to output coordinates (the view's transform). A perspective
  // transform (a bottom row other than 0 0 0 1) is applied in two steps:
  // its affine part to every primitive, which is then broken down into
  // polylines and polygons that are cut at the eye's plane and divided.
  void setWorldToDeviceTransform(const OdGeMatrix3d& xWorldToDevice);
  // The transform as given.
  OdGeMatrix3d worldToDeviceTransform() const;
  bool isPerspective() const override { return m_perspective; }
  // The bounds of the view's clip region; none while it is unbounded.
  bool getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override;
  // The field is the device rectangle (the eye coordinates are the
  // device's); the line-type scale is the drawing's common one in device
  // units.
  bool getViewFieldSize(double& width, double& height) const override;
  double linetypeScaleMultiplier() const override;
  // Clip region of the view in output coordinates (unbounded by default).
  void setViewClipRegion(const OdGiClipRegion& region);
  // Deviation of curves in output units.
  void setDeviation(double deviation);
  void setViewportId(OdUInt32 id) { m_viewportId = id; }
  // Line types are drawn (else every line is continuous).
  void setLinetypesEnabled(bool enabled) { m_linetypesOn = enabled; }

  // Draws a drawable: traits from setAttributes, worldDraw, then
  // viewportDraw when worldDraw leaves it to the viewport. Cycles and
  // over-deep nesting end with a warning. A view overrides it to decide per
  // drawable and calls this base form to draw.
  void draw(const OdGiDrawable* pDrawable) override;

  // Called before the next primitive when the traits have changed, and by
  // conveyor stages that changed them (OdGiConveyorContext).
  void onTraitsModified() override;
  // Whether primitives on the layer are drawn: not when the drawing
  // context has it off or frozen. A view adds the layers frozen in it.
  virtual bool isLayerDrawn(OdDbStub* layerId) const;
  // The standard decision whether a drawable is drawn at all, from the
  // flags its setAttributes answered and the traits it set: not when it
  // marks itself invisible, nor when its own layer is off or frozen.
  bool isDrawableVisible(OdUInt32 attributeFlags) const;
  // Receives every warning (also passed to the drawing context).
  virtual void onWarning(const OdString& message);
  const std::vector<OdString>& warnings() const { return m_warnings; }
  // Switches of the current drawing pass that a view may set and clear
  // (their meaning belongs to the view).
  OdUInt32& drawContextFlags() { return m_drawContextFlags; }
  // The vectorizer's mode flag word: bits that a vectorizer built on this
  // one sets at construction to say how it is used (0x2, 0x4 and 0x8 for
  // one that collects geometry instead of drawing it). What they change
  // belongs to the views that read them; this base reads none.
  OdUInt32& vectorizerFlags() { return m_vectorizerFlags; }
  OdUInt32 vectorizerFlags() const { return m_vectorizerFlags; }
  // Overrides of one drawable for its next drawing (made when missing); they
  // last until cleared, and apply to that drawable only, not to what it
  // contains.
  OdGiDrawOverrides& drawOverridesFor(const OdGiDrawable* pDrawable);
  void clearDrawOverrides(const OdGiDrawable* pDrawable);
  const OdGiDrawOverrides* drawOverridesOf(const OdGiDrawable* pDrawable) const;
  const OdGiDrawOverrides* drawOverrides() const override { return drawOverridesOf(currentDrawable()); }

  // OdGiCommonDraw, OdGiWorldDraw, OdGiViewportDraw
  OdGiGeometry& rawGeometry() const override;
  OdGiRegenType regenType() const override { return m_regenType; }
  OdGiSubEntityTraits& subEntityTraits() const override;
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
  OdGiContext* context() const override { return m_pContext; }
  OdGiViewportGeometry& geometry() const override;
  OdGiViewport& viewport() const override;

  // OdGiViewport
  OdGeMatrix3d getModelToEyeTransform() const override { return m_modelToDevice; }
  OdGeMatrix3d getEyeToModelTransform() const override { return m_modelToDevice.inverse(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return m_worldToDevice; }
  OdGeMatrix3d getEyeToWorldTransform() const override { return m_worldToDevice.inverse(); }
  OdGePoint3d getCameraLocation() const override { return m_cameraLocation; }
  OdGePoint3d getCameraTarget() const override { return m_cameraTarget; }
  OdGeVector3d getCameraUpVector() const override { return m_cameraUp; }
  OdUInt32 viewportId() const override { return m_viewportId; }
  void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelArea) const override;
  void setCamera(const OdGePoint3d& location, const OdGePoint3d& target, const OdGeVector3d& up)
  {
    m_cameraLocation = location;
    m_cameraTarget = target;
    m_cameraUp = up;
  }

  // OdGiSubEntityTraits
  void setColor(OdUInt16 color) override;
  void setTrueColor(const OdCmEntityColor& color) override;
  void setLayer(OdDbStub* layerId) override;
  void setLineType(OdDbStub* lineTypeId) override;
  void setSelectionMarker(OdGiSelectionMarker marker) override;
  void setFillType(OdGiFillType fillType) override;
  void setLineWeight(int lineWeight) override;
  void setLineTypeScale(double lineTypeScale = 1.0) override;
  void setThickness(double thickness) override;
  void setPlotStyleName(OdDbStub* plotStyleNameId) override;
  void setTransparency(const OdGiTransparency& transparency) override;
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setMaterial(OdDbStub* materialId) override;
  OdUInt16 color() const override { return m_traits.color(); }
  OdCmEntityColor trueColor() const override { return m_traits.trueColor; }
  OdDbStub* layer() const override { return m_traits.layer; }
  OdDbStub* lineType() const override { return m_traits.lineType; }
  OdGiFillType fillType() const override { return m_traits.fillType; }
  int lineWeight() const override { return m_traits.lineWeight; }
  double lineTypeScale() const override { return m_traits.lineTypeScale; }
  double thickness() const override { return m_traits.thickness; }
  OdDbStub* plotStyleName() const override { return m_traits.plotStyleName; }
  OdGiTransparency transparency() const override { return m_traits.transparency; }
  OdUInt32 drawFlags() const override { return m_traits.drawFlags; }
  OdDbStub* material() const override { return m_traits.material; }
  void setSecondaryTrueColor(const OdCmEntityColor& color) override;
  OdCmEntityColor secondaryTrueColor() const override { return m_traits.secondaryTrueColor; }
  void setLockFlags(OdUInt32 lockFlags) override;
  OdUInt32 lockFlags() const override { return m_traits.lockFlags; }
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers* pModifiers) override;
  const OdGiDgLinetypeModifiers* lineStyleModifiers() const override { return m_traits.lineStyleModifiers; }
  void setMapper(const OdGiMapper* pMapper) override;
  const OdGiMapper* mapper() const override { return m_traits.mapper; }
  void setSelectionGeom(bool selectionGeom) override;
  bool selectionGeom() const override { return m_traits.selectionGeom; }
  void setAuxData(OdGiAuxiliaryData* pAuxData) override { m_auxData = pAuxData; }
  OdGiAuxiliaryData* auxData() const override { return m_auxData.get(); }
  const OdGiConveyorContext* conveyorContext() const override { return this; }

  // OdGiConveyorContext
  const OdGiSubEntityTraitsData& effectiveTraits() const override;
  const OdGiDrawable* currentDrawable() const override
  {
    return m_drawables.empty() ? nullptr : m_drawables.back();
  }
  OdGiRegenType conveyorRegenType() const override { return m_regenType; }
  OdUInt32 conveyorDrawFlags() const override { return m_drawContextFlags; }
  OdGeMatrix3d conveyorModelToWorld() const override { return getModelToWorldTransform(); }
  const OdGiViewport* conveyorViewport() const override { return this; }
  int nestingDepth() const { return int(m_drawables.size()); }
  // The plot style pen's fill, end and join style codes for what is drawn
  // now (OdGiPlotStylePen's codes; the object's own without a pen), for
  // devices that can stroke and fill by them.
  int penFillStyle() const;
  int penEndStyle() const;
  int penJoinStyle() const;

  // OdGiGeometry
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void circularArc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                   OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
              const OdGeVector3d* pExtrusion = nullptr) override;
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  // The normal goes to the conveyor in device coordinates, with the area.
  // The form without a normal draws through this one of the base directly,
  // so a vectorizer that refines one form refines both.
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex = 0, OdUInt32 numSegs = 0) override;
  void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                OdGiArcType arcType = kOdGiArcSimple) override;
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
            double width, double oblique, const OdString& msg) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle) override;
  void shape(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
             int shapeNumber, const OdGiTextStyle* pTextStyle) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
            const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
            const OdGiVertexData* pVertexData = nullptr) override;
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
             const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
             const OdGiVertexData* pVertexData = nullptr) override;
  void edge(const OdGiEdge2dArray& edges) override;
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* pImage,
             const OdGePoint2d* uvBoundary = nullptr, OdUInt32 numBoundPts = 0) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo) override;
  void popClipBoundary() override;
  void pushModelTransform(const OdGeMatrix3d& xMat) override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void popModelTransform() override;
  OdGeMatrix3d getModelToWorldTransform() const override;
  OdGeMatrix3d getWorldToModelTransform() const override;
  void setExtents(const OdGePoint3d* newExtents) override;
  void polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList) override;

protected:
  // Asked by draw once the drawable has set its traits; false leaves it
  // out, with all it holds. The base leaves out only what marks itself
  // invisible: what a drawable on an off layer holds on other layers is
  // still drawn, primitive by primitive.
  virtual bool needDraw(OdUInt32 attributeFlags) const;
  // As draw, with the traits and nesting set up the same way, but through
  // the world draw alone: what the drawable leaves to the viewport is not
  // drawn.
  void drawWorldOnly(const OdGiDrawable* pDrawable);
  // Model transform composed with the view's.
  const OdGeMatrix3d& modelToDevice() const { return m_modelToDevice; }
  // The clip region in force (view and pushed boundaries).
  const OdGiClipRegion& clipRegion() const { return m_clip; }
  void warn(const OdString& message);

private:
  void drawDrawable(const OdGiDrawable* pDrawable, bool viewportToo);
  class Stage;
  friend class Stage;
  class Output;
  class LineStyleOutput;
  friend class LineStyleOutput;

  void updateTraits();
  bool simplifying() const;
  const OdGiLinetype* activeLinetype() const;
  // The DGN line-style node, made on first need while its class is
  // registered (null otherwise, and when it could not be made).
  OdGiDgLinetyper* dgLinetyper() const;
  // The drawing context's common line-type scale (1 when it has none).
  double commonLinetypeScale() const;
  // Whether the line type in force is a DGN line style, drawn by the node.
  bool isDgLineStyleActive() const;
  // Where lines and curves of the current traits go when their line type is
  // a DGN line style (the node's input, with the style made current); null
  // when the plain route draws them.
  OdGiConveyorGeometry* dgLineStyleInput();
  void recompose();
  void emitPolyline(OdInt32 n, const OdGePoint3d* pts, bool applyLinetype);
  // pNormal, in device coordinates, goes with an area that stays one
  // polygon; null gives none.
  void emitArea(const std::vector<std::vector<OdGePoint3d>>& contours, const OdGeVector3d* pNormal = nullptr);
  // Perspective: the divisor of a point of the affine output, and the
  // parts of a polyline (or the area of contours) in front of the eye,
  // divided.
  double perspectiveW(const OdGePoint3d& p) const;
  void projectRuns(OdInt32 n, const OdGePoint3d* pts, std::vector<std::vector<OdGePoint3d>>& runs) const;
  void projectArea(const std::vector<std::vector<OdGePoint3d>>& contours,
                   std::vector<std::vector<OdGePoint3d>>& out) const;
  bool lineThrough(const OdGePoint3d& a, const OdGePoint3d& b, bool infiniteBack);
  // Where a text or shape goes under a clip region: whole to the device
  // when its glyphs lie inside, nowhere when they lie outside, else as
  // outlines cut to the region.
  enum class ClipFate
  {
    kWhole,
    kOutlines,
    kHidden
  };
  ClipFate textClipFate(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                        OdInt32 length, bool raw, const OdGiTextStyle* pStyle, int shapeNumber) const;

  OdGiContext* m_pContext = nullptr;
  OdGiConveyorGeometry* m_pDest = nullptr;
  OdGiRegenType m_regenType = kOdGiStandardDisplay;
  std::unique_ptr<Stage> m_pStage;
  std::unique_ptr<Output> m_pOutput;
  // The DGN line-style node, its feed and where its output goes.
  mutable OdSmartPtr<OdGiDgLinetyper> m_pDgLinetyper;
  mutable bool m_dgLinetyperTried = false;
  std::unique_ptr<LineStyleOutput> m_pLineStyleOutput;
  std::unique_ptr<OdGiConveyorEntryPoint> m_pLineStyleEntry;

  OdGeMatrix3d m_worldToDevice;   // affine (the perspective part apart)
  OdGeMatrix3d m_modelToDevice;
  bool m_perspective = false;
  double m_perspectiveRow[4] = {0, 0, 0, 1};  // w of an affine output point
  std::vector<OdGeMatrix3d> m_modelToWorld;  // one per pushed transform, composed

  OdGiClipRegion m_viewClip;
  std::vector<OdGiClipRegion> m_clipStack;   // composed with the view's
  // Which of them came from loops: an area those cut comes out as a shell
  // of the faces left, even when one outline is all that is left.
  std::vector<bool> m_clipFromLoops;
  OdGiClipRegion m_clip;

  OdGiSubEntityTraitsData m_traits;
  mutable OdGiSubEntityTraitsData m_effective;
  // The traits before a plot style's pen: what nested drawables inherit by
  // block (the pen applies to each of them once, not again and again).
  mutable OdGiSubEntityTraitsData m_effectiveUnpenned;
  // The pen's own line type while one is in force.
  mutable OdGiLinetype m_penLinetype;
  mutable bool m_penLinetypeOn = false;
  mutable int m_penFillStyle = OdGiPlotStylePen::kUseObjectFillStyle;
  mutable int m_penEndStyle = OdGiPlotStylePen::kUseObjectEndStyle;
  mutable int m_penJoinStyle = OdGiPlotStylePen::kUseObjectJoinStyle;
  mutable bool m_effectiveValid = false;
  bool m_traitsChanged = true;
  std::vector<OdGiSubEntityTraitsData> m_blockTraits;  // traits of each enclosing drawable
  std::vector<const OdGiDrawable*> m_drawables;
  // The auxiliary data each of them was drawn under.
  std::vector<const OdGiAuxiliaryData*> m_drawnAux;
  // The line-style modifiers each drawable set, copied: a drawable may hand
  // a record that lives only while it sets its attributes.
  std::vector<std::unique_ptr<OdGiDgLinetypeModifiers>> m_drawnModifiers;

  double m_deviation = 0.5;
  bool m_linetypesOn = true;
  OdUInt32 m_viewportId = 0;
  OdGePoint3d m_cameraLocation = OdGePoint3d(0, 0, 1);
  OdGePoint3d m_cameraTarget;
  OdGeVector3d m_cameraUp = OdGeVector3d::kYAxis;
  std::vector<OdString> m_warnings;
  OdUInt32 m_drawContextFlags = 0;
  OdUInt32 m_vectorizerFlags = 0;
  // Few at a time (the drawables being walked): a list beats a map.
  std::vector<std::pair<const OdGiDrawable*, OdGiDrawOverrides>> m_overrides;
  OdGiAuxiliaryDataPtr m_auxData;
};

// Extents of drawables: a vectorizer whose output only grows a box.
// Curves count with their exact extents where they are known (circles),
// else with their tessellation.
class OdGiExtCalc : public OdGiBaseVectorizer
{
public:
  OdGiExtCalc();
  ~OdGiExtCalc() override;
  void resetExtents();
  // False while nothing has been drawn.
  bool getExtents(OdGeExtents3d& extents) const;

private:
  class Accumulator;
  std::unique_ptr<Accumulator> m_pAccum;
};
typedef OdGiExtCalc OdGiFastExtCalc;
