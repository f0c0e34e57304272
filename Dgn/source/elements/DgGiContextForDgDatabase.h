// The drawing context through which DGN elements are drawn: the database
// and the view being drawn, the resolution of an element's colour, weight
// and line style with its level's symbology and the view's display
// switches, the line-weight configuration, the common line-type scale that
// follows the view's model, and the switches the graphics set-up of DGN
// models reads. The levels, colour tables, views and line-style records the
// resolution needs are kinds, reached through the element hooks.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "database/DgDatabaseReactor.h"
#include "database/DgElementId.h"
#include "elements/DgPlotStyleData.h"
#include "OdPsPlotStyleData.h"
#include "OdRxModule.h"
#include "OdRxObjectImpl.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"

class OdDgDatabase;
class OdGiAuxDataForDgDatabase;
class OdDgView;
typedef OdSmartPtr<OdDgView> OdDgViewPtr;

// What a context multiplies into a view's weight-to-device scale unless
// the host says otherwise.
constexpr double kDefaultLineWeightDisplayFactor = 1.0 / 7.2;

class OdGiContextForDgDatabase : public OdGiDefaultContext
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabase);

public:
  ~OdGiContextForDgDatabase() override;
  OdGiContextForDgDatabase(const OdGiContextForDgDatabase&) = delete;
  OdGiContextForDgDatabase& operator=(const OdGiContextForDgDatabase&) = delete;

  // The DGN context behind a drawing context; null for any other.
  static OdGiContextForDgDatabase* fromContext(OdGiContext* context)
  {
    return dynamic_cast<OdGiContextForDgDatabase*>(context);
  }

  // The DGN context behind drawing traits: the traits a vectorizer hands
  // to a drawable are its drawing as well. Null for other traits.
  static OdGiContextForDgDatabase* fromDrawContext(const OdGiSubEntityTraits* traits)
  {
    const OdGiCommonDraw* draw = odgiCommonDrawOf(traits);
    return draw ? fromContext(draw->context()) : nullptr;
  }

  void* database() const override { return getDatabase(); }

  // The element of `id` opened for read as a drawable; null for a null or
  // erased id. OdError(eNotThatKindOfClass) for an object that cannot draw.
  virtual OdGiDrawablePtr openDrawable(const OdDgElementId& id) const;

  // The text style of text that has no font to go by: the fast font at size
  // and width 1, upright, without tracking or any style switch.
  virtual void getDefaultTextStyle(OdGiTextStyle& style) const;

  // Whether a plot is being generated (a print, not a screen or export).
  bool isPlotGeneration() const override { return m_plotGeneration; }
  virtual void setPlotGeneration(bool on) { m_plotGeneration = on; }
  // Whether the context draws through plot styles (the print-style and
  // export contexts do). Their weights are then drawing line weights in
  // hundredths of a millimetre, not DGN weight numbers.
  virtual bool supportsPlotStyles() const { return false; }
  bool keepsDrawingLineWeights() const { return supportsPlotStyles(); }
  // The weight table: a DGN weight number as this context's weights (the
  // number itself, or the drawing line weight of a context that keeps
  // those). What a print style gives as a number passes through it.
  OdInt32 weightTableLineWeight(OdInt32 weight) const;

  // The colour behind the drawing (red, green and blue, 8 bits each):
  // what a drawing of another kind drawn inside a DGN view chooses its
  // palette by. Black unless the host says otherwise.
  OdUInt32 getBackgroundColor() const { return m_backgroundColor; }
  void setBackgroundColor(OdUInt32 rgb) { m_backgroundColor = rgb & 0x00FFFFFFu; }
  // The print style elements are printed with; only a print-style context
  // has one, and only while it generates a plot.
  virtual OdRxObjectPtr plotStyleObject() const { return OdRxObjectPtr(); }
  // The pen table a plot is made with (an OdDgPsPlotStyle); only a
  // print-style context holds one.
  virtual OdRxObjectPtr getPenTable() const { return OdRxObjectPtr(); }

  // The database being drawn; null when none. The context holds no
  // reference: it lets go of the database when the database goes away.
  OdDgDatabase* getDatabase() const { return m_holder.database(); }
  // The context draws this database from now on; with `attachReactor` it
  // follows the database's life (and stops following the previous one's).
  void setDatabase(OdDgDatabase* database, bool attachReactor = true)
  {
    m_holder.setDatabase(database, attachReactor);
    updateLineStyleUnits();
  }

  // Compared by the shared graphics-model cache: contexts with different
  // values never share a model.
  OdUInt32 getCacheSwitch() const { return m_cacheSwitch; }
  void setCacheSwitch(OdUInt32 value) { m_cacheSwitch = value; }
  // Whether layout helpers create or share a graphics model at all.
  bool useGsModel() const { return m_useGsModel; }
  void setUseGsModel(bool on) { m_useGsModel = on; }
  // The factor the line type scale of every view is multiplied by.
  double getScaleFactor() const { return m_scaleFactor; }
  void setScaleFactor(double factor) { m_scaleFactor = factor; }
  // The common line-type scale: the scale factor of the model the current
  // view shows, kept current by the line-style scale reactors.
  virtual double getCommonLineStyleScale() const { return m_lineStyleScale; }
  virtual void setCommonLineStyleScale(double scale) { m_lineStyleScale = scale; }
  // What the kit scales line types by: the common line-type scale in units
  // of resolution. Line-style definitions measure their strokes in master
  // units while elements are drawn in units of resolution, so the scale
  // carries the number of those per master unit of the drawn model.
  double commonLinetypeScale() const override { return m_lineStyleScale * m_uorsPerMaster; }

  // The line-weight configuration: entry 0 whether points take their
  // weight, 1 the line cap style (0 to 4), 2 the line join style (0 to 3
  // and 5); 0 for any other entry.
  virtual OdUInt32 lineWeightConfiguration(int entry) const;
  // A value outside an entry's range, or an unknown entry, changes nothing.
  void setLineWeightConfiguration(int entry, OdUInt32 value);
  // What the layout set-up multiplies into a view's weight-to-device scale.
  double getLineWeightDisplayFactor() const { return m_lineWeightDisplayFactor; }
  void setLineWeightDisplayFactor(double factor) { m_lineWeightDisplayFactor = factor; }

  // The material of `name` in the material table of `database` (a DGN
  // database; another object finds nothing), or of the context's database
  // without one; null when there is no such table or material.
  virtual OdDgElementId getMaterialIdByName(const OdString& name, OdRxObject* database = nullptr) const;

  // The DGN view being drawn.
  OdDgElementId getView() const { return m_viewId; }
  // Switching views lets go of the line-style scale reactors of the old
  // view first.
  void setView(const OdDgElementId& viewId);
  // The view's id; null for no view.
  void setView(const OdDgElement* view);
  // The current view opened; null when none is set or the id is erased;
  // OdError(eNotThatKindOfClass) for an id that is no view.
  OdDgViewPtr openView() const;
  // Called before the first graphics view of a model is made.
  virtual void prepareCurrentView() {}

  // The line-style scale reactors of the current view's model and its
  // database: attached once per view, so that the common line-type scale
  // follows the model. A view without a model attaches none.
  void attachLineStyleScaleReactors();
  bool areLineStyleScaleReactorsAttached() const { return m_reactorsAttached; }
  // The database reactor attached for the current view (null when none).
  OdDgDatabaseReactor* lineStyleScaleReactor() const { return m_lineStyleScaleReactor.get(); }
  void setLineStyleScaleReactor(OdDgDatabaseReactor* reactor) { m_lineStyleScaleReactor = reactor; }
  void setLineStyleScaleReactorsAttached(bool on) { m_reactorsAttached = on; }

  bool getDrawReferences() const { return m_drawReferences; }
  void setDrawReferences(bool on) { m_drawReferences = on; }
  // The first of the context's mode switches: references may be drawn by
  // an object the host supplies instead of views of their own.
  bool getFirstModeSwitch() const { return m_firstModeSwitch; }
  void setFirstModeSwitch(bool on) { m_firstModeSwitch = on; }
  // The host's object that draws references; none by default.
  virtual OdRxObjectPtr overridableObject() const { return OdRxObjectPtr(); }
  // While off, a model draws every reference attachment itself; while on
  // (the default), an attachment that the layout set-up gave a view of its
  // own is left to that view.
  bool getDeferReferences() const { return m_deferReferences; }
  void setDeferReferences(bool on) { m_deferReferences = on; }

  // A DGN colour value as it is drawn: -1 by level (colour method 192), -2
  // by cell (193), 0 to 255 DGN index colours (199), extended colours their
  // true colour (an index the table lacks its low byte). With
  // `levelSymbology` and the level symbology switch on, a level that
  // overrides its colour gives its override. Values below -2 draw by level,
  // with a warning. False without a database.
  virtual bool resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                            const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                            const OdDgDatabase* database) const;
  // A line style number as it is drawn: by level and by cell unchanged,
  // custom styles (above 7) 0 while the view suppresses them; a level's
  // override with `levelSymbology` and the switch on, which then needs the
  // level (false without one). False without a database.
  virtual bool resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                                const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology) const;
  // A weight number as it is drawn: 0 with `weightDisplay` while the view
  // shows no weights (even without a database); a level's override with
  // `levelSymbology` and the switch on; -1 and -2 unchanged. False without
  // a database.
  virtual bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                 const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                                 bool levelSymbology) const;

