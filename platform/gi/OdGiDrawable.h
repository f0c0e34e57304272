// Drawables and what they draw through: the traits of the primitives that
// follow, the world and viewport drawing contexts, and the drawing context
// that knows the drawing (layers, line types) without the drawing interface
// knowing the database.
#pragma once

#include "OdCmEntityColor.h"
#include "OdGeExtents3d.h"
#include "OdGiGeometry.h"
#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdGiLinetype;
class OdGiTextStyle;
struct OdGiPlotStylePen;
struct OdGiSubEntityTraitsData;
class OdGiDgLinetypeModifiers;
class OdGiDrawable;
class OdGsCache;

// Line weight in hundredths of a millimetre; the negative values say where
// the weight comes from.
enum OdGiLineWeight
{
  kOdGiLnWtByLayer = -1,
  kOdGiLnWtByBlock = -2,
  kOdGiLnWtByLwDefault = -3
};

// Transparency: alpha 255 opaque to 0 clear, with where it comes from.
class OdGiTransparency
{
public:
  enum Method
  {
    kByLayer = 0,
    kByBlock = 1,
    kByAlpha = 2
  };
  OdGiTransparency() = default;
  static OdGiTransparency alpha(OdUInt8 alphaValue)
  {
    OdGiTransparency t;
    t.m_method = kByAlpha;
    t.m_alpha = alphaValue;
    return t;
  }
  Method method() const { return m_method; }
  // 255 is fully opaque.
  OdUInt8 alpha() const { return m_alpha; }
  bool operator==(const OdGiTransparency& o) const { return m_method == o.m_method && m_alpha == o.m_alpha; }

private:
  Method m_method = kByAlpha;
  OdUInt8 m_alpha = 255;
};

// Data a drawing passes along with the traits for its own vectorizers
// (the DGN library keeps its drawing state in one).
class OdGiAuxiliaryData : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiAuxiliaryData)

protected:
  OdGiAuxiliaryData() = default;
};
typedef OdSmartPtr<OdGiAuxiliaryData> OdGiAuxiliaryDataPtr;

// Which layer stands in for another while a referenced drawing is drawn;
// drawings that need it derive their own.
class OdGiLayerOverrides : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiLayerOverrides)

protected:
  OdGiLayerOverrides() = default;
};
typedef OdSmartPtr<OdGiLayerOverrides> OdGiLayerOverridesPtr;

// How a material is laid onto a surface: its projection, tiling in each
// direction and automatic transform (each 1 by default: planar, tiled, no
// automatic transform), and its own transform.
class OdGiMapper
{
public:
  OdInt32 projection() const { return m_projection; }
  void setProjection(OdInt32 projection) { m_projection = projection; }
  OdInt32 uTiling() const { return m_uTiling; }
  void setUTiling(OdInt32 tiling) { m_uTiling = tiling; }
  OdInt32 vTiling() const { return m_vTiling; }
  void setVTiling(OdInt32 tiling) { m_vTiling = tiling; }
  OdInt32 autoTransform() const { return m_autoTransform; }
  void setAutoTransform(OdInt32 autoTransform) { m_autoTransform = autoTransform; }
  const OdGeMatrix3d& transform() const { return m_transform; }
  void setTransform(const OdGeMatrix3d& transform) { m_transform = transform; }

private:
  OdInt32 m_projection = 1;
  OdInt32 m_uTiling = 1;
  OdInt32 m_vTiling = 1;
  OdInt32 m_autoTransform = 1;
  OdGeMatrix3d m_transform;
};

class OdGiSubEntityTraits
{
public:
  enum DrawFlags
  {
    kNoDrawFlags = 0,
    kDrawBackfaces = 0x1,
    kDrawHatchGroup = 0x2,
    kDrawFrontfacesOnly = 0x4,
    kDrawSolidFill = 0x10,
    kDrawContourFill = 0x8000,
    kDrawPolygonFill = 0x400000
  };

