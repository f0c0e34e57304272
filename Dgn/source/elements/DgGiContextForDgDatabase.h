// The drawing context through which DGN elements are drawn: the database
// and the view being drawn, the resolution of an element's colour, weight
// and line style with its level's symbology and the view's display
// switches, the line-weight configuration, the common line-type scale that
// follows the view's model, and the switches the graphics set-up of DGN
// models reads. The levels, colour tables, views and line-style records the
// resolution needs are kinds, reached through the element hooks.
#pragma once

#include <memory>
#include <vector>

#include "database/DgDatabaseReactor.h"
#include "database/DgElementId.h"
#include "elements/DgPlotStyleData.h"
#include "OdRxObjectImpl.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"

class OdDgDatabase;
class OdGiAuxDataForDgDatabase;
class OdDgView;
typedef OdSmartPtr<OdDgView> OdDgViewPtr;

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
    const OdGiCommonDraw* draw = dynamic_cast<const OdGiCommonDraw*>(traits);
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
  // Whether the context draws through plot styles (the print-style
  // contexts do).
  virtual bool supportsPlotStyles() const { return false; }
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

  // The plain line type of the line style record an element draws with
  // (linestyles/DgLineStyleDrawing.cpp): made once per record and kept;
  // null for a style that draws continuous and for what is no line style.
  const OdGiLinetype* lineType(OdDbStub* lineTypeId) const override;
  // Forgets the line types made so far (after line styles were changed).
  void clearLineStyleCache();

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
    ~DatabaseHolder() override { setDatabase(nullptr, true); }
    DatabaseHolder(const DatabaseHolder&) = delete;
    DatabaseHolder& operator=(const DatabaseHolder&) = delete;
    OdDgDatabase* database() const { return m_database; }
    // With `attach` the holder leaves the old database's reactors and
    // joins the new one's.
    void setDatabase(OdDgDatabase* database, bool attach);
    void goodbye(const OdDgDatabase* database) override;

  private:
    OdDgDatabase* m_database = nullptr;
  };

  struct LineStyleCache;
  std::shared_ptr<LineStyleCache> lineStyleCache() const;
  void detachLineStyleScaleReactors(bool destroying);

  DatabaseHolder m_holder;
  mutable std::shared_ptr<LineStyleCache> m_lineStyles;
  OdUInt32 m_cacheSwitch = 0;
  bool m_useGsModel = true;
  double m_scaleFactor = 1.0;
  double m_lineStyleScale = 1.0;
  OdDgElementId m_viewId;
  OdUInt32 m_pointLineWeight = 1;
  OdUInt32 m_lineCapStyle = 0;
  OdUInt32 m_lineJoinStyle = 3;
  double m_lineWeightDisplayFactor = 1.0 / 7.2;
  OdSmartPtr<OdDgDatabaseReactor> m_lineStyleScaleReactor;
  bool m_reactorsAttached = false;
  bool m_drawReferences = true;
  bool m_firstModeSwitch = false;
  bool m_plotGeneration = false;
  bool m_deferReferences = true;
};
typedef OdSmartPtr<OdGiContextForDgDatabase> OdGiContextForDgDatabasePtr;

// A DGN weight number as a line weight in hundredths of a millimetre: 0 to
// 0, 1 to 35, 2 to 48, 3 to 31 to 14 x (w + 1); by level, by cell and
// numbers outside 0 to 31 unchanged.
OdInt32 odDgLineWeightFromWeight(OdInt32 weight);
// The nearest weight number of a line weight (halves up): 0 for 0, -1 for
// weights below 7.05.
OdInt32 odDgWeightFromLineWeight(OdUInt32 lineWeight);

// A context that draws with the display style of the view.
class OdGiContextForDgDatabaseToDisplayStyleSupport : public OdGiContextForDgDatabase
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabaseToDisplayStyleSupport);

public:
  double getDisplayStyleScale() const { return m_scale; }
  void setDisplayStyleScale(double scale) { m_scale = scale; }
  // Mode 0 is a switch, mode 1 a value up to 4, mode 2 a value up to 5;
  // a value out of its range is not taken.
  OdUInt32 getDisplayStyleMode(int type) const { return type >= 0 && type < 3 ? m_modes[type] : 0; }
  void setDisplayStyleMode(int type, OdUInt32 value)
  {
    static const OdUInt32 kMax[3] = {1, 4, 5};
    if (type >= 0 && type < 3 && value <= kMax[type])
      m_modes[type] = value;
  }
  // The display style the current view draws with (null for none).
  OdDgElementId getDisplayStyle() const { return m_displayStyle; }
  void setDisplayStyle(const OdDgElementId& displayStyleId) { m_displayStyle = displayStyleId; }

private:
  double m_scale = 1.0;
  OdUInt32 m_modes[3] = {0, 0, 0};
  OdDgElementId m_displayStyle;
};

// A context that prints through plot styles: line weights come from the
// styles, not from a per-view table. It draws display styles as well.
class OdGiContextForDgDatabaseToPlotStyleSupport : public OdGiContextForDgDatabaseToDisplayStyleSupport
{
  RX_DECLARE_MEMBERS(OdGiContextForDgDatabaseToPlotStyleSupport);

public:
  bool supportsPlotStyles() const override { return true; }

  // The print-style override entries of what is being printed; the top
  // entry is in force. Null when there is none or it overrides nothing.
  void pushPlotStyleData(const OdDgPlotStyleData& data) { m_plotStyles.push_back(data); }
  void popPlotStyleData()
  {
    if (!m_plotStyles.empty())
      m_plotStyles.pop_back();
  }
  const OdDgPlotStyleData* activePlotStyleData() const
  {
    return m_plotStyles.empty() || m_plotStyles.back().isTrivial() ? nullptr : &m_plotStyles.back();
  }

  // The print style object elements print with (an OdDgInternalPlotStyle
  // as the elements expect); handed out only while a plot is generated.
  OdRxObjectPtr plotStyleObject() const override { return isPlotGeneration() ? m_plotStyle : OdRxObjectPtr(); }
  void setPlotStyleObject(OdRxObject* plotStyle) { m_plotStyle = plotStyle; }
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

  // Values pushed for geometry drawn on behalf of an element (pattern
  // symbols), each with its flag; popping switches the flag off.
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

  // The pushed weight while one is pushed.
  bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                         const OdGiAuxDataForDgDatabase* auxData, bool weightDisplay,
                         bool levelSymbology) const override;

private:
  OdRxObjectPtr m_plotStyle;
  OdRxObjectPtr m_penTable;
  std::vector<OdDgPlotStyleData> m_plotStyles;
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
