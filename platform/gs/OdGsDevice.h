// The graphics system: a device owns views; a view holds the drawables it
// shows and a camera; updating the device vectorizes every view into the
// device's output through the base vectorizer of the drawing interface.
//
//   OdGsDevice, OdGsView               the interfaces callers use
//   OdGsBaseVectorizeDevice            a device made of vectorizing views
//   OdGsBaseVectorizeView(Def)         a view that is also the vectorizer
//                                      (override draw to decide per drawable)
#pragma once

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "OdGiBaseVectorizer.h"
#include "OdGeExtents3d.h"
#include "OdGiPathNode.h"
#include "OdRxDictionary.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

// Colours as 0x00BBGGRR (red in the low byte).
typedef OdUInt32 ODCOLORREF;
inline ODCOLORREF ODRGB(OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  return ODCOLORREF(r) | (ODCOLORREF(g) << 8) | (ODCOLORREF(b) << 16);
}
inline OdUInt8 ODGETRED(ODCOLORREF c) { return OdUInt8(c & 0xFF); }
inline OdUInt8 ODGETGREEN(ODCOLORREF c) { return OdUInt8((c >> 8) & 0xFF); }
inline OdUInt8 ODGETBLUE(ODCOLORREF c) { return OdUInt8((c >> 16) & 0xFF); }

struct OdGsDCPoint
{
  long x = 0;
  long y = 0;
  OdGsDCPoint() = default;
  OdGsDCPoint(long xx, long yy) : x(xx), y(yy) {}
};

// An output rectangle in device pixels: m_min is the lower-left corner and
// m_max the upper-right one, so a device whose rows run downwards has
// m_min.y greater than m_max.y.
struct OdGsDCRect
{
  OdGsDCPoint m_min;
  OdGsDCPoint m_max;
  OdGsDCRect() = default;
  OdGsDCRect(long xMin, long xMax, long yMin, long yMax) : m_min(xMin, yMin), m_max(xMax, yMax) {}
  OdGsDCRect(const OdGsDCPoint& lowerLeft, const OdGsDCPoint& upperRight) : m_min(lowerLeft), m_max(upperRight) {}
};

// What a view is created for.
struct OdGsClientViewInfo
{
  OdIntPtr viewportId = -1;
  OdUInt32 viewportFlags = 0;
  OdDbStub* viewportObjectId = nullptr;
};

class OdGsDevice;

class OdGsModel : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGsModel)

public:
  // Told that a drawable changed (nothing is cached here; views redraw all).
  virtual void onModified(OdGiDrawable* pModified, OdGiDrawable* pParent) = 0;
  // Told that a drawable was added below its parent, erased or brought
  // back; models that keep nothing per drawable need not listen.
  virtual void onAdded(OdGiDrawable* pAdded, OdGiDrawable* pParent)
  {
    (void)pAdded;
    (void)pParent;
  }
  virtual void onErased(OdGiDrawable* pErased, OdGiDrawable* pParent)
  {
    (void)pErased;
    (void)pParent;
  }
  virtual void onUnerased(OdGiDrawable* pUnerased, OdGiDrawable* pParent)
  {
    (void)pUnerased;
    (void)pParent;
  }
  // Told that what is kept for one node no longer matches what its
  // drawable shows, although the drawable itself did not change (a scale
  // it is drawn at did); models that keep nothing need not listen.
  virtual void invalidate(OdGsCache* pNode) { (void)pNode; }
  // Told that the views showing `pView` (a drawable that stands for a
  // whole view of its own) must be drawn afresh.
  virtual void refreshView(OdGiDrawable* pView) { (void)pView; }
  // Told to show the drawable that `path` ends with (its containers up the
  // parent chain) highlighted or not: `marker` a sub-entity of it (0 the
  // whole), `pView` the one view (null every view). Models that keep
  // nothing per drawable need not listen.
  virtual void highlight(const OdGiPathNode& path, bool bDoIt, OdIntPtr marker, const OdRxObject* pView)
  {
    (void)path;
    (void)bDoIt;
    (void)marker;
    (void)pView;
  }
  // How the model turns a persistent id into the drawable it stands for
  // (null: it cannot).
  typedef OdGiDrawablePtr (*OpenDrawableFn)(OdDbStub* id);
  virtual void setOpenDrawableFn(OpenDrawableFn fn) { m_openDrawable = fn; }
  OpenDrawableFn openDrawableFn() const { return m_openDrawable; }