protected:
  OdGiContextForDgDatabase() = default;

private:
  // The context's hold on its database: a reactor that lives inside the
  // context (no reference counting) and forgets the database when it goes
  // away.
  class DatabaseHolder : public OdStaticRxObject<OdDgDatabaseReactor>
  {
  public:
    DatabaseHolder() = default;
    ~DatabaseHolder() override;
    DatabaseHolder(const DatabaseHolder&) = delete;
    DatabaseHolder& operator=(const DatabaseHolder&) = delete;
    OdDgDatabase* database() const { return m_database; }
    // With `attach` the holder leaves the reactors of the database it
    // joined and joins the new one's.
    void setDatabase(OdDgDatabase* database, bool attach);
    void goodbye(const OdDgDatabase* database) override;

  private:
    OdDgDatabase* m_database = nullptr;
    // The database whose reactors hold the holder. A database handed over
    // without attaching is never told about the holder, so the holder
    // never touches it on leaving: it may be gone by then.
    OdDgDatabase* m_attachedTo = nullptr;
  };

  void detachLineStyleScaleReactors(bool destroying);
  // Takes the units of resolution per master unit of the database's line
  // styles; 1 without a database or with units that give no usable factor.
  void updateLineStyleUnits();

  DatabaseHolder m_holder;
  OdUInt32 m_cacheSwitch = 0;
  bool m_useGsModel = true;
  double m_scaleFactor = 1.0;
  double m_lineStyleScale = 1.0;
  double m_uorsPerMaster = 1.0;
  OdDgElementId m_viewId;
  OdUInt32 m_pointLineWeight = 1;
  OdUInt32 m_lineCapStyle = 0;
  OdUInt32 m_lineJoinStyle = 3;
  double m_lineWeightDisplayFactor = kDefaultLineWeightDisplayFactor;
  OdSmartPtr<OdDgDatabaseReactor> m_lineStyleScaleReactor;
  bool m_reactorsAttached = false;
  bool m_drawReferences = true;
  bool m_firstModeSwitch = false;
  bool m_plotGeneration = false;
  bool m_deferReferences = true;
  OdUInt32 m_backgroundColor = 0;
};
typedef OdSmartPtr<OdGiContextForDgDatabase> OdGiContextForDgDatabasePtr;

