// What generic host code (layout and plot set-up, export, the material and
// colour helpers) asks of a drawing database and of its layouts, answered
// in DGN terms: a layout is a model, a layer a level, a linetype a line
// style, the page settings are the database's plot settings.
//
// The interfaces are our own. The page and plot operations hand back the
// values they would give a device; the layout devices of the active model
// and of a view are set up on a device the host gives.
#pragma once

#include <vector>

#include "database/DgDatabase.h"
#include "tables/DgColorTable.h"
#include "storage/DgElementIterator.h"
#include "OdGsDevice.h"
#include "OdRxIterator.h"
#include "OdGeExtents3d.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"
#include "OdTimeStamp.h"

class OdGiContextForDgDatabase;
typedef OdSmartPtr<OdGiDefaultContext> OdGiDefaultContextPtr;

// A linetype as hosts take it: dashes are positive, gaps negative, dots 0.
struct OdDgBaseLinetype
{
  enum Flags : OdUInt32
  {
    kByLayer = 0x2,
    kByBlock = 0x4
  };
  double patternLength = 0.0;
  std::vector<double> dashes;
  OdUInt32 flags = 0;
};

// Where a page lands on the device, in whole pixels, and the values the
// camera and the viewport placement are computed from.
struct OdDgPlotClip
{
  long minX = 0, minY = 0, maxX = 0, maxY = 0;
  double paperWidth = 0.0, paperHeight = 0.0;                 // pixels
  double marginTop = 0.0, marginBottom = 0.0, marginLeft = 0.0, marginRight = 0.0;   // millimetres, rotated
  double offsetX = 0.0, offsetY = 0.0;                         // millimetres, rotated
  double scale = 1.0;
  OdInt32 plotType = 0;
};

class OdDbBaseDatabasePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseDatabasePE);

public:
  // What a host wants to hear when a database it shows goes away (a
  // reference file unloaded, the drawing closed).
  class DatabaseUnloadReactor
  {
  public:
    virtual ~DatabaseUnloadReactor() = default;
    virtual void goodbye(const OdDgDatabase* database) = 0;
  };

  virtual OdDgHostAppServices* appServices(OdRxObject* database) const = 0;
  virtual OdString getFilename(OdRxObject* database) const = 0;
  // Iterators over the level table's records and the models; erased ones
  // are passed over. object() opens the current one for read.
  virtual OdRxIteratorPtr createLevelIterator(OdRxObject* database) const = 0;
  virtual OdRxIteratorPtr createModelIterator(OdRxObject* database) const = 0;
  virtual OdDgElementPtr openLayoutByName(OdRxObject* database, const OdString& name) const = 0;
  virtual OdDgElementId getOwnerModelId(const OdDgElementId& id) const = 0;
  virtual OdTimeStamp getCreationTime(OdRxObject* database) const = 0;
  virtual OdTimeStamp getLastSaveTime(OdRxObject* database) const = 0;
  virtual OdInt32 getDrawingUnits(OdRxObject* database) const = 0;
  virtual OdRxObjectPtr getUnitsFormatter(OdRxObject* database) const = 0;
  virtual bool getLinetype(OdRxObject* database, OdUInt32 lineStyleEntryId, OdDgBaseLinetype& linetype) const = 0;
  // The same for a line style record's id: a null id, or one that does not
  // open, clears the linetype; an id of anything else than a line style is
  // refused.
  virtual bool getLinetype(OdRxObject* database, const OdDgElementId& lineStyleId,
                           OdDgBaseLinetype& linetype) const = 0;
  // The palette of the context's database on the device that draws it,
  // with the background behind it.
  virtual void setUpPalette(OdGsDevice* device, OdGiContext* context, const OdGsDCRect& outputRect,
                            ODCOLORREF background) const = 0;
  virtual OdDgElementId getObjectId(const OdRxObject* object) const = 0;
  virtual OdDgElementId getElementIdByHandle(OdRxObject* database, OdUInt64 handle) const = 0;
  virtual OdDgElementId getModelBlockId(OdRxObject* database) const = 0;
  virtual OdDgElementId getCurrentLayoutId(OdRxObject* database) const = 0;
  virtual void setMultithreadedAccess(OdRxObject* database, bool on) const = 0;
  virtual OdDgElementPtr openElement(const OdDgElementId& id) const = 0;
  virtual OdDgPalette setUpPalette(OdRxObject* database, OdUInt32 background) const = 0;
  virtual OdDgPlotClip applyPageSettings(OdRxObject* database, double dotsPerInch, bool sheetModel) const = 0;
  virtual double plotExtentsMarginFactor(OdUInt32 extentsFlags, double fieldWidth, double fieldHeight) const = 0;
  virtual OdString findPlotStyleTableFile(OdRxObject* database) const = 0;
  virtual OdUInt32 modelCount(OdRxObject* database) const = 0;
  virtual OdDgElementId nextVisibleViewOfActiveModel(OdRxObject* database, const OdDgElementId& viewId) const = 0;
  virtual OdDgElementId findFirstVisibleViewOfLayout(OdRxObject* database, const OdString& layoutName) const = 0;
  virtual void activateLayoutByName(OdRxObject* database, const OdString& layoutName) const = 0;
};