private:
  OpenDrawableFn m_openDrawable = nullptr;
};
typedef OdSmartPtr<OdGsModel> OdGsModelPtr;

// What a graphics system keeps for one drawable between updates: the
// drawable holds it (OdGiDrawable::gsNode), and changes of the drawable are
// told to the node's model.
class OdGsCache : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGsCache)

public:
  virtual OdGsModel* model() const = 0;
  // The extents of what the node keeps for its drawable, written into
  // `extents` when it has them (as it keeps them: the caller checks
  // them); false when it keeps none and the caller computes them itself.
  virtual bool extents(OdGeExtents3d& extents) const
  {
    (void)extents;
    return false;
  }
};
typedef OdSmartPtr<OdGsCache> OdGsCachePtr;

// Told of what a view picks.
class OdGsSelectionReactor
{
public:
  // The answer of a notification that a reactor does not take.
  static constexpr OdUInt32 kNotImplemented = 0x80000000;

  virtual ~OdGsSelectionReactor() = default;
  // One picked drawable, described with the chain of its parents; the
  // answer is whether the view goes on below it.
  virtual bool selected(const OdGiDrawableDesc& drawableDesc) = 0;
  // One picked node of a drawing path as the viewport shows it.
  virtual OdUInt32 selected(const OdGiPathNode& pathNode, const OdGiViewport& viewInfo) = 0;
};

class OdGsView : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGsView)

public:
  enum Projection
  {
    kParallel = 0,
    kPerspective = 1
  };
  enum RenderMode
  {
    k2DOptimized = 0,
    kWireframe = 1,
    kHiddenLine = 2,
    kFlatShaded = 3,
    kGouraudShaded = 4,
    kFlatShadedWithWireframe = 5,
    kGouraudShadedWithWireframe = 6
  };
  // How a pick's device points bound what it takes.
  enum SelectionMode
  {
    kWindow = 0,   // wholly inside the box of two corners
    kCrossing = 1, // inside or across that box
    kFence = 2,    // across the polyline
    kWPoly = 3,    // wholly inside the polygon
    kCPoly = 4,    // inside or across the polygon
    kPoint = 16    // under the box of two corners around a point
  };

  virtual OdGsDevice* device() const = 0;
  // What the view was created for; a view that keeps nothing of it leaves
  // the record as the caller filled it.
  virtual void clientViewInfo(OdGsClientViewInfo& info) const { (void)info; }
  // The part of the device the view covers, in fractions of its size
  // (0,0 lower left, 1,1 upper right).
  virtual void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) = 0;
  virtual void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const = 0;
  // Clip polygons in device pixels; no contours clears the clip.
  virtual void setViewportClipRegion(int numContours, const int* numVertices, const OdGePoint2d* vertices) = 0;
  virtual void viewportClipRegion(std::vector<int>& counts, std::vector<OdGePoint2d>& vertices) const = 0;
  // Clip polygons in world coordinates (a window of the drawing, which
  // follows the camera); combined with the viewport clip. No contours
  // clears it.
  virtual void setWorldClipRegion(int numContours, const int* numVertices, const OdGePoint3d* vertices) = 0;
  virtual void worldClipRegion(std::vector<int>& counts, std::vector<OdGePoint3d>& vertices) const = 0;

  virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
  virtual OdGePoint3d position() const = 0;
  virtual OdGePoint3d target() const = 0;
  virtual OdGeVector3d upVector() const = 0;
  virtual double fieldWidth() const = 0;
  virtual double fieldHeight() const = 0;
  virtual bool isPerspective() const = 0;
  // Centres the box (world coordinates) and fits it into the view.
  virtual void zoomExtents(const OdGePoint3d& minPt, const OdGePoint3d& maxPt) = 0;
  virtual void zoom(double zoomFactor) = 0;

  // World to eye (camera at the target, looking down -Z).
  virtual OdGeMatrix3d viewingMatrix() const = 0;
  // World to device pixels; in perspective a projective transform (points
  // taken through it are divided).
  virtual OdGeMatrix3d worldToDeviceMatrix() const = 0;
  // Eye to device pixels.
  virtual OdGeMatrix3d screenMatrix() const = 0;

  virtual bool add(OdGiDrawable* pSceneGraph, OdGsModel* pModel) = 0;
  virtual bool erase(OdGiDrawable* pSceneGraph) = 0;
  virtual void eraseAll() = 0;
  virtual OdUInt32 numDrawables() const = 0;
  virtual OdGiDrawable* drawableAt(OdUInt32 index) const = 0;
  // Tells the reactor of each drawable the device points take. The views
  // of this library only draw: they keep no picture of what went where, so
  // unless a view knows better, a pick reports nothing.
  virtual void select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor,
                      SelectionMode mode = kCrossing)
  {
    (void)points;
    (void)numPoints;
    (void)reactor;
    (void)mode;
  }

  virtual void setLineweightToDcScale(double scale) = 0;
  virtual void invalidate() = 0;
  virtual void update() = 0;

  // How the view shades; views that only draw wires keep what they are
  // given and draw wires.
  virtual RenderMode mode() const { return k2DOptimized; }
  virtual void setMode(RenderMode mode) { (void)mode; }
  // Hands this view's camera to another view.
  virtual void viewParameters(OdGsView* pView) const
  {
    if (pView && pView != this)
      pView->setView(position(), target(), upVector(), fieldWidth(), fieldHeight(),
                     isPerspective() ? kPerspective : kParallel);
  }
  // Pixel widths by line weight index (none: line weights drawn by the
  // lineweight-to-device scale).
  virtual void setLineweightEnum(int numLineweights, const OdUInt8* lineweights)
  {
    (void)numLineweights;
    (void)lineweights;
  }
  // Multipliers of the line type scale the drawing asks for.
  virtual void setLinetypeScaleMultiplier(double scale) { (void)scale; }
  virtual void setAlternateLinetypeScaleMultiplier(double scale) { (void)scale; }
  // A clip volume in world space (null: none).
  virtual void setViewport3dClipping(const OdGiClipBoundary* pBoundary) { (void)pBoundary; }
  // Layers frozen in this view only; views without layer state ignore them.
  virtual void freezeLayer(OdDbStub* layerId) { (void)layerId; }
  virtual void clearFrozenLayers() {}
  // The part of the device the view covers, in device pixels, contains
  // the point; views that are off answer false.
  virtual bool isVisible() const { return true; }
  virtual bool pointInView(const OdGePoint2d& screenPoint) const
  {
    (void)screenPoint;
    return false;
  }
};
typedef OdSmartPtr<OdGsView> OdGsViewPtr;

