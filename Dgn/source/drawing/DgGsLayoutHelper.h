// Drawing a DGN model on a graphics device: a device that wraps the real
// one, owns the views that show one model, keeps the graphics model that
// caches its elements up to date with the database, and before every update
// brings its views in line with the DGN view they show.
#pragma once

#include <thread>
#include <vector>

#include "database/DgDatabaseReactor.h"
#include "database/DgElementId.h"
#include "elements/DgElementReactor.h"
#include "OdGiGeometry.h"
#include "OdGsDevice.h"
#include "OdRxClass.h"

class OdDgDatabase;
class OdDgElement;
class OdDgModel;
class OdGiContextForDgDatabase;
class OdDgView;

// The device interface under which a model's layout helper is known.
class OdGsDeviceForDgModel : public OdGsDevice
{
  RX_DECLARE_MEMBERS(OdGsDeviceForDgModel);

public:
  // The model the helper shows.
  virtual OdDgElementId layoutId() const = 0;
  // The view at the active index; null when the device has none there.
  virtual OdGsViewPtr activeView() const = 0;
  // OdError(eInvalidInput) for a view the device does not hold.
  virtual void makeViewActive(OdGsView* view) = 0;
  virtual OdGsModel* gsModel() const = 0;
  virtual OdGsDevice* underlyingDevice() const = 0;
  // From the last view to the first, the first visible view holding the
  // point becomes active (true); false when none does.
  virtual bool activateViewByPoint(const OdGePoint2d& screenPoint) = 0;
  // Keeps the view following the DGN view element (each change of the
  // element is copied into the view).
  virtual void addLinkReactor(OdDgElement* viewElement, OdGsView* view) = 0;
};
typedef OdSmartPtr<OdGsDeviceForDgModel> OdGsDeviceForDgModelPtr;

// Ties a graphics view to a DGN view element: a change of the element is
// copied into the view, which keeps its render mode.
class OdDgGsLinkReactor : public OdDgElementReactor
{
public:
  // OdError(eInvalidInput) when either is null.
  static OdSmartPtr<OdDgGsLinkReactor> create(OdGsView* view, OdDgElement* element);
  void beingDeleted(const OdDgElement* element) override;
  void modified(const OdDgElement* element) override;
  OdDgElementId elementId() const { return m_elementId; }
  OdGsView* view() const { return m_view; }
  // Takes the reactor off its element (erased ones included).
  void detach();

protected:
  OdDgGsLinkReactor() = default;

private:
  OdGsView* m_view = nullptr;
  OdDgElementId m_elementId;
};
typedef OdSmartPtr<OdDgGsLinkReactor> OdDgGsLinkReactorPtr;

// The graphics models a database shares among its layout helpers: one per
// device kind, drawing-context switch value and thread. Kept by the
// database as its graphics-system node.
class OdGsLayoutHelperIntCache : public OdGsCache
{
public:
  // The first model the helpers share (null when none is left).
  OdGsModel* model() const override { return entries.empty() ? nullptr : entries.front().model.get(); }

  struct Entry
  {
    OdGsModelPtr model;
    OdUInt32 switchValue = 0;
    std::thread::id thread;
    int useCount = 0;
  };
  std::vector<Entry> entries;

  // A model for the device and switch value on this thread: shared when
  // one fits, else made by the device (null when it makes none).
  static OdGsModelPtr acquireModel(OdDgDatabase* database, OdGsDevice* device, OdUInt32 switchValue);
  // Lowers the model's use count; the entry goes at zero, and the node of
  // the database when no entry is left. OdError(eNullPtr) when the
  // database keeps no cache.
  static void releaseModel(OdDgDatabase* database, OdGsModel* model);
};

// The database-facing half of a helper.
class OdDgGsLayoutHelperInt
{
public:
  OdDgDatabase* database() const { return m_database; }

protected:
  // Told by the database; without a graphics model the device redraws all.
  void onElementAppended(const OdDgElement* element);
  void onElementModified(const OdDgElement* element);
  void onElementErased(const OdDgElement* element, bool erasing);
  void onDatabaseBeingDeleted();
  // Lets go of the device, the model id and the shared graphics model.
  void releaseDatabaseResources();