  virtual ~OdGiSubEntityTraits() = default;

  // A colour number (0 by block, 256 by layer, 1 to 255).
  virtual void setColor(OdUInt16 color) = 0;
  virtual void setTrueColor(const OdCmEntityColor& color) = 0;
  virtual void setLayer(OdDbStub* layerId) = 0;
  virtual void setLineType(OdDbStub* lineTypeId) = 0;
  virtual void setSelectionMarker(OdGiSelectionMarker marker) = 0;
  virtual void setFillType(OdGiFillType fillType) = 0;
  virtual void setLineWeight(int lineWeight) = 0;
  virtual void setLineTypeScale(double lineTypeScale = 1.0) = 0;
  virtual void setThickness(double thickness) = 0;
  virtual void setPlotStyleName(OdDbStub* plotStyleNameId) = 0;
  virtual void setTransparency(const OdGiTransparency& transparency) = 0;
  virtual void setDrawFlags(OdUInt32 drawFlags) = 0;
  virtual void setMaterial(OdDbStub* materialId) = 0;

  virtual OdUInt16 color() const = 0;
  virtual OdCmEntityColor trueColor() const = 0;
  virtual OdDbStub* layer() const = 0;
  virtual OdDbStub* lineType() const = 0;
  virtual OdGiFillType fillType() const = 0;
  virtual int lineWeight() const = 0;
  virtual double lineTypeScale() const = 0;
  virtual double thickness() const = 0;
  virtual OdDbStub* plotStyleName() const = 0;
  virtual OdGiTransparency transparency() const = 0;
  virtual OdUInt32 drawFlags() const = 0;
  virtual OdDbStub* material() const = 0;
  // Auxiliary data of the drawing being drawn; kept by vectorizers, ignored
  // elsewhere.
  virtual void setAuxData(OdGiAuxiliaryData* pAuxData) { (void)pAuxData; }
  virtual OdGiAuxiliaryData* auxData() const { return nullptr; }

  // The colour a filled area is drawn with while kDrawContourFill is set;
  // its outline keeps the true colour.
  virtual void setSecondaryTrueColor(const OdCmEntityColor& color) { (void)color; }
  virtual OdCmEntityColor secondaryTrueColor() const { return OdCmEntityColor(OdCmEntityColor::kNone); }
  // The second flag word: what the drawing code must leave as it is (bit
  // 0x1 the colour). The traits only keep it; drawing code honours it.
  virtual void setLockFlags(OdUInt32 lockFlags) { (void)lockFlags; }
  virtual OdUInt32 lockFlags() const { return 0; }
  // The line style modifiers of what follows (null: none). Traits may keep
  // the pointer: the caller keeps the modifiers alive while it draws (the
  // vectorizer keeps a copy for each drawable instead).
  virtual void setLineStyleModifiers(const OdGiDgLinetypeModifiers* pModifiers) { (void)pModifiers; }
  virtual const OdGiDgLinetypeModifiers* lineStyleModifiers() const { return nullptr; }
  // The material mapping of what follows (null: the material's own); kept
  // as a pointer like the modifiers.
  virtual void setMapper(const OdGiMapper* pMapper) { (void)pMapper; }
  virtual const OdGiMapper* mapper() const { return nullptr; }
  // What follows is drawn for selection only (hit testing), not shown.
  // Kept by vectorizers, ignored elsewhere.
  virtual void setSelectionGeom(bool selectionGeom) { (void)selectionGeom; }
  virtual bool selectionGeom() const { return false; }
  // What of these traits is known by the run-time class pClass (a class
  // under OdGiDrawableTraits that a drawing library registers for traits
  // of its own), or null when they have none: drawing code asks for the
  // traits it can fill rather than guessing at the traits' type.
  virtual OdGiSubEntityTraits* queryTraits(const OdRxClass* pClass)
  {
    (void)pClass;
    return nullptr;
  }
  // The visual style of what follows (null: none of its own, the view's).
  // Kept by traits that keep it, ignored elsewhere.
  virtual void setVisualStyleId(OdDbStub* styleId) { (void)styleId; }
  virtual OdDbStub* visualStyleId() const { return nullptr; }
  // The colours that colour indexes of what follows stand for, until the
  // matching pop (the drawing that pushes one pops it). Kept by the traits
  // that resolve indexes; ignored elsewhere.
  virtual void pushPalette(const class OdGiPalette* pPalette) { (void)pPalette; }
  virtual void popPalette() {}
};

