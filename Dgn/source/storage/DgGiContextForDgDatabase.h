// The drawing context of a DGN database as the graphics set-up of DGN
// models uses it: the database, the view being drawn, the switches that
// decide whether a graphics model is shared, and the scale values handed
// to the views. The drawing of elements reads more of it; those parts grow
// here as the element drawing needs them.
#pragma once

#include "DgElementId.h"
#include "OdGiDrawable.h"

class OdDgDatabase;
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

  void* database() const override { return m_database; }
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

protected:
  OdGiContextForDgDatabase() = default;

private:
  OdDgDatabase* m_database = nullptr;
  OdUInt32 m_cacheSwitch = 0;
  bool m_useGsModel = true;
  double m_scaleFactor = 1.0;
  double m_lineStyleScale = 1.0;
  OdDgElementId m_viewId;
  bool m_drawReferences = true;
  bool m_firstModeSwitch = false;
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
};