  OdDgDatabase* m_database = nullptr;
  OdGsDevicePtr m_device;
  OdUInt32 m_activeIndex = 0;
  OdGsModelPtr m_gsModel;
  OdDgElementId m_modelId;
};

class OdDgGsModelLayoutHelperImpl : public OdGsDeviceForDgModel, protected OdDgGsLayoutHelperInt
{
public:
  // OdError(eNotThatKindOfClass) when the device's drawing context is no
  // DGN context; OdError(eNullPtr) without a device.
  static OdGsDeviceForDgModelPtr create(OdGsDevice* device, const OdDgElementId& modelId);
  ~OdDgGsModelLayoutHelperImpl() override;

  OdDgElementId layoutId() const override { return m_modelId; }
  OdGsViewPtr activeView() const override;
  void makeViewActive(OdGsView* view) override;
  OdGsModel* gsModel() const override { return m_gsModel.get(); }
  OdGsDevice* underlyingDevice() const override { return m_device.get(); }
  bool activateViewByPoint(const OdGePoint2d& screenPoint) override;
  void addLinkReactor(OdDgElement* viewElement, OdGsView* view) override;
  OdUInt32 numLinkReactors() const { return static_cast<OdUInt32>(m_links.size()); }

  // Brings every view in line with the DGN view, then updates the device.
  void update(OdGsDCRect* updatedRect = nullptr) override;

  OdRxDictionaryPtr properties() override { return m_device->properties(); }
  void setUserGiContext(OdGiContext* context) override { m_device->setUserGiContext(context); }
  OdGiContext* userGiContext() const override { return m_device->userGiContext(); }
  void onSize(const OdGsDCRect& rect) override { m_device->onSize(rect); }
  void getSize(OdGsDCRect& rect) const override { m_device->getSize(rect); }
  void invalidate() override { m_device->invalidate(); }
  OdGsViewPtr createView(const OdGsClientViewInfo* info = nullptr, bool enable = false) override
  {
    return m_device->createView(info, enable);
  }
  void addView(OdGsView* view) override { m_device->addView(view); }
  bool eraseView(OdGsView* view) override { return m_device->eraseView(view); }
  void eraseAllViews() override { m_device->eraseAllViews(); }
  int numViews() const override { return m_device->numViews(); }
  OdGsView* viewAt(int i) override { return m_device->viewAt(i); }
  bool setBackgroundColor(ODCOLORREF c) override { return m_device->setBackgroundColor(c); }
  ODCOLORREF getBackgroundColor() override { return m_device->getBackgroundColor(); }
  void setLogicalPalette(const ODCOLORREF* p, int n) override { m_device->setLogicalPalette(p, n); }
  const ODCOLORREF* getLogicalPalette(int& n) const override { return m_device->getLogicalPalette(n); }
  OdGsModelPtr createModel() override { return m_device->createModel(); }
  bool isModelCompatible(OdGsModel* model) const override { return m_device->isModelCompatible(model); }

protected:
  OdDgGsModelLayoutHelperImpl();

private:
  void init(OdGsDevice* device, const OdDgElementId& modelId);
  void removeLinkReactors();

  // The database's reactor; it lives in the helper, which removes it
  // before it goes.
  class DatabaseReactor : public OdDgDatabaseReactor
  {
  public:
    explicit DatabaseReactor(OdDgGsModelLayoutHelperImpl* owner) : m_owner(owner) {}
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
    void elementAppended(const OdDgDatabase*, const OdDgElement* e) override { m_owner->onElementAppended(e); }
    void elementModified(const OdDgDatabase*, const OdDgElement* e) override { m_owner->onElementModified(e); }
    void elementErased(const OdDgDatabase*, const OdDgElement* e, bool erasing) override
    {
      m_owner->onElementErased(e, erasing);
    }
    // The links go while their elements are still there to leave.
    void goodbye(const OdDgDatabase*) override
    {
      m_owner->removeLinkReactors();
      m_owner->onDatabaseBeingDeleted();
    }

  private:
    OdDgGsModelLayoutHelperImpl* m_owner;
  };
  DatabaseReactor m_reactor;
  std::vector<OdDgGsLinkReactorPtr> m_links;

public:
  // The database reactor the helper registered (tests and hosts that
  // deliver notifications by hand).
  OdDgDatabaseReactor* databaseReactor() { return &m_reactor; }
};

