#include "elements/DgElement.h"
#include "cells/DgCellLeafSymbology.h"

#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "materials/DgMaterialTableExtData.h"
#include "OdCmEntityColor.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kByCell = 0xFFFFFFFEu;

// DGN ids reach the drawing traits as the address of their stub.
OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

const OdDgLevelTableRecord* levelOf(const OdDgElementId& id, OdDgElementPtr& holder)
{
  if (id.isNull() || id.isErased())
    return nullptr;
  holder = id.openObject();
  return dynamic_cast<const OdDgLevelTableRecord*>(holder.get());
}
} // namespace

OdDgElementId OdDgDatabaseMaterialSources::materialNamed(const OdString& name) const
{
  if (!m_db || name.isEmpty())
    return OdDgElementId();
  OdDgElementPtr table = m_db->getMaterialTableId().openObject();
  if (table.isNull())
    return OdDgElementId();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(table->childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgMaterialTableRecord* m = dynamic_cast<const OdDgMaterialTableRecord*>(e.get());
    if (m && m->getName() == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId OdDgDatabaseMaterialSources::fromTable(const OdDgElementId& level, bool byIndex, OdUInt32 value) const
{
  if (!m_db)
    return OdDgElementId();
  OdDgElementPtr held;
  const OdDgLevelTableRecord* record = levelOf(level, held);
  if (!record)
    return OdDgElementId();
  const OdString levelName = record->getName();
  OdDgElementPtr table = m_db->getMaterialTableId().openObject();
  if (table.isNull())
    return OdDgElementId();
  for (const OdSmartPtr<OdDgXAttribute>& x : table->getXAttributeObjects(OdDgMaterialTableExtXAttribute::kHandlerId))
  {
    const OdDgMaterialTableExtXAttribute* settings = dynamic_cast<const OdDgMaterialTableExtXAttribute*>(x.get());
    if (!settings)
      continue;
    for (OdUInt32 i = 0; i < settings->getMaterialAssignmentCount(); ++i)
    {
      const OdDgMaterialAssignment a = settings->getMaterialAssignment(i);
      for (OdUInt32 j = 0; j < a.getLevelDataCount(); ++j)
      {
        const OdDgLevelMaterialAssignmentData d = a.getLevelMaterialAssignment(j);
        if (d.getLevelName() != levelName)
          continue;
        bool hit = false;
        if (byIndex)
          hit = value < 256 && d.getColorFlag(value);
        else
          for (OdUInt32 k = 0; k < d.getRgbCount() && !hit; ++k)
            hit = d.getRgb(k) == value;
        if (!hit)
          continue;
        const OdDgElementId found = materialNamed(a.getMaterialName());
        if (!found.isNull())
          return found;
      }
    }
  }
  return OdDgElementId();
}

OdDgMaterialAssignmentElementPE* OdDgDatabaseMaterialSources::assignmentService(OdDgElementPtr& table) const
{
  // Without a store there is nothing to ask: the lookup makes none and
  // opens no table for it.
  if (!m_db || !OdDgMaterialTableExtData::find(m_db))
    return nullptr;
  table = m_db->getMaterialTableId().openObject();
  if (table.isNull())
    return nullptr;
  const OdRxClass* cls = OdDgMaterialAssignmentElementPE::desc();
  OdRxObjectPtr x = cls ? table->isA()->getX(cls) : OdRxObjectPtr();
  return dynamic_cast<OdDgMaterialAssignmentElementPE*>(x.get());
}

OdDgElementId OdDgDatabaseMaterialSources::assignedByIndex(const OdDgElementId& level, OdUInt32 index) const
{
  // The level's own assignment of the colour comes first.
  OdDgElementPtr held;
  if (const OdDgLevelTableRecord* record = levelOf(level, held))
    for (OdUInt32 i = 0; i < record->getMaterialAssignmentCount(); ++i)
    {
      const std::pair<OdInt32, OdString> a = record->getMaterialAssignment(i);
      if (a.first >= 0 && static_cast<OdUInt32>(a.first) == index)
      {
        const OdDgElementId found = materialNamed(a.second);
        if (!found.isNull())
          return found;
      }
    }
  // Then the database's assignments by level and colour, as its material
  // table's assignment service answers them.
  OdDgElementPtr table;
  if (OdDgMaterialAssignmentElementPE* pe = assignmentService(table))
  {
    const OdDgElementId found = pe->getMaterialByColorIndex(table.get(), level, index);
    if (!found.isNull())
      return found;
  }
  return fromTable(level, true, index);
}

OdDgElementId OdDgDatabaseMaterialSources::assignedByTrueColor(const OdDgElementId& level, OdUInt32 rgb) const
{
  OdDgElementPtr table;
  if (OdDgMaterialAssignmentElementPE* pe = assignmentService(table))
  {
    const OdDgElementId found = pe->getMaterialByTrueColor(table.get(), level, rgb);
    if (!found.isNull())
      return found;
  }
  return fromTable(level, false, rgb);
}

bool OdDgDatabaseMaterialSources::trueColorOf(OdUInt32 index, OdUInt32& rgb) const
{
  if (!m_db || index < 256 || !OdDgColorTable::isCorrectIndex(m_db, index))
    return false;
  // Red in the low byte, as the assignments keep it.
  rgb = OdDgColorTable::lookupRGB(m_db, index);
  return true;
}

OdUInt32 odDgLeafDrawColor(const OdDgCellHeaderElement& cell, const OdDgElement& leaf)
{
  OdUInt32 index = leaf.getColorIndex();
  if (index == kByCell && (!cell.getRootModelId().isNull() || !cell.elementId().database()))
    index = 0;
  if (index == kByLevel)
    return OdUInt32(0xC0) << 24;
  if (index == kByCell)
    return (OdUInt32(0xC1) << 24);
  if (index < 256)
    return (OdUInt32(0xC3) << 24) | index;
  // An extended colour is drawn as its red, green and blue.
  OdDgDatabase* db = leaf.database();
  if (!db || !OdDgColorTable::isCorrectIndex(db, index))
    return (OdUInt32(0xC3) << 24) | (index & 0xFFFFFF);
  const OdUInt32 v = OdDgColorTable::lookupRGB(db, index);   // red in the low byte
  const OdUInt32 rrggbb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  return (OdUInt32(0xC2) << 24) | rrggbb;
}

void odDgApplyLeafLayerAndMaterial(const OdDgCellHeaderElement& cell, const OdDgElement& leaf,
                                   OdGiSubEntityTraits& traits, const OdGiContext* context)
{
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&leaf);
  if (!graphic)
    return;
  // The level as the leaf itself is drawn: inside a reference its level
  // may be overridden, or another level may stand in for it. The layer and
  // the material lookup both go by that level.
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  OdDgElementId levelId = translateIdForDrawing(graphic->getLevelId(), aux.get());
  odDgResolveRedirectedId(levelId);
  OdUInt32 levelColor = 0;
  OdDgElementPtr held;
  const OdDgLevelTableRecord* level = nullptr;
  if (!levelId.isNull() && !levelId.isErased())
  {
    held = levelId.openObject();
    level = dynamic_cast<const OdDgLevelTableRecord*>(held.get());
    if (!held.isNull() && !level)
      throw OdError(eNotThatKindOfClass);
    if (level)
    {
      traits.setLayer(stubOf(levelId));
      levelColor = level->getElementColorIndex();
    }
  }
  OdDgDatabase* db = cell.database() ? cell.database() : leaf.database();
  OdUInt32 color = 0;
  OdCmEntityColor printed;
  if (OdGiContextForDgDatabaseToPlotStyleSupport::cachedPlotStyleColor(cell, context, printed))
  {
    // Printed with a colour of its print style: the leaf's colour is not
    // used, and the material follows the printed colour.
    traits.setTrueColor(printed);
    if (printed.isByColor())
      color = (OdUInt32(0xC2) << 24) | (OdUInt32(printed.red()) << 16) | (OdUInt32(printed.green()) << 8) |
              printed.blue();
    else
      color = (OdUInt32(0xC3) << 24) | static_cast<OdUInt32>(printed.colorIndex() & 0xFFFF);
  }
  else
  {
    color = odDgLeafDrawColor(cell, leaf);
    // A by-cell colour of a leaf of a cell in a model, or of a cell in no
    // database, has no cell to take its colour from: it is drawn as colour
    // index 0, resolved as the leaf's own colour would be.
    const OdGiContextForDgDatabase* dgContext =
        OdGiContextForDgDatabase::fromContext(const_cast<OdGiContext*>(context));
    if (leaf.getColorIndex() == kByCell && color == (OdUInt32(0xC3) << 24) && dgContext && level)
    {
      OdCmEntityColor zero;
      if (dgContext->resolveColor(0, zero, level, aux.get(), true, db ? db : leaf.database()))
        traits.setTrueColor(zero);
    }
    // The leaf's own traits leave an extended colour to the colour table.
    if ((color >> 24) == 0xC2)
      traits.setTrueColor(OdCmEntityColor(static_cast<OdUInt8>(color >> 16), static_cast<OdUInt8>(color >> 8),
                                          static_cast<OdUInt8>(color)));
  }
  if (traits.material() || !db)
    return;
  // The colour decides the lookup: an index, the level's index, or red,
  // green and blue (an extended colour counts as its red, green and blue).
  OdUInt32 index = 0x100;
  OdUInt32 rgb = 0;
  bool byRgb = false;
  switch (color >> 24)
  {
  case 0xC3:
  case 0xC7:
    index = color & 0xFFFFFF;
    break;
  case 0xC0:
    index = levelColor;
    break;
  case 0xC2:
    byRgb = true;
    rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    break;
  default:
    break;
  }
  // A by-cell colour that stays by cell names no colour to look up.
  if (!byRgb && index == 0x100)
    return;
  OdDgDatabaseMaterialSources sources(db);
  if (!byRgb && index > 255)
    byRgb = sources.trueColorOf(index, rgb);
  const OdDgElementId material =
      byRgb ? sources.assignedByTrueColor(levelId, rgb) : sources.assignedByIndex(levelId, index);
  if (!material.isNull())
  {
    traits.setMaterial(stubOf(material));
    return;
  }
  // A palette colour of pure white takes the database's white material.
  if (index > 255 || !OdDgColorTable::isCorrectIndex(db, index))
    return;
  if ((OdDgColorTable::lookupRGB(db, index) & 0xFFFFFF) != 0xFFFFFF)
    return;
  const OdDgElementId white = db->getDefaultWhiteMaterialId();
  if (!white.isNull())
    traits.setMaterial(stubOf(white));
}
