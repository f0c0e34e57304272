// The drawing context of a DGN database as the graphics set-up of DGN
// models uses it: the database, the view being drawn, the switches that
// decide whether a graphics model is shared, and the scale values handed
// to the views. The drawing of elements reads more of it; those parts grow
// here as the element drawing needs them.
#pragma once

#include <memory>
#include <vector>

#include "database/DgElementId.h"
#include "elements/DgPlotStyleData.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"

class OdDgDatabase;
class OdGiAuxDataForDgDatabase;
class OdDgView;
typedef OdSmartPtr<OdDgView> OdDgViewPtr;

class OdGiContextForDgDatabase : public OdGiDefaultContext
{
public:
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

  void* database() const override { return m_database; }

  // The text style of text that has no font to go by: the fast font.
  virtual void getDefaultTextStyle(OdGiTextStyle& style) const
  {
    style = OdGiTextStyle();
    style.setFileName(OdString(L"CHAR_FAST_FONT"));
  }

  // Whether a plot is being generated (a print, not a screen or export).
  bool isPlotGeneration() const override { return m_plotGeneration; }
  void setPlotGeneration(bool on) { m_plotGeneration = on; }
  // The print style elements are printed with; only a print-style context
  // has one, and only while it generates a plot.
  virtual OdRxObjectPtr plotStyleObject() const { return OdRxObjectPtr(); }
  // The pen table a plot is made with (an OdDgPsPlotStyle); only a
  // print-style context holds one.
  virtual OdRxObjectPtr getPenTable() const { return OdRxObjectPtr(); }
  OdDgDatabase* getDatabase() const { return m_database; }
  // The context draws this database from now on. Only the pointer is kept:
  // whoever owns the context keeps the database alive for it.
  void setDatabase(OdDgDatabase* database) { m_database = database; }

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
  // The scale of the model being drawn (line styles and annotations).
  double getLineStyleScale() const { return m_lineStyleScale; }
  void setLineStyleScale(double scale) { m_lineStyleScale = scale; }

  // The DGN view being drawn.
  OdDgElementId getView() const { return m_viewId; }
  void setView(const OdDgElementId& viewId) { m_viewId = viewId; }
  // The current view opened; null when none is set or the id is no view.
  OdDgViewPtr openView() const;
  // Called before the first graphics view of a model is made.
  virtual void prepareCurrentView() {}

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
  bool isLayoutReferenceMode() const { return m_layoutReferenceMode; }
  void setLayoutReferenceMode(bool on) { m_layoutReferenceMode = on; }

  // DGN symbology values made drawing values (drawing/DgPatternSymbology.cpp).
  // Colour: by-level through the level record, by-cell a by-block colour
  // when the parent-cell switch is on, else the database's colour table.
  virtual bool resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out, const OdDgElement* level,
                            const OdGiAuxDataForDgDatabase* auxData, bool parentCell,
                            const OdDgDatabase* database) const;
  // Line style: by-level through the level record when the switch is on.
  virtual bool resolveLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level,
                                const OdGiAuxDataForDgDatabase* auxData, bool levelSwitch) const;
  // Weight: by-level through the level record when the level switch is
  // on; 0 while line weights are not shown and the display switch is on.
  virtual bool resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                 const OdGiAuxDataForDgDatabase* auxData, bool displaySwitch,
                                 bool levelSwitch) const;

  // The plain line type of the line style record an element draws with
  // (linestyles/DgLineStyleDrawing.cpp): made once per record and kept;
  // null for a style that draws continuous and for what is no line style.
  const OdGiLinetype* lineType(OdDbStub* lineTypeId) const override;
  // Forgets the line types made so far (after line styles were changed).
  void clearLineStyleCache();

protected:
  OdGiContextForDgDatabase() = default;

private:
  struct LineStyleCache;
  std::shared_ptr<LineStyleCache> lineStyleCache() const;

  mutable std::shared_ptr<LineStyleCache> m_lineStyles;
  OdDgDatabase* m_database = nullptr;
  OdUInt32 m_cacheSwitch = 0;
  bool m_useGsModel = true;
  double m_scaleFactor = 1.0;
  double m_lineStyleScale = 1.0;
  OdDgElementId m_viewId;
  bool m_drawReferences = true;
  bool m_firstModeSwitch = false;
  bool m_plotGeneration = false;
  bool m_layoutReferenceMode = true;
};
typedef OdSmartPtr<OdGiContextForDgDatabase> OdGiContextForDgDatabasePtr;

// A context that draws with the display style of the view.
class OdGiContextForDgDatabaseToDisplayStyleSupport : public OdGiContextForDgDatabase
{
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
// styles, not from a per-view table.
class OdGiContextForDgDatabaseToPlotStyleSupport : public OdGiContextForDgDatabase
{
public:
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
                         const OdGiAuxDataForDgDatabase* auxData, bool displaySwitch,
                         bool levelSwitch) const override;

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