// A DGN weight number as a line weight in hundredths of a millimetre: 0 to
// 0, 1 to 35, 2 to 48, 3 to 31 to 14 x (w + 1); by level, by cell and
// numbers outside 0 to 31 unchanged.
OdInt32 odDgLineWeightFromWeight(OdInt32 weight);
// The nearest weight number of a line weight (halves up): 0 for 0, -1 for
// weights below 7.05.
OdInt32 odDgWeightFromLineWeight(OdUInt32 lineWeight);


// What a display style puts in place of every element's symbology while a
// view draws with it: a colour or a material (never both), a line style, a
// weight and a transparency, each with its switch. Values stay when their
// switch is cleared.
class OdDgDisplayStyleContextData
{
public:
  OdDgDisplayStyleContextData() = default;
  virtual ~OdDgDisplayStyleContextData() = default;

  // The colour as drawn: extended colours through the database's colour
  // table (an index it lacks its low byte), others as DGN index colours.
  // False while no colour is set.
  virtual bool resolveColor(const OdDgDatabase* database, OdCmEntityColor& out) const;
  // Setting the colour drops the material.
  virtual void setColor(OdInt32 colorIndex);
  virtual bool getLineStyle(OdUInt32& style) const;
  virtual void setLineStyle(OdUInt32 style);
  virtual bool getLineWeight(OdInt32& weight) const;
  virtual void setLineWeight(OdInt32 weight);
  // Method byte 2 (by alpha) in bits 24 to 31, alpha in bits 0 to 7.
  virtual bool getTransparency(OdUInt32& transparency) const;
  virtual void setTransparency(OdUInt32 transparency);
  virtual bool getMaterial(OdDgElementId& material) const;
  // Setting the material drops the colour.
  virtual void setMaterial(const OdDgElementId& material);
  virtual void clearColor() { m_colorSet = false; }
  virtual void clearLineStyle() { m_lineStyleSet = false; }
  virtual void clearLineWeight() { m_lineWeightSet = false; }
  virtual void clearTransparency() { m_transparencySet = false; }
  virtual void clearMaterial() { m_materialSet = false; }
  virtual void clearAll();
  // Starts afresh and takes the overrides of the display style `styleId`
  // (nothing for a null id). OdError(eNotThatKindOfClass) for an id of
  // another record. The style's material counts only with a database and
  // only while the style sets no colour.
  virtual void applyDisplayStyle(const OdDgDatabase* database, const OdDgElementId& styleId);