// A clip outline in device pixels grown (clip volume) or shrunk (clip
// mask) to whole pixels: each point goes to the corner of its pixel
// farthest from, or nearest to, the centre of the outline's extents; ties
// go to the earlier corner of (up, up), (up, down), (down, down), (down,
// up). Values of magnitude 2^52 and above stay as they are.
void odDgSnapClipContour(std::vector<OdGePoint2d>& contour, bool grow);

// A view's clip in device pixels, as the layout helper hands it to its
// views: kind 0 no clip, 1 polygons (the clip volume's outline first, then
// the clip mask's when it has one; a count per contour), 2 a section clip.
struct OdDgViewClipContours
{
  int kind = 0;
  std::vector<int> counts;
  std::vector<OdGePoint2d> points;
  // Kind 2: the box of the section clip.
  OdGiClipBoundary section;
};

// What a section clip element (type 106, subtype 1) says of its box, read
// from its clip data X-attributes (0x006D/0 and 0x006D/1); a value neither
// gives stays at its default. Switches and distances in the order of the
// clip's interface: the start, end, upper and lower planes crop, the front
// and back planes cut in depth.
struct OdDgSectionClipValues
{
  bool clipStart = false, clipEnd = false, clipUpper = false, clipLower = false;
  bool clipFront = false, clipBack = false;
  double frontDepth = 0.0, backDepth = 0.0, upperOffset = 0.0, lowerOffset = 0.0;
  OdGeMatrix3d rotation;
  OdGePoint3d origin;
  // Signed: negative when the section line runs against the clip's X axis.
  double length = 0.0;
};
OdDgSectionClipValues odDgSectionClipValues(const OdDgElement& clip);
// The section clip's box as a three-dimensional clip of `model`'s views:
// false when none of its six switches is on. Its values are in the units
// of the model that owns it, and in UORs scaled to working units when the
// clip belongs to a view or to nothing. The crop planes left open reach
// twice the diagonal of the model's extents.
bool odDgSectionClipBoundary(const OdDgElement& clip, const OdDgModel* model, OdGiClipBoundary& boundary);
// The clip of the DGN view's clip elements (none while bit 20 of its second
// flags word is set; erased elements count as none) through the view's
// model, in the device space of `worldToDevice`. OdError(eNotThatKindOfClass)
// when the view's model id opens to no model.
OdDgViewClipContours odDgComputeViewClipContours(const OdDgView& dgView, const OdGeMatrix3d& worldToDevice);

// The model's drawing scale: its annotation scale times its line style
// scale with flag bit 13, its line style scale with flag bit 5, else 1;
// 1 for a value within 1e-10 of zero or no model.
double odDgModelScaleFactor(const OdDgElementId& modelId);

// Before a model is drawn in a view: empties the module-wide hidden-level
// list, then the view's own level mask (its first level mask child that
// belongs to no reference) hides its levels of the database's level table:
// each goes on the list and, with a graphics view, is frozen in it. Nothing
// more without such a mask or level table.
void odDgPrepareViewDrawing(const OdDgView& dgView, OdGsView* view);

// Sets up the graphics views of a DGN model seen through a DGN view on the
// device and answers the helper that owns them; the view's level mask
// freezes the levels it hides (odDgPrepareViewDrawing). OdError(eNotThatKindOfClass)
// when the ids are no model and no view; OdError(eNullPtr) without a
// device or context.
OdGsDeviceForDgModelPtr odDgSetupModelViews(const OdDgElementId& modelId, const OdDgElementId& viewId,
                                           OdGsDevice* device, OdGiContextForDgDatabase* context,
                                           bool drawReferences = true);

// The default light of a DGN view: its distant light (made when missing)
// follows the header's view light (switch, colour, 0.8 times its
// intensity) and shines along the view's direction.
void odDgSetupViewDistantLight(OdDgView* view);
// Turns a view's distant light that is on to shine along `direction`
// (zero length: down the Z axis); a light already shining that way keeps
// its frame. Nothing without a light or with the light off.
void odDgAimViewDistantLight(OdDgView* view, const OdGeVector3d& direction);

// The render mode of the graphics system for a DGN view's render mode.
OdGsView::RenderMode odDgGsRenderMode(OdUInt32 dgnRenderMode);