class OdDgDatabasePE : public OdDbBaseDatabasePE
{
public:
  void addRef() override {}
  void release() override {}

  OdDgHostAppServices* appServices(OdRxObject* database) const override;
  OdString getFilename(OdRxObject* database) const override;
  OdRxIteratorPtr createLevelIterator(OdRxObject* database) const override;
  OdRxIteratorPtr createModelIterator(OdRxObject* database) const override;
  // The model of that name; else, for a name longer than two characters,
  // the model named without its last two characters (a view suffix such
  // as "$2"); null when neither exists.
  OdDgElementPtr openLayoutByName(OdRxObject* database, const OdString& name) const override;
  // A model answers its own id; a reference attachment the first model
  // among its owners; anything else the null id.
  OdDgElementId getOwnerModelId(const OdDgElementId& id) const override;
  // Properties 12 and 13 of the summary information; a default time stamp
  // when they are missing.
  OdTimeStamp getCreationTime(OdRxObject* database) const override;
  OdTimeStamp getLastSaveTime(OdRxObject* database) const override;
  // The header's units code; 0 above 20.
  OdInt32 getDrawingUnits(OdRxObject* database) const override;
  // The database's units formatter.
  OdRxObjectPtr getUnitsFormatter(OdRxObject* database) const override;
  // The built-in patterns of line codes 1 to 7 (by-layer cleared); 0 and
  // any defined line style answer false with the linetype unchanged. A
  // null database clears the linetype.
  bool getLinetype(OdRxObject* database, OdUInt32 lineStyleEntryId, OdDgBaseLinetype& linetype) const override;
  bool getLinetype(OdRxObject* database, const OdDgElementId& lineStyleId, OdDgBaseLinetype& linetype) const override;
  // The palette below, given to `device` as its logical palette; the
  // device and the export context `context` (eNotThatKindOfClass for
  // another) take its entry 255 as their background. eNoDatabase when the
  // context draws no database, eNullPtr without a device.
  void setUpPalette(OdGsDevice* device, OdGiContext* context, const OdGsDCRect& outputRect,
                    ODCOLORREF background) const override;
  OdDgElementId getObjectId(const OdRxObject* object) const override;
  OdDgElementId getElementIdByHandle(OdRxObject* database, OdUInt64 handle) const override;
  // Both the active model.
  OdDgElementId getModelBlockId(OdRxObject* database) const override;
  OdDgElementId getCurrentLayoutId(OdRxObject* database) const override;
  // Multi-threading mode 2 on, 0 off.
  void setMultithreadedAccess(OdRxObject* database, bool on) const override;
  OdDgElementPtr openElement(const OdDgElementId& id) const override;
  // The palette in force, entry 255 the background (its low 24 bits when
  // the top byte is set); on a white background the other white entries
  // turn black. eNoDatabase without a database.
  OdDgPalette setUpPalette(OdRxObject* database, OdUInt32 background) const override;
  // The printable area of the page at a resolution: margins and offsets
  // turned with the plot rotation, the scale (standard or custom, 1 when
  // nearly 0), plot type 2 taken as 1 on a model that is no sheet.
  OdDgPlotClip applyPageSettings(OdRxObject* database, double dotsPerInch, bool sheetModel) const override;
  // How much a view zoomed to the plot extents is widened: 1.00001, or with
  // bit 0 of the flags (L + 0.5) / L for the larger field value L, at most
  // 1.001.
  double plotExtentsMarginFactor(OdUInt32 extentsFlags, double fieldWidth, double fieldHeight) const override;
  // Where the host finds the database's plot style table; empty when the
  // database names none or the host finds nothing.
  OdString findPlotStyleTableFile(OdRxObject* database) const override;
  // Loads the table findPlotStyleTableFile finds into a context that plots
  // with plot styles; nothing for another context (or none), or when no
  // file is found.
  virtual void loadPlotStyleTable(OdGiContextForDgDatabase* context, OdRxObject* database) const;
  // Models that are not erased.
  OdUInt32 modelCount(OdRxObject* database) const override;
  // In the view group of the active model: the first view that is on
  // (null input) or the first after `viewId`; null when the walk ends.
  OdDgElementId nextVisibleViewOfActiveModel(OdRxObject* database, const OdDgElementId& viewId) const override;
  // The first view that is on in the first view group showing the layout
  // (found by name, or without the last two characters); null when none.
  OdDgElementId findFirstVisibleViewOfLayout(OdRxObject* database, const OdString& layoutName) const override;
  // Makes the named model active (none when no model has the name) and
  // turns on a view of it in the view group that shows it: "Name$N", N
  // from 0 to 7, asks for its view N, and that model's open views with a
  // lower index are turned off. A group showing several models is taken
  // only for its view showing the model. The view changes are recorded for
  // undo.
  void activateLayoutByName(OdRxObject* database, const OdString& layoutName) const override;