// 256 colours by index, each packed with red in the low byte.
class OdGiPalette
{
public:
  void setColor(OdUInt32 index, OdUInt32 rgb)
  {
    if (index < 256)
      m_colors[index] = rgb;
  }
  OdUInt32 color(OdUInt32 index) const { return index < 256 ? m_colors[index] : 0; }

private:
  OdUInt32 m_colors[256] = {};
};

// The traits as plain values; what the vectorizer keeps and devices read.
struct OdGiSubEntityTraitsData
{
  OdCmEntityColor trueColor = OdCmEntityColor(OdCmEntityColor::kByLayer);
  OdDbStub* layer = nullptr;
  OdDbStub* lineType = nullptr;
  OdDbStub* plotStyleName = nullptr;
  OdDbStub* material = nullptr;
  OdGiSelectionMarker marker = -1;
  OdGiFillType fillType = kOdGiFillNever;
  int lineWeight = kOdGiLnWtByLayer;
  double lineTypeScale = 1.0;
  double thickness = 0.0;
  OdGiTransparency transparency;
  OdUInt32 drawFlags = 0;
  OdCmEntityColor secondaryTrueColor = OdCmEntityColor(OdCmEntityColor::kNone);
  OdUInt32 lockFlags = 0;
  const OdGiDgLinetypeModifiers* lineStyleModifiers = nullptr;
  const OdGiMapper* mapper = nullptr;
  bool selectionGeom = false;

  OdUInt16 color() const { return OdUInt16(trueColor.colorIndex()); }
  bool operator==(const OdGiSubEntityTraitsData& o) const;
  bool operator!=(const OdGiSubEntityTraitsData& o) const { return !(*this == o); }
};

// What setAttributes fills: the traits the drawable starts from.
class OdGiConveyorContext;

class OdGiDrawableTraits : public OdGiSubEntityTraits
{
public:
  // The run-time class the traits classes of drawing libraries are
  // registered under.
  static OdRxClass* desc();
  // The conveyor these traits feed, when they are a vectorizer's; none
  // otherwise. Asked for every drawable that sets its attributes, where a
  // cross cast to find it cost more than the setting.
  virtual const OdGiConveyorContext* conveyorContext() const { return nullptr; }
};

// Traits that accept everything and keep it, for contexts with nothing to
// tell a device; over either kind of traits, so that drawing code can hand
// a drawable's setAttributes traits that only listen.
template <class Base>
class OdGiDummyTraitsOf : public Base
{
public:
  void setColor(OdUInt16 color) override
  {
    if (color <= 257)
      m_data.trueColor.setColorIndex(OdInt16(color));
  }
  void setTrueColor(const OdCmEntityColor& color) override { m_data.trueColor = color; }
  void setLayer(OdDbStub* layerId) override { m_data.layer = layerId; }
  void setLineType(OdDbStub* lineTypeId) override { m_data.lineType = lineTypeId; }
  void setSelectionMarker(OdGiSelectionMarker marker) override { m_data.marker = marker; }
  void setFillType(OdGiFillType fillType) override { m_data.fillType = fillType; }
  void setLineWeight(int lineWeight) override { m_data.lineWeight = lineWeight; }
  void setLineTypeScale(double scale = 1.0) override { m_data.lineTypeScale = scale; }
  void setThickness(double thickness) override { m_data.thickness = thickness; }
  void setPlotStyleName(OdDbStub* id) override { m_data.plotStyleName = id; }
  void setTransparency(const OdGiTransparency& t) override { m_data.transparency = t; }
  void setDrawFlags(OdUInt32 flags) override { m_data.drawFlags = flags; }
  void setMaterial(OdDbStub* id) override { m_data.material = id; }

