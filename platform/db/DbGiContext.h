// The drawing context of a database: what the drawing interface asks of a
// drawing (layer traits, line types, text styles, support files) answered
// from the database's tables, and the layouts and viewports the layout
// helper turns into views.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OdDbDatabase.h"
#include "OdGiLinetype.h"
#include "OdGiPlotStyle.h"
#include "OdGiTextStyle.h"
#include "OdGsLayoutHelper.h"

class OdGiContextForDbDatabase : public OdGiDefaultContext, public OdGsLayoutSource
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiContextForDbDatabase)

public:
  static OdSmartPtr<OdGiContextForDbDatabase> createObject();
  ~OdGiContextForDbDatabase() override;

  // The drawing; the context keeps a reference. Changing it forgets every
  // cached table value.
  void setDatabase(OdDbDatabase* pDb);
  OdDbDatabase* getDatabase() const { return m_pDb.get(); }
  void* database() const override { return m_pDb.get(); }

  // Folders searched for support files after the drawing's own folder (the
  // caller's font folders). Only files directly inside a folder are found:
  // a name a drawing gives can never reach outside them.
  void addSupportFolder(const OdString& folder);
  void setPaletteBackground(bool dark) { m_darkBackground = dark; }
  // Line weights shown (default: the drawing's LWDISPLAY).
  void setLineWeightDisplay(bool on) { m_lwDisplay = on ? 1 : 0; }

  // The plot style table the drawing is drawn with (null: none). Its pens
  // replace colours, line weights and line types while drawing; the
  // drawing itself is not changed.
  void setPlotStyleTable(OdGiPlotStyleTable* pTable);
  // Reads a CTB or STB table from the stream (odgiReadPlotStyleTable) and
  // draws with it from now on. On failure the context is left without a
  // table and the OdError is passed on.
  void loadPlotStyleTable(OdStreamBuf* pStream);
  OdGiPlotStyleTable* plotStyleTable() const { return m_plotStyles.get(); }
  // The name of a plot style name object (the key it is stored under in the
  // drawing's plot style name dictionary); "Normal" for a null id.
  OdString plotStyleNameOf(OdDbStub* plotStyleNameId) const;

  // OdGiContext
  OdGiLayerTraits layerTraits(OdDbStub* layerId) const override;
  bool hasPlotStyleTable() const override { return m_hasPlotStyles.load(std::memory_order_relaxed); }
  bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const override;
  const OdGiLinetype* lineType(OdDbStub* lineTypeId) const override;
  OdGiDrawablePtr drawableOf(OdDbStub* id) const override;
  int defaultLineWeight() const override { return 25; }
  bool isLineWeightDisplayOn() const override;
  OdString findFile(const OdString& fileName) const override;
  void reportWarning(const OdString& message) const override;
  // The warnings reported so far (also printed by the base when verbose).
  std::vector<OdString> warnings() const;
  void setQuietWarnings(bool quiet) { m_quiet = quiet; }

  // The drawing interface form of a text style record (loaded lazily); the
  // standard style for a null or unknown id. Never null.
  const OdGiTextStyle* textStyle(OdDbStub* styleId) const;
  // The shape of that name in the drawing's shape files (text styles that
  // name one), with the style that loads it; false when none has it.
  bool findShape(const OdString& name, OdUInt16& code, const OdGiTextStyle*& pStyle) const;
  // Whether the viewport (entity) freezes the layer in its view.
  bool isLayerFrozenInViewport(OdDbStub* viewportId, OdDbStub* layerId) const;
  // Forgets every cached layer, line type and style (after the drawing was
  // changed).
  void clearCache();

  // OdGsLayoutSource: the active layout of the drawing. Model layouts have
  // one view (the active viewport table record); paper layouts the paper
  // view first, then each model viewport of the layout.
  bool isModelLayout() const override;
  OdUInt32 numViewports() const override;
  OdGsViewportInfo viewportAt(OdUInt32 index) const override;
  OdUInt32 activeViewportIndex() const override;
  // Chooses the layout the source describes; null: the drawing's current
  // layout.
  void setActiveLayout(const OdDbObjectId& layoutId);
  OdDbObjectId activeLayout() const;

protected:
  OdGiContextForDbDatabase();

private:
  struct Cache;
  const struct OdDbLayoutViews& layoutViews() const;

  OdDbDatabasePtr m_pDb;
  std::vector<OdString> m_folders;
  bool m_darkBackground = true;
  int m_lwDisplay = -1;
  bool m_quiet = true;
  OdDbObjectId m_layoutId;
  OdGiPlotStyleTablePtr m_plotStyles;
  // Asked for every change of traits: without a table no lock is taken.
  std::atomic<bool> m_hasPlotStyles{false};
  mutable std::recursive_mutex m_mutex;
  std::unique_ptr<Cache> m_cache;
};
typedef OdSmartPtr<OdGiContextForDbDatabase> OdGiContextForDbDatabasePtr;