  // The display styles, as the levels above.
  virtual OdRxIteratorPtr createDisplayStyleIterator(OdRxObject* database) const;
  // The layout device of the context's database's active model on
  // `device`: the active view group when it shows the model, else the
  // first group of the model, else one the view group table makes for it;
  // the first open view of that group is the context's view. References
  // are not drawn in views of their own. eNullObjectId when no group can be
  // had, eNullPtr without a device or a context, eNoDatabase without a
  // database.
  virtual OdGsDevicePtr setUpActiveModelViews(OdGsDevice* device, OdGiContextForDgDatabase* context) const;
  // The same for one view: its model (the active one for a view without a
  // model, or an id that does not open); eNotThatKindOfClass for an id of
  // another element.
  virtual OdGsDevicePtr setUpModelViewById(OdGsDevice* device, OdGiContextForDgDatabase* context,
                                           const OdDgElementId& viewId) const;

  // A drawing context for export made by the class registered as
  // "OdGiContextForDgDatabaseToExport" (eNotInitializedYet while none is),
  // drawing this database; eNotThatKindOfClass when what it makes is no DGN
  // drawing context.
  virtual OdGiDefaultContextPtr createDrawingContext(OdRxObject* database) const;
  // Appends the name and the world box (maximum corner, then minimum) of
  // every named view that is the layout itself, or of every named view when
  // the layout is the active model.
  virtual void collectNamedViews(OdRxObject* database, const OdDgElementId& layoutId, std::vector<OdString>& names,
                                 std::vector<OdGePoint3d>& extents) const;
  // The characters of a text with the style's code page and fonts.
  virtual OdRxObjectPtr createTextIterator(OdRxObject* database, const OdChar* text, int length, bool raw,
                                           const OdGiTextStyle* style) const;
  // Sizes the layout device to `outputRect` and zooms its active view to
  // the plot extents of the active model (the sheet boundary when a sheet
  // is plotted as a sheet, the model as seen through `viewId` for a 3D
  // model, else the model), widened by plotExtentsMarginFactor. The box is
  // handed out; an empty one leaves the view alone. eNotThatKindOfClass for
  // a device that is no model layout device.
  virtual void zoomToPlotExtents(const OdGsDCRect& outputRect, OdGsDevice* device, OdRxObject* database,
                                 OdGeExtents3d& plotExtents, OdUInt32 extentsFlags,
                                 const OdDgElementId& viewId) const;
  // Sets the page up on a device for plotting: `clipBox` receives the
  // printable area in pixels at `dotsPerInch`; the view of the device that
  // shows a DGN view (else the active model) gets the camera of the plot
  // type (the view scaled down by the plot scale, the model's extents seen
  // through the view with 5% to spare, or the sheet) and is placed on the
  // paper from the left and bottom margins and the plot offsets, centred in
  // the printable area when the page says so; the viewport's size is the
  // field times the print scale (millimetres of paper per drawing unit).
  // eNullPtr without a device; a device without views only gets the clip
  // box.
  virtual void applyPageSettings(OdGsDCRect& clipBox, OdGsDevice* device, OdRxObject* database,
                                 OdUInt32 extentsFlags, double dotsPerInch) const;
  // The text style record of that id as a Gi text style; false when the
  // table has no such record.
  virtual bool getTextStyle(OdRxObject* database, const OdDgElementId& textStyleId, OdGiTextStyle& style) const;
  // An element open for read becomes open for write (true); anything that
  // is no element answers false.
  virtual bool upgradeObjectOpen(OdRxObject* object) const;
  // An element open for write becomes open for read.
  virtual void downgradeObjectOpen(OdRxObject* object) const;
  // Registers `reactor` (a database reactor), or a new one that tells
  // `unloadReactor` when the database goes away, with the database.
  // eNotThatKindOfClass for a reactor of another kind.
  virtual OdRxObjectPtr addUnloadReactor(OdRxObject* database, OdRxObject* reactor,
                                         DatabaseUnloadReactor* unloadReactor) const;
  virtual void removeUnloadReactor(OdRxObject* database, OdRxObject* reactor) const;
};