  OdUInt16 color() const override { return m_data.color(); }
  OdCmEntityColor trueColor() const override { return m_data.trueColor; }
  OdDbStub* layer() const override { return m_data.layer; }
  OdDbStub* lineType() const override { return m_data.lineType; }
  OdGiFillType fillType() const override { return m_data.fillType; }
  int lineWeight() const override { return m_data.lineWeight; }
  double lineTypeScale() const override { return m_data.lineTypeScale; }
  double thickness() const override { return m_data.thickness; }
  OdDbStub* plotStyleName() const override { return m_data.plotStyleName; }
  OdGiTransparency transparency() const override { return m_data.transparency; }
  OdUInt32 drawFlags() const override { return m_data.drawFlags; }
  OdDbStub* material() const override { return m_data.material; }

  void setSecondaryTrueColor(const OdCmEntityColor& color) override { m_data.secondaryTrueColor = color; }
  OdCmEntityColor secondaryTrueColor() const override { return m_data.secondaryTrueColor; }
  void setLockFlags(OdUInt32 flags) override { m_data.lockFlags = flags; }
  OdUInt32 lockFlags() const override { return m_data.lockFlags; }
  void setLineStyleModifiers(const OdGiDgLinetypeModifiers* p) override { m_data.lineStyleModifiers = p; }
  const OdGiDgLinetypeModifiers* lineStyleModifiers() const override { return m_data.lineStyleModifiers; }
  void setMapper(const OdGiMapper* p) override { m_data.mapper = p; }
  const OdGiMapper* mapper() const override { return m_data.mapper; }
  void setSelectionGeom(bool on) override { m_data.selectionGeom = on; }
  bool selectionGeom() const override { return m_data.selectionGeom; }

  const OdGiSubEntityTraitsData& data() const { return m_data; }
  OdGiSubEntityTraitsData& data() { return m_data; }

protected:
  OdGiSubEntityTraitsData m_data;
};

class OdGiDummySubEntityTraits : public OdGiDummyTraitsOf<OdGiSubEntityTraits>
{
};

class OdGiDummyDrawableTraits : public OdGiDummyTraitsOf<OdGiDrawableTraits>
{
};


// Traits of a layer as the drawing context resolves them.
struct OdGiLayerTraits
{
  OdCmEntityColor color = OdCmEntityColor(OdUInt8(255), OdUInt8(255), OdUInt8(255));
  OdDbStub* lineType = nullptr;
  int lineWeight = kOdGiLnWtByLwDefault;
  OdDbStub* plotStyleName = nullptr;
  OdGiTransparency transparency;
  bool isOff = false;
  bool isFrozen = false;
  bool isPlottable = true;
};

// The drawing context: the link between the drawing interface and the
// drawing. The database implements it; the defaults describe a drawing
// without layers or line types.
class OdPsPlotStyleData;