  // The transparency value of a display style transparency (0 opaque, 1
  // clear): method 2 with alpha 255 x (1 - t), cut to 0 to 255.
  static OdUInt32 transparencyFromStyle(double transparency);

private:
  OdInt32 m_colorIndex = 0;
  OdUInt32 m_lineStyle = 0;
  OdInt32 m_lineWeight = 0;
  OdUInt32 m_transparency = 0x02000000u;
  OdDgElementId m_material;
  bool m_colorSet = false;
  bool m_lineStyleSet = false;
  bool m_lineWeightSet = false;
  bool m_transparencySet = false;
  bool m_materialSet = false;
};

// A context that draws with a display style: the style's colour, line
// style and weight win over the element's own, its level's and the view's
// switches.
class OdGiContextForDgDatabaseToDisplayStyleSupport : public OdGiContextForDgDatabase
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabaseToDisplayStyleSupport);

public:
  bool resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                    const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                    const OdDgDatabase* database) const override;
  bool resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                        const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology) const override;
  bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                         const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                         bool levelSymbology) const override;

  // The overrides of the display style `styleId` from now on (a null id
  // clears them); OdError(eNotThatKindOfClass) for an id of another record.
  virtual void applyDisplayStyle(const OdDgElementId& styleId);
  // What element drawing takes from the style beside the symbology.
  virtual bool getDisplayStyleTransparency(OdUInt32& transparency) const;
  virtual bool getDisplayStyleMaterial(OdDgElementId& material) const;

  const OdDgDisplayStyleContextData& displayStyleData() const { return m_displayStyle; }
  OdDgDisplayStyleContextData& displayStyleData() { return m_displayStyle; }

  // Set by the layout set-up of a styled drawing (500 units per inch);
  // 0 until then.
  double getScaleValue() const { return m_scaleValue; }
  void setScaleValue(double scale) { m_scaleValue = scale; }

protected:
  OdGiContextForDgDatabaseToDisplayStyleSupport() { m_displayStyle.clearAll(); }

private:
  OdDgDisplayStyleContextData m_displayStyle;
  double m_scaleValue = 0.0;
};

// One entry of a plot style table, as the plot-style context asks it for a
// pen number.
struct OdDgPsTableEntry
{
  bool enabled = false;
  // The pen changes nothing: the object prints as it is.
  bool passThrough = true;
  bool hasColor = false;
  // Red in the low byte.
  OdUInt32 rgb = 0;
  // The pen greys what it prints.
  bool keep = false;
  double screening = 100.0;
  double lineWeight = 0.0;
  // 1 inches, else millimetres.
  OdInt32 lineWeightUnit = 0;
};

// A plot style table as the plot-style context holds it.
class OdDgPsPlotStyleTable : public OdRxObject
{
public:
  // Whether the table has entries by pen number.
  virtual bool hasPenEntries() const = 0;
  // The entry of pen `pen`; false when the table has none.
  virtual bool penEntry(OdInt32 pen, OdDgPsTableEntry& entry) const = 0;
};
typedef OdSmartPtr<OdDgPsPlotStyleTable> OdDgPsPlotStyleTablePtr;