// Page and plot questions about one layout (a model). A model without a
// database, or no model, answers the defaults of a new page.
class OdDbBaseLayoutPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDbBaseLayoutPE);

public:
  virtual OdString getLayoutName(const OdRxObject* layout) const = 0;
  virtual bool getPageSwitch1(const OdRxObject* layout) const = 0;
  virtual bool getPageSwitch2(const OdRxObject* layout) const = 0;
  virtual bool getPageSwitch3(const OdRxObject* layout) const = 0;
  virtual OdString getPaperName(const OdRxObject* layout) const = 0;
  virtual void getPaperSize(const OdRxObject* layout, double& width, double& height) const = 0;
  virtual OdInt32 getPlotRotation(const OdRxObject* layout) const = 0;
  virtual double getTopMargin(const OdRxObject* layout) const = 0;
  virtual double getRightMargin(const OdRxObject* layout) const = 0;
  virtual double getBottomMargin(const OdRxObject* layout) const = 0;
  virtual double getLeftMargin(const OdRxObject* layout) const = 0;
  virtual bool getStandardScaleSwitch(const OdRxObject* layout) const = 0;
  virtual double getStandardScale(const OdRxObject* layout) const = 0;
  virtual void getCustomScale(const OdRxObject* layout, double& numerator, double& denominator) const = 0;
  virtual OdInt32 getPlotType(const OdRxObject* layout) const = 0;
  virtual void getPlotWindow(const OdRxObject* layout, double& x1, double& y1, double& x2, double& y2) const = 0;
  virtual void getPlotOffset(const OdRxObject* layout, double& x, double& y) const = 0;
  virtual OdInt32 getPageOption2(const OdRxObject* layout) const = 0;
  virtual OdDgElementId getLayoutBlockId(const OdRxObject* layout) const = 0;
  // The model's extents as a drawable (an overrule is asked first).
  virtual OdResult getModelExtents(const OdRxObject* layout, OdGeExtents3d& extents) const = 0;
  // Whether the range the model's header stores, in its working units, is
  // a box (false for no model).
  virtual bool hasValidRange(const OdRxObject* layout) const = 0;
};

class OdDgBaseLayoutPEImpl : public OdDbBaseLayoutPE
{
public:
  void addRef() override {}
  void release() override {}
  OdString getLayoutName(const OdRxObject* layout) const override;
  bool getPageSwitch1(const OdRxObject* layout) const override;
  bool getPageSwitch2(const OdRxObject* layout) const override;
  bool getPageSwitch3(const OdRxObject* layout) const override;
  OdString getPaperName(const OdRxObject* layout) const override;
  void getPaperSize(const OdRxObject* layout, double& width, double& height) const override;
  OdInt32 getPlotRotation(const OdRxObject* layout) const override;
  double getTopMargin(const OdRxObject* layout) const override;
  double getRightMargin(const OdRxObject* layout) const override;
  double getBottomMargin(const OdRxObject* layout) const override;
  double getLeftMargin(const OdRxObject* layout) const override;
  // Without a database: false and 0 (a page that has no scale yet).
  bool getStandardScaleSwitch(const OdRxObject* layout) const override;
  double getStandardScale(const OdRxObject* layout) const override;
  void getCustomScale(const OdRxObject* layout, double& numerator, double& denominator) const override;
  OdInt32 getPlotType(const OdRxObject* layout) const override;
  void getPlotWindow(const OdRxObject* layout, double& x1, double& y1, double& x2, double& y2) const override;
  void getPlotOffset(const OdRxObject* layout, double& x, double& y) const override;
  OdInt32 getPageOption2(const OdRxObject* layout) const override;
  OdDgElementId getLayoutBlockId(const OdRxObject* layout) const override;
  // eNullObjectPointer for no model.
  OdResult getModelExtents(const OdRxObject* layout, OdGeExtents3d& extents) const override;
  bool hasValidRange(const OdRxObject* layout) const override;
};

// The one instance of each.
OdDbBaseDatabasePE* odDgDatabasePE();
OdDbBaseLayoutPE* odDgLayoutPE();