class OdGiContext
{
public:
  virtual ~OdGiContext() = default;
  // The database behind the context, or null.
  virtual void* database() const { return nullptr; }
  virtual OdGiLayerTraits layerTraits(OdDbStub* layerId) const;
  // The line type of an id, null for continuous (and unknown ids).
  virtual const OdGiLinetype* lineType(OdDbStub* lineTypeId) const;
  // The drawable an id of the context's database stands for (a linetype,
  // a block), opened for read; null when it opens to none.
  virtual OdSmartPtr<OdGiDrawable> drawableOf(OdDbStub* id) const;
  // The line weight drawn for kOdGiLnWtByLwDefault.
  virtual int defaultLineWeight() const { return 25; }
  // What every line type of the drawing is scaled by, besides the scale
  // of the primitive's own traits.
  virtual double commonLinetypeScale() const { return 1.0; }
  // Whether line weights are drawn at all.
  virtual bool isLineWeightDisplayOn() const { return true; }
  // Whether the drawing is made for a plot: drawables then take print
  // styles into account. Screens and exports are not plots.
  virtual bool isPlotGeneration() const { return false; }
  // Finds a support file (fonts) by name; empty when not found.
  virtual OdString findFile(const OdString& fileName) const;
  // Told whenever something was substituted or dropped while drawing (a
  // missing font, a self-referencing block); never silent.
  virtual void reportWarning(const OdString& message) const;
  // The pen of the plot style table in force for primitives of these
  // resolved traits (colour number, plot style name); false without a table
  // or a pen for them.
  // Whether a plot style table is in force (plotStylePen can answer true).
  virtual bool hasPlotStyleTable() const { return false; }
  virtual bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const
  {
    (void)traits;
    (void)pen;
    return false;
  }
  // How the context's plot style table chooses pens: 0 none, 2 by plot
  // style (named), 3 by pen number.
  virtual int plotStyleType() const { return 0; }
  // The plot style record of a pen number, or of a plot style id; the
  // default record without a table.
  virtual void plotStyle(int penNumber, OdPsPlotStyleData& data) const;
  virtual void plotStyle(OdDbStub* plotStyleId, OdPsPlotStyleData& data) const;
  // Loads the plot style table of a file and makes it the context's;
  // whether a table is now held. A context without plot styles holds none.
  virtual bool loadPlotStyleTable(const OdString& fileName)
  {
    (void)fileName;
    return false;
  }
  // The table loaded last, null when none.
  virtual OdRxObjectPtr currentPlotStyleTable() const { return OdRxObjectPtr(); }
};

// The drawing context as a reference-counted object, the base of the
// drawing contexts of databases.
class OdGiDefaultContext : public OdRxObject, public OdGiContext
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiDefaultContext)

protected:
  OdGiDefaultContext() = default;
};
typedef OdSmartPtr<OdGiDefaultContext> OdGiDefaultContextPtr;

class OdGiWorldDraw : public OdGiCommonDraw
{
public:
  virtual OdGiWorldGeometry& geometry() const = 0;
};

// The viewport being drawn as a drawable sees it.
class OdGiViewport
{
public:
  virtual ~OdGiViewport() = default;
  virtual OdGeMatrix3d getModelToEyeTransform() const = 0;
  virtual OdGeMatrix3d getEyeToModelTransform() const = 0;
  virtual OdGeMatrix3d getWorldToEyeTransform() const = 0;
  virtual OdGeMatrix3d getEyeToWorldTransform() const = 0;
  virtual OdGePoint3d getCameraLocation() const = 0;
  virtual OdGePoint3d getCameraTarget() const = 0;
  virtual OdGeVector3d getCameraUpVector() const = 0;
  virtual OdGeVector3d viewDir() const { return getCameraLocation() - getCameraTarget(); }
  virtual OdUInt32 viewportId() const = 0;
  // Pixels per drawing unit along x and y at the point.
  virtual void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelArea) const = 0;
  virtual bool isPerspective() const { return false; }
  // The corners of the viewport in the coordinates the model-to-eye
  // transform leads to; false when the viewport has no bounds.
  virtual bool getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
  {
    (void)lowerLeft;
    (void)upperRight;
    return false;
  }
  // The width and height of what the viewport shows, in the coordinates the
  // model-to-eye transform leads to; false when the viewport has no bounds.
  virtual bool getViewFieldSize(double& width, double& height) const
  {
    (void)width;
    (void)height;
    return false;
  }
  // The viewport's own line-type scale: what patterns measured in the view
  // rather than along an element are scaled by, in the same coordinates.
  virtual double linetypeScaleMultiplier() const { return 1.0; }
};