// What the service object of the module "DgPlotStyleServices" (an
// OdDgPsPlotStyleServices) offers: it reads plot style table files.
class OdDgPsPlotStyleTableLoader
{
public:
  virtual ~OdDgPsPlotStyleTableLoader() = default;
  // The table of the file; null when it cannot be read.
  virtual OdDgPsPlotStyleTablePtr loadPlotStyleTable(const OdString& fileName) = 0;
};
extern const wchar_t kOdDgPlotStyleServicesModule[];

// A colour a plot style pushes for the element being printed: kind 0 a DGN
// colour index, 1 an RGB colour (red in the low byte), 2 the grey of the
// element's own.
struct OdDgPsColorOverride
{
  OdInt32 kind = 0;
  OdInt32 index = 0;
  OdUInt32 rgb = 0;
};
// A weight a plot style pushes: kind 0 a DGN weight number, 1 millimetres,
// 2 inches.
struct OdDgPsLineWeightOverride
{
  OdInt32 kind = 0;
  OdInt32 index = 0;
  double value = 0.0;
};
// A line style a plot style pushes, by name ("0" to "7" the standard
// styles).
struct OdDgPsLineStyleOverride
{
  OdString name;
  double scale = 0.0;
  OdUInt8 value = 0;
};

// A DGN line weight as the line weight of a plot-style drawing context:
// 1 is 35, 2 is 48, 3 is 56 and each further step 14 more (31 is 448); any
// other value passes unchanged.
inline OdInt32 odDgWeightToLineWeight(OdInt32 weight)
{
  if (weight == 1)
    return 35;
  if (weight == 2)
    return 48;
  if (weight >= 3 && weight <= 31)
    return 56 + (weight - 3) * 14;
  return weight;
}

// A context that prints through a plot style table and the plot styles of
// the elements printed; it draws display styles as well. Its weights are
// drawing line weights (hundredths of a millimetre).
class OdGiContextForDgDatabaseToPlotStyleSupport : public OdGiContextForDgDatabaseToDisplayStyleSupport
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabaseToPlotStyleSupport);

public:
  ~OdGiContextForDgDatabaseToPlotStyleSupport() override;

  // The plot-style context behind drawing traits; null for any other.
  static OdGiContextForDgDatabaseToPlotStyleSupport* fromDrawContext(const OdGiSubEntityTraits* traits);

  bool supportsPlotStyles() const override { return true; }

  // 0 without a table or while no plot is generated; 3 for a table with
  // entries by pen number, else 2.
  int plotStyleType() const override;
  void plotStyle(int penNumber, OdPsPlotStyleData& data) const override;
  void plotStyle(OdDbStub* plotStyleId, OdPsPlotStyleData& data) const override;
  // The pens the drawing asks for while a plot is made: the record of the
  // colour's pen number (a table by pen number) or of the primitive's plot
  // style (any other table). Colours that are no index have no pen.
  bool hasPlotStyleTable() const override { return plotStyleType() != 0; }
  bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const override;
  // The plot style record of a DGN plot style id (an OdDgInternalPlotStyle;
  // OdError(eNotThatKindOfClass) for another object).
  void plotStyleById(const OdDgElementId& plotStyleId, OdPsPlotStyleData& data) const;
  // The table of the file, read by the module "DgPlotStyleServices"; false
  // (the table kept) without the module or a name; an unreadable file
  // drops the table.
  bool loadPlotStyleTable(const OdString& fileName) override;
  OdRxObjectPtr currentPlotStyleTable() const override { return OdRxObjectPtr(m_table.get()); }

  bool resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                    const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                    const OdDgDatabase* database) const override;
  bool resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                        const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology) const override;
  bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                         const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                         bool levelSymbology) const override;

  // The overrides the plot style of the element being printed pushes.
  void setColorOverride(const OdDgPsColorOverride& color);
  OdDgPsColorOverride getColorOverride() const { return m_colorOverride; }
  void setColorOverrideFlag(bool on) { m_colorOverrideSet = on; }
  bool getColorOverrideFlag() const { return m_colorOverrideSet; }
  void setLineWeightOverride(const OdDgPsLineWeightOverride& weight);
  OdDgPsLineWeightOverride getLineWeightOverride() const { return m_lineWeightOverride; }
  void setLineWeightOverrideFlag(bool on) { m_lineWeightOverrideSet = on; }
  bool getLineWeightOverrideFlag() const { return m_lineWeightOverrideSet; }
  // Resolves the name in the database's line style table (a name seen
  // before from the cache); a name that resolves to nothing, an empty name
  // or no database change nothing. Standard styles keep scale 1.
  void setLineStyleOverride(const OdDgPsLineStyleOverride& style);
  OdDgPsLineStyleOverride getLineStyleOverride() const { return m_lineStyleOverride; }
  void setLineStyleOverrideFlag(bool on) { m_lineStyleOverrideSet = on; }
  bool getLineStyleOverrideFlag() const { return m_lineStyleOverrideSet; }
  // The line style number the name resolved to.
  OdInt32 getLineStyleOverrideIndex() const { return m_lineStyleOverrideIndex; }
  // Puts back a line style override saved before (name, scale, value and
  // the number it resolved to) without resolving it again; switch on.
  void restoreLineStyleOverride(const OdDgPsLineStyleOverride& style, OdInt32 entryId);
  // By number: only a number the line style table knows.
  void setLineStyleOverrideById(OdInt32 entryId);
  void setFillStyleOverride(OdInt32 fillStyle);
  OdInt32 getFillStyleOverride() const { return m_fillStyleOverride; }
  void setFillStyleOverrideFlag(bool on) { m_fillStyleOverrideSet = on; }
  bool getFillStyleOverrideFlag() const { return m_fillStyleOverrideSet; }
  void setScreeningOverride(OdUInt8 screening);
  OdUInt8 getScreeningOverride() const { return m_screeningOverride; }
  void setScreeningOverrideFlag(bool on) { m_screeningOverrideSet = on; }
  bool getScreeningOverrideFlag() const { return m_screeningOverrideSet; }

  // The overrides in force as a print-style record (colour, weight, line
  // style, fill style, screening); null while none is.
  const OdDgPlotStyleData* activePlotStyleData() const;

  // The print style object elements print with (an OdDgInternalPlotStyle
  // as the elements expect); handed out only while a plot is generated.
  OdRxObjectPtr plotStyleObject() const override { return isPlotGeneration() ? m_plotStyle : OdRxObjectPtr(); }
  void setPlotStyleObject(OdRxObject* plotStyle) { m_plotStyle = plotStyle; }
  // The pen table a plot is made with (an OdDgPsPlotStyle, which the pen
  // table pass applies to the elements before they print).
  OdRxObjectPtr getPenTable() const override { return m_penTable; }
  void setPenTable(OdRxObject* penTable) { m_penTable = penTable; }

  // Print-style switches: every element printed takes the colour (297),
  // the weight (298) or the line style (299) of the print style, so a
  // shared cell reference hands its own to the definition's elements.
  bool getFlag297() const { return m_flag297; }
  void setFlag297(bool on) { m_flag297 = on; }
  bool getFlag298() const { return m_flag298; }
  void setFlag298(bool on) { m_flag298 = on; }
  bool getFlag299() const { return m_flag299; }
  void setFlag299(bool on) { m_flag299 = on; }

  // Values pushed for pattern symbols drawn on behalf of an element, each
  // with its flag; popping switches the flag off.
  bool isColorPushed() const { return m_colorPushed; }
  void pushColor(OdUInt8 kind, OdUInt32 value)
  {
    m_pushedColorKind = kind;
    m_pushedColor = value;
    m_colorPushed = true;
  }
  void popColor() { m_colorPushed = false; }
  OdUInt8 pushedColorKind() const { return m_pushedColorKind; }
  OdUInt32 pushedColor() const { return m_pushedColor; }
  bool isLineStylePushed() const { return m_lineStylePushed; }
  void popLineStyle() { m_lineStylePushed = false; }
  bool isWeightPushed() const { return m_weightPushed; }
  void pushWeight(OdUInt32 kind, OdInt32 weight)
  {
    m_pushedWeightKind = kind;
    m_pushedWeight = weight;
    m_weightPushed = true;
  }
  void popWeight() { m_weightPushed = false; }
  OdUInt32 pushedWeightKind() const { return m_pushedWeightKind; }
  OdInt32 pushedWeight() const { return m_pushedWeight; }

  // The colour the print style of an element's cached symbology gives it:
  // only while that symbology is not usable (the element is drawn with
  // overrides), `context` prints through print styles and the top entry's
  // colour override names an index or RGB colour.
  static bool cachedPlotStyleColor(const OdDgElement& element, const OdGiContext* context, OdCmEntityColor& out);