class OdGsDevice : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGsDevice)

public:
  // Device settings by name (for the bitmap device "BitPerPixel" and, after
  // an update, "RasterImage").
  virtual OdRxDictionaryPtr properties() = 0;
  virtual void setUserGiContext(OdGiContext* pUserGiContext) = 0;
  virtual OdGiContext* userGiContext() const = 0;
  virtual void onSize(const OdGsDCRect& outputRect) = 0;
  virtual void getSize(OdGsDCRect& outputRect) const = 0;
  virtual void update(OdGsDCRect* pUpdatedRect = nullptr) = 0;
  virtual void invalidate() = 0;

  virtual OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                                 bool enableLayerVisibilityPerView = false) = 0;
  virtual void addView(OdGsView* pView) = 0;
  virtual bool eraseView(OdGsView* pView) = 0;
  virtual void eraseAllViews() = 0;
  virtual int numViews() const = 0;
  virtual OdGsView* viewAt(int viewIndex) = 0;

  virtual bool setBackgroundColor(ODCOLORREF backgroundColor) = 0;
  virtual ODCOLORREF getBackgroundColor() = 0;
  virtual void setLogicalPalette(const ODCOLORREF* logicalPalette, int numColors) = 0;
  virtual const ODCOLORREF* getLogicalPalette(int& numColors) const = 0;

  // A graphics model that caches drawables for this device's views; null
  // for devices that redraw everything on each update.
  virtual OdGsModelPtr createModel() { return OdGsModelPtr(); }
  // Whether the device's views can draw through a model made elsewhere.
  virtual bool isModelCompatible(OdGsModel* pModel) const { return pModel != nullptr; }
};
typedef OdSmartPtr<OdGsDevice> OdGsDevicePtr;

// The standard 256-colour palettes: for a dark background (0 black, 7
// white) and a light one (0 white, 7 black).
const ODCOLORREF* odcmDarkPalette();
const ODCOLORREF* odcmLightPalette();

// A vectorizer that is part of a graphics-system view.
class OdGsBaseVectorizer : public OdGiBaseVectorizer
{
public:
  // Before and after the drawables of a view are drawn.
  virtual void beginViewVectorization();
  virtual void endViewVectorization();
  // Sets the view's camera and clip into the vectorizer; runs between the
  // two above, before the first drawable.
  virtual void loadViewport();
  virtual bool regenAbort() const { return false; }
  // Drawables that paint themselves on the device (none here): the
  // rectangle given by origin, u and v is theirs.
  virtual void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                           const OdGiDrawable* pDrawable, bool dcAligned, bool allowClipping);
};

