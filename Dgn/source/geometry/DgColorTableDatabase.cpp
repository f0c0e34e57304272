// The colour table of a database: made on the first request for write,
// with the colours the drawing showed until then. And the extended colours:
// the file keeps them as a true-colour X-attribute of its design file
// header.
#include <algorithm>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "elements/DgCmColor.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeCreation.h"
#include "geometry/DgColorTableElement.h"
#include "record/DgXAttributes.h"
#include "tables/DgColorTable.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTables.h"
#include "OdError.h"

OdSmartPtr<OdDgColorTable> OdDgDatabase::getColorTable(int mode)
{
  if (m_colorTableId.isNull() && mode == kDgOpenForWrite)
  {
    // The colours are those index colours stood for until now: the drawing
    // palette or the default DGN palette, so nothing drawn changes colour.
    OdDgElementPtr table =
        odDgCreateNewElementFromRecord(odDgNewColorTableRecordBytes(odDgCurrentPalette(this)));
    if (table.isNull() || !table->isKindOf(OdDgColorTable::desc()))
      throw OdError(eNotThatKindOfClass);
    addElement(table.get(), 0);
    m_colorTableId = table->elementId();
    // Stored with the non-model elements, so a save keeps it.
    m_nonModel.push_back(m_colorTableId);
  }
  if (m_colorTableId.isNull())
    return OdSmartPtr<OdDgColorTable>();
  return odDgCastTable<OdDgColorTable>(createdTable(m_colorTableId, OdDgColorTable::desc(), mode, false));
}

namespace
{
constexpr OdUInt32 kTrueColorHandler = 0x57090000;

// The colours of one stored true-colour X-attribute; false when it is of
// another class (the handler's class not registered) or holds no colour.
bool readTrueColors(const OdDgXAttributeEntry& entry, std::vector<OdDgCmColor>& colors, OdString& why)
{
  colors.clear();
  OdDgXAttributePtr x = odDgCreateXAttribute(entry.handlerId, entry.xAttributeId, entry.data.data(), entry.data.size());
  OdRxClass* cls = OdDgTrueColorXAttribute::desc();
  if (x.isNull() || !cls || !x->isKindOf(cls))
  {
    why = OdString("of class ") + (x.isNull() ? OdString("none") : x->isA()->name());
    return false;
  }
  if (!static_cast<const OdDgTrueColorXAttribute*>(x.get())->getColors(colors))
  {
    why = OdString("that holds no readable colour");
    return false;
  }
  return true;
}

void loadTrueColors(OdDgDatabase& db, const OdDgElement& header)
{
  const std::vector<OdDgXAttributeEntry> lists = header.getXAttributes(kTrueColorHandler);
  if (lists.empty())
    return;
  // The file's reader takes the first list; so does this one.
  std::vector<OdDgCmColor> colors;
  OdString why;
  if (!readTrueColors(lists.front(), colors, why))
  {
    // The elements keep their colour numbers and draw their fallback
    // index; the list stays in the header for a save to write back.
    db.warning(OdString("The extended colour list ") + why + OdString(" is kept as it is"));
    return;
  }
  db.trueColors().assign(colors);
}

void storeTrueColors(OdDgDatabase& db, OdDgElement& header)
{
  OdDgTrueColors& trueColors = db.trueColors();
  if (!trueColors.isChanged())
    return;
  const std::vector<OdDgCmColor> colors = trueColors.colors();
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = header.xAttributeSet();
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
  {
    db.warning(OdString("The design file header's X-attributes do not read: the extended colours are not saved"));
    return;
  }
  if (bytes.empty())
    set.setOwnerHandle(header.elementId().getHandle());
  OdDgXAttributeEntry written;
  written.handlerId = kTrueColorHandler;
  if (!colors.empty())
  {
    OdRxClass* cls = OdDgTrueColorXAttribute::desc();
    if (!cls)
      throw OdError(eNotInitializedYet);
    OdSmartPtr<OdDgTrueColorXAttribute> x = OdDgTrueColorXAttribute::cast(cls->create().get());
    if (x.isNull())
      throw OdError(eNotThatKindOfClass);
    x->setColors(colors);
    written.data = x->getData();
  }
  // The first list of the handler is the one a read takes: a list that
  // read is replaced in its place, under its id; one that did not read
  // moves behind the new list, kept as it was.
  std::size_t first = set.entries().size();
  OdUInt32 nextId = 0;
  for (std::size_t i = 0; i < set.entries().size(); ++i)
  {
    const OdDgXAttributeEntry& e = set.entries()[i];
    if (e.handlerId != kTrueColorHandler)
      continue;
    if (first == set.entries().size())
      first = i;
    nextId = std::max(nextId, e.xAttributeId + 1);
  }
  std::vector<OdDgCmColor> old;
  OdString why;
  if (first < set.entries().size() && readTrueColors(set.entries()[first], old, why))
  {
    if (colors.empty())
      set.removeAt(first);
    else
      set.setDataAt(first, written.data);
  }
  else if (!colors.empty())
  {
    written.xAttributeId = nextId;
    std::vector<OdDgXAttributeEntry> behind(set.entries().begin() + static_cast<std::ptrdiff_t>(first),
                                            set.entries().end());
    while (set.entries().size() > first)
      set.removeAt(first);
    set.append(written);
    for (const OdDgXAttributeEntry& e : behind)
      set.append(e);
  }
  header.setXAttributeSet(set.toBytes());
}
} // namespace

void odDgRegisterColorTableDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgColorTableClass] = &OdDgColorTable::desc;
  hooks.loadTrueColors = &loadTrueColors;
  hooks.storeTrueColors = &storeTrueColors;
}