class OdGiViewportDraw : public OdGiCommonDraw
{
public:
  virtual OdGiViewport& viewport() const = 0;
  virtual OdGiViewportGeometry& geometry() const = 0;
  virtual OdUInt32 sequenceNumber() const { return 0; }
};

// The drawing behind drawing traits, or null for traits that draw nothing.
// A vectorizer is a world and a viewport drawing at once, so the common
// base is reached through one of the two: a cast straight to it is
// ambiguous and would find nothing.
inline const OdGiCommonDraw* odgiCommonDrawOf(const OdGiSubEntityTraits* traits)
{
  if (const OdGiWorldDraw* world = dynamic_cast<const OdGiWorldDraw*>(traits))
    return world;
  if (const OdGiViewportDraw* viewport = dynamic_cast<const OdGiViewportDraw*>(traits))
    return viewport;
  return dynamic_cast<const OdGiCommonDraw*>(traits);
}

// Anything that can be drawn. Drawing never changes a drawable: every
// operation is const.
class OdGiDrawable : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiDrawable)

public:
  enum SetAttributesFlags
  {
    kDrawableNone = 0,
    kDrawableIsAnEntity = 1,
    kDrawableUsesNesting = 2,
    kDrawableIsCompoundObject = 4,
    kDrawableViewIndependentViewportDraw = 8,
    kDrawableIsInvisible = 16,
    kDrawableHasAttributes = 32,
    kDrawableRegenTypeDependantGeometry = 64,
    kDrawableIsDimension = 128,
    kDrawableRegenDraw = 256
  };
  enum DrawableType
  {
    kGeometry = 0,
    kDistantLight = 1,
    kPointLight = 2,
    kSpotLight = 3,
    kAmbientLight = 4,
    kSolidBackground = 5,
    kGradientBackground = 6,
    kImageBackground = 7,
    kGroundPlaneBackground = 8
  };

  // Sets the starting traits; answers SetAttributesFlags.
  virtual OdUInt32 setAttributes(OdGiDrawableTraits* pTraits) const = 0;
  // True: done; false: viewportDraw is called for each viewport.
  virtual bool worldDraw(OdGiWorldDraw* pWd) const = 0;
  virtual void viewportDraw(OdGiViewportDraw* pVd) const { (void)pVd; }
  virtual bool isPersistent() const { return false; }
  virtual OdDbStub* id() const { return nullptr; }
  virtual DrawableType drawableType() const { return kGeometry; }
  // What a graphics system keeps for the drawable between updates (null:
  // nothing); the drawable only holds it, and tells its model of changes.
  virtual OdGsCache* gsNode() const { return nullptr; }
  virtual void setGsNode(OdGsCache* pGsNode) { (void)pGsNode; }
  // Extents without drawing, when the drawable knows them (eInvalidExtents
  // otherwise). OdResult, as database entities answer.
  virtual OdResult getGeomExtents(OdGeExtents3d& extents) const
  {
    (void)extents;
    return eInvalidExtents;
  }

protected:
  OdGiDrawable() = default;
  // The low four bits of the custom flags the drawable's class was
  // registered with (SetAttributesFlags every drawable of the class
  // reports); 0 for a class without a descriptor.
  OdUInt32 classAttributeFlags() const;
};
typedef OdSmartPtr<OdGiDrawable> OdGiDrawablePtr;

// A drawable that keeps the node a graphics system gives it; the base of
// drawables made by drawing code rather than read from a drawing.
template <class T = OdGiDrawable>
class OdGiDrawableImpl : public T
{
public:
  OdGsCache* gsNode() const override { return m_pGsNode; }
  void setGsNode(OdGsCache* pGsNode) override { m_pGsNode = pGsNode; }

protected:
  OdGiDrawableImpl() = default;

private:
  OdGsCache* m_pGsNode = nullptr;
};