protected:
  OdGiContextForDgDatabaseToPlotStyleSupport();
  // The weight resolution without the display style's weight (the export
  // context's).
  bool resolveLineWeightForPlot(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay, bool levelSymbology,
                                bool withDisplayStyle) const;

public:
  // How printed colours come out: 2 prints them in grey (an element
  // coloured by its own colour then takes colour policy 2), any other
  // value as they are. 0 by default.
  OdUInt8 getColorMode() const { return m_colorMode; }
  void setColorMode(OdUInt8 mode) { m_colorMode = mode; }
  // The values a print style's screening (pair 0) and fill style (pair 1)
  // take when the element's print-style overrides leave them: used while
  // the pair's switch is 1. Another pair number reads switch 0 and sets
  // nothing.
  OdUInt8 getExtraDefaultSwitch(int pair) const { return pair == 0 || pair == 1 ? m_extraSwitch[pair] : 0; }
  OdInt32 getExtraDefaultValue(int pair) const { return pair == 0 || pair == 1 ? m_extraValue[pair] : 0; }
  void setExtraDefault(int pair, OdUInt8 on, OdInt32 value)
  {
    if (pair != 0 && pair != 1)
      return;
    m_extraSwitch[pair] = on;
    m_extraValue[pair] = value;
  }
  // The line-type scale a line style given by a print style is drawn
  // with; none (false) until one is set.
  bool getLineTypeScale(double& scale) const
  {
    if (m_lineTypeScaleSet)
      scale = m_lineTypeScale;
    return m_lineTypeScaleSet;
  }
  void setLineTypeScale(double scale)
  {
    m_lineTypeScale = scale;
    m_lineTypeScaleSet = true;
  }
  void clearLineTypeScale() { m_lineTypeScaleSet = false; }

private:
  OdUInt8 m_colorMode = 0;
  OdUInt8 m_extraSwitch[2] = {};
  OdInt32 m_extraValue[2] = {};
  double m_lineTypeScale = 1.0;
  bool m_lineTypeScaleSet = false;
  // The last records handed out, by plot style id and by pen number.
  mutable OdPsPlotStyleData m_namedStyle;
  mutable OdPsPlotStyleData m_penStyle;
  OdDgPsPlotStyleTablePtr m_table;
  OdDgPsColorOverride m_colorOverride;
  OdDgPsLineWeightOverride m_lineWeightOverride;
  OdDgPsLineStyleOverride m_lineStyleOverride;
  OdInt32 m_lineStyleOverrideIndex = 0;
  OdInt32 m_fillStyleOverride = 0;
  OdUInt8 m_screeningOverride = 0;
  bool m_colorOverrideSet = false;
  bool m_lineWeightOverrideSet = false;
  bool m_lineStyleOverrideSet = false;
  bool m_fillStyleOverrideSet = false;
  bool m_screeningOverrideSet = false;
  std::map<OdString, OdInt32> m_lineStyleNames;
  mutable OdDgPlotStyleData m_active;

  OdRxObjectPtr m_plotStyle;
  OdRxObjectPtr m_penTable;
  bool m_flag297 = false;
  bool m_flag298 = false;
  bool m_flag299 = false;
  bool m_colorPushed = false;
  OdUInt8 m_pushedColorKind = 0;
  OdUInt32 m_pushedColor = 0;
  bool m_lineStylePushed = false;
  bool m_weightPushed = false;
  OdUInt32 m_pushedWeightKind = 0;
  OdInt32 m_pushedWeight = 0;
};

// The plot-style context of export drawings: its weights ignore the
// display style.
class OdGiContextForDgDatabaseToExport : public OdGiContextForDgDatabaseToPlotStyleSupport
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabaseToExport);

public:
  static OdGiContextForDgDatabaseToExport* fromDrawContext(const OdGiSubEntityTraits* traits);

  bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                         const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                         bool levelSymbology) const override;

  // The scale export drawings work in: 1 until the layout set-up stores
  // its 500 units per inch.
  double getExportScale() const { return m_exportScale; }
  void setExportScale(double scale) { m_exportScale = scale; }

protected:
  OdGiContextForDgDatabaseToExport() = default;

private:
  double m_exportScale = 1.0;
};