class OdGsBaseVectorizeDevice;

// A view that draws its drawables through itself.
class OdGsBaseVectorizeView : public OdGsView, public OdGsBaseVectorizer
{
public:
  OdGsBaseVectorizeView();
  ~OdGsBaseVectorizeView() override;

  // Binds the view to its device; called by the device's createView.
  virtual void init(OdGsBaseVectorizeDevice* pDevice, const OdGsClientViewInfo* pViewInfo,
                    bool enableLayerVisibilityPerView);
  const OdGsClientViewInfo& viewInfo() const { return m_viewInfo; }
  void clientViewInfo(OdGsClientViewInfo& info) const override { info = m_viewInfo; }

  OdGsDevice* device() const override;
  void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) override;
  void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override;
  void setViewportClipRegion(int numContours, const int* numVertices, const OdGePoint2d* vertices) override;
  void viewportClipRegion(std::vector<int>& counts, std::vector<OdGePoint2d>& vertices) const override;
  void setWorldClipRegion(int numContours, const int* numVertices, const OdGePoint3d* vertices) override;
  void worldClipRegion(std::vector<int>& counts, std::vector<OdGePoint3d>& vertices) const override;
  void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
               double fieldWidth, double fieldHeight, Projection projection = kParallel) override;
  OdGePoint3d position() const override { return m_position; }
  OdGePoint3d target() const override { return m_target; }
  OdGeVector3d upVector() const override { return m_up; }
  double fieldWidth() const override { return m_fieldWidth; }
  double fieldHeight() const override { return m_fieldHeight; }
  bool isPerspective() const override { return m_perspective; }
  void zoomExtents(const OdGePoint3d& minPt, const OdGePoint3d& maxPt) override;
  void zoom(double zoomFactor) override;
  OdGeMatrix3d viewingMatrix() const override;
  OdGeMatrix3d worldToDeviceMatrix() const override;
  OdGeMatrix3d screenMatrix() const override;
  // The eye is the view's camera (not the device), for drawables that ask.
  OdGeMatrix3d getWorldToEyeTransform() const override { return viewingMatrix(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return viewingMatrix().inverse(); }
  OdGeMatrix3d getModelToEyeTransform() const override { return viewingMatrix() * getModelToWorldTransform(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return getModelToEyeTransform().inverse(); }
  bool add(OdGiDrawable* pSceneGraph, OdGsModel* pModel) override;
  bool erase(OdGiDrawable* pSceneGraph) override;
  void eraseAll() override;
  OdUInt32 numDrawables() const override { return OdUInt32(m_drawables.size()); }
  OdGiDrawable* drawableAt(OdUInt32 index) const override;
  void setLineweightToDcScale(double scale) override { m_lineweightToDc = scale; }
  double lineweightToDcScale() const { return m_lineweightToDc; }
  RenderMode mode() const override { return m_renderMode; }
  void setMode(RenderMode mode) override { m_renderMode = mode; }
  void setLineweightEnum(int numLineweights, const OdUInt8* lineweights) override
  {
    m_lineweights.clear();
    if (numLineweights > 0 && lineweights)
      m_lineweights.assign(lineweights, lineweights + numLineweights);
  }
  const std::vector<OdUInt8>& lineweightEnum() const { return m_lineweights; }
  void setLinetypeScaleMultiplier(double scale) override { m_linetypeScale = scale; }
  double linetypeScaleMultiplier() const { return m_linetypeScale; }
  void setAlternateLinetypeScaleMultiplier(double scale) override { m_altLinetypeScale = scale; }
  double alternateLinetypeScaleMultiplier() const { return m_altLinetypeScale; }
  // Each layer once, in the order frozen. Nothing on a frozen layer is
  // drawn in this view.
  void freezeLayer(OdDbStub* layerId) override
  {
    if (layerId && m_frozenSet.insert(layerId).second)
      m_frozenLayers.push_back(layerId);
  }
  void clearFrozenLayers() override
  {
    m_frozenLayers.clear();
    m_frozenSet.clear();
  }
  const std::vector<OdDbStub*>& frozenLayers() const { return m_frozenLayers; }
  bool isLayerDrawn(OdDbStub* layerId) const override
  {
    return (m_frozenSet.empty() || !m_frozenSet.count(layerId)) && OdGsBaseVectorizer::isLayerDrawn(layerId);
  }
  void setViewport3dClipping(const OdGiClipBoundary* pBoundary) override
  {
    m_hasClip3d = pBoundary != nullptr;
    if (pBoundary)
      m_clip3d = *pBoundary;
  }
  // The clip volume set last; false without one.
  bool viewport3dClipping(OdGiClipBoundary& boundary) const
  {
    if (m_hasClip3d)
      boundary = m_clip3d;
    return m_hasClip3d;
  }
  bool pointInView(const OdGePoint2d& screenPoint) const override;
  void invalidate() override {}
  // beginViewVectorization, loadViewport, every drawable through draw,
  // endViewVectorization.
  void update() override;

  void loadViewport() override;
  // The view's box in device pixels.
  void screenRect(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;

protected:
  OdGsBaseVectorizeDevice* baseDevice() const { return m_pDevice; }

private:
  OdGsBaseVectorizeDevice* m_pDevice = nullptr;
  OdGsClientViewInfo m_viewInfo;
  OdGePoint2d m_lowerLeft = OdGePoint2d(0, 0);
  OdGePoint2d m_upperRight = OdGePoint2d(1, 1);
  std::vector<int> m_clipCounts;
  std::vector<OdGePoint2d> m_clipPoints;
  std::vector<int> m_worldClipCounts;
  std::vector<OdGePoint3d> m_worldClipPoints;
  OdGePoint3d m_position = OdGePoint3d(0, 0, 1);
  OdGePoint3d m_target;
  OdGeVector3d m_up = OdGeVector3d::kYAxis;
  double m_fieldWidth = 1.0;
  double m_fieldHeight = 1.0;
  bool m_perspective = false;
  double m_lineweightToDc = 0.0;
  RenderMode m_renderMode = k2DOptimized;
  std::vector<OdUInt8> m_lineweights;
  double m_linetypeScale = 1.0;
  double m_altLinetypeScale = 1.0;
  bool m_hasClip3d = false;
  std::vector<OdDbStub*> m_frozenLayers;
  std::unordered_set<OdDbStub*> m_frozenSet;
  OdGiClipBoundary m_clip3d;
  std::vector<OdGiDrawablePtr> m_drawables;
};

// The form a converter's own view derives from.
class OdGsBaseVectorizeViewDef : public OdGsBaseVectorizeView
{
};

class OdGsBaseVectorizeDevice : public OdGsDevice
{
public:
  OdGsBaseVectorizeDevice();
  ~OdGsBaseVectorizeDevice() override;

  OdRxDictionaryPtr properties() override { return m_properties; }
  void setUserGiContext(OdGiContext* pContext) override { m_pContext = pContext; }
  OdGiContext* userGiContext() const override { return m_pContext; }
  void onSize(const OdGsDCRect& outputRect) override { m_outputRect = outputRect; }
  void getSize(OdGsDCRect& outputRect) const override { outputRect = m_outputRect; }
  const OdGsDCRect& outputRect() const { return m_outputRect; }
  // Every view in order.
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;
  void invalidate() override {}

  // Devices override createView to make views of their own class; the base
  // makes plain views that draw into the device's destination geometry.
  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool enableLayerVisibilityPerView = false) override;
  void addView(OdGsView* pView) override;
  bool eraseView(OdGsView* pView) override;
  void eraseAllViews() override { m_views.clear(); }
  int numViews() const override { return int(m_views.size()); }
  OdGsView* viewAt(int viewIndex) override;

  bool setBackgroundColor(ODCOLORREF color) override;
  ODCOLORREF getBackgroundColor() override { return m_background; }
  void setLogicalPalette(const ODCOLORREF* logicalPalette, int numColors) override;
  const ODCOLORREF* getLogicalPalette(int& numColors) const override;
  // The RGB of a resolved colour (index through the palette).
  ODCOLORREF colorOf(const OdCmEntityColor& color) const;

  // Where views created by the base send their primitives.
  void setDestGeometry(OdGiConveyorGeometry* pDest) { m_pDestGeometry = pDest; }
  OdGiConveyorGeometry* destGeometry() const { return m_pDestGeometry; }

protected:
  OdRxDictionaryPtr m_properties;

private:
  OdGiContext* m_pContext = nullptr;
  OdGsDCRect m_outputRect;
  std::vector<OdGsViewPtr> m_views;
  ODCOLORREF m_background = 0;
  std::vector<ODCOLORREF> m_palette;
  OdGiConveyorGeometry* m_pDestGeometry = nullptr;
};
