// The table's data written into element schema instances, one X-attribute
// each, before the element is stored; the prototype index the instances
// name; what a table names for a copy.
#include <map>
#include <utility>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "elements/DgWriteModeScope.h"
#include "record/DgDisplayHead.h"
#include "extensions/DgExtendedTypeXAttribute.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "OdError.h"
#include "registry/DgElementTypeTable.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgFiler.h"
#include "tables/DgTables.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrivateSchema.h"
#include "elements/DgRegisteredObject.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTableSchemas.h"

namespace
{
// The save adds an attribute under this handler only when the element has none, and never removes
// one.
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;
constexpr OdUInt32 kTableExtendedType = 0x592D0000;
// Listed for removal on every rebuild, so the stored drawing goes even when no new one can be
// recorded.
constexpr OdUInt32 kGeometryCacheHandler = kOdDgGeometryCacheHandlerId;
// How the stored drawing of a table is recorded: the regeneration type the
// recorder answers, and the version word the cache is written with.
constexpr OdInt32 kCacheRegenType = 2;
constexpr OdUInt16 kCacheVersion = 0xD02;
// Sizes that differ from the default by no more than this count as the default and get no instance
// of their own.
constexpr double kSizeTolerance = 1e-10;

// Fill colour to key, the reverse of the map the loader builds. Looking up by colour lets cells of
// one colour share a single fill record.
typedef std::map<OdUInt32, OdInt32> FillKeys;
// Key to symbology. The map is walked in ascending key order, so the lowest matching key wins and
// the table default under key 0 is tried first.
typedef std::map<OdUInt32, OdDgTableCellSymbology> SymbologyKeys;
// Instances of one kind in the order they were built. They carry no prototype id or attribute id
// until saveDataToSchemas stamps them.
typedef std::vector<OdDgElementSchemaXAttributePtr> Instances;

// The schema laid out against the prototype (when there is one) and
// wrapped in its X-attribute; ids are stamped once all are built.
void wrap(Instances& out, const OdSmartPtr<OdDgPrototypeBasedElementSchema>& schema,
          const OdDgPrototypeElementPtr& prototype)
{
  // Outside a database there is no prototype, and the schema is then wrapped without being laid
  // out against one.
  if (prototype)
    schema->applyPrototype(prototype);
  OdDgElementSchemaXAttributePtr x = odDgCreateRegistered<OdDgElementSchemaXAttribute>();
  x->setSchema(schema);
  out.push_back(x);
}

// Two values that both follow the table are equal whatever numbers they hold; one that follows and
// one that is set are never equal. By-default 3 and by-default 7 match, but by-default 3 and an
// own 3 do not, because only the first changes with the table.
bool sameValue(bool aByDefault, bool bByDefault, OdInt64 a, OdInt64 b)
{
  if (aByDefault || bByDefault)
    return aByDefault && bByDefault;
  return a == b;
}

// Visibility is compared first and has no by-default form, so a hidden edge that takes everything
// else from the table still differs from key 0 and gets a key of its own.
bool sameSymbology(const OdDgTableCellSymbology& a, const OdDgTableCellSymbology& b)
{
  return a.isVisible() == b.isVisible() &&
         sameValue(a.isColorByDefault(), b.isColorByDefault(), a.getColorIndex(), b.getColorIndex()) &&
         sameValue(a.isLineStyleByDefault(), b.isLineStyleByDefault(), a.getLineStyleEntryId(),
                   b.getLineStyleEntryId()) &&
         sameValue(a.isWeightByDefault(), b.isWeightByDefault(), a.getLineWeight(), b.getLineWeight());
}

// Linear search by value. The signed 64-bit result holds every unsigned 32-bit key and leaves -1
// free to mean that no entry matches.
OdInt64 findSymbologyKey(const SymbologyKeys& map, const OdDgTableCellSymbology& value)
{
  for (const auto& entry : map)
    if (sameSymbology(entry.second, value))
      return entry.first;
  return -1;
}

void saveSymbologyEntry(Instances& out, const OdDgTableCellSymbology& value, OdUInt32 key,
                        const OdDgPrototypeElementPtr& prototype)
{
  OdDgSymbologyTableElementSchemaPtr s = odDgCreateRegistered<OdDgSymbologyTableElementSchema>();
  s->setKey(static_cast<OdInt32>(key));
  s->setColor(static_cast<OdInt32>(value.getColorIndex()));
  s->setLineStyle(value.getLineStyleEntryId());
  s->setWeight(static_cast<OdInt32>(value.getLineWeight()));
  // The absent flags carry the by-default state. The loader turns them back into it, except for
  // key 0, which it treats as following the table in any case.
  s->setColorAbsent(value.isColorByDefault());
  s->setLineStyleAbsent(value.isLineStyleByDefault());
  s->setWeightAbsent(value.isWeightByDefault());
  s->setVisible(value.isVisible());
  wrap(out, s, prototype);
}

// The cells row by row, each row column by column.
template <class Visit> void forEachCell(const OdDgTableElementImpl& table, Visit visit)
{
  for (OdUInt32 r = 0; r < table.getRowCount(); ++r)
    for (OdUInt32 c = 0; c < table.getColumnCount(); ++c)
    {
      OdDgTableCellElementImplPtr cell = table.getCell(r, c);
      // A hole in the grid ends the save with an error. All visits happen while instances are
      // still being collected, so the element's stored attributes are not yet touched.
      if (cell.isNull())
        throw OdError(eInvalidIndex);
      visit(*cell);
    }
}

void saveMergesToSchemas(const OdDgTableElementImpl& table, Instances& out, const OdDgPrototypeElementPtr& prototype)
{
  for (OdUInt32 i = 0; i < table.getMergeCount(); ++i)
  {
    const OdDgTableElementMerge merge = table.getMerge(i);
    OdDgMergeDataTableElementSchemaPtr s = odDgCreateRegistered<OdDgMergeDataTableElementSchema>();
    s->setRowIndex(static_cast<OdInt32>(merge.getRowIndex()));
    s->setColIndex(static_cast<OdInt32>(merge.getColumnIndex()));
    s->setRowCount(static_cast<OdInt32>(merge.getRowCount()));
    s->setColCount(static_cast<OdInt32>(merge.getColumnCount()));
    wrap(out, s, prototype);
  }
}

void saveFillsToSchemas(const OdDgTableElementImpl& table, Instances& out, FillKeys& fills,
                        const OdDgPrototypeElementPtr& prototype)
{
  // Keys start at 1, which leaves 0 free for fillKeyOf to mean no fill.
  OdInt32 next = 1;
  // One record per distinct colour, numbered by first use: odd rows, then even rows, then the
  // cells. With odd and even rows both of colour 5 and one cell of colour 7, two records are
  // written, 5 under key 1 and 7 under key 2.
  auto add = [&](OdUInt32 color) {
    if (fills.count(color))
      return;
    OdDgFillTableElementSchemaPtr s = odDgCreateRegistered<OdDgFillTableElementSchema>();
    s->setKey(next);
    s->setColor(static_cast<OdInt32>(color));
    wrap(out, s, prototype);
    fills[color] = next++;
  };
  if (table.oddRowFillOn)
    add(table.oddRowFillColor);
  if (table.evenRowFillOn)
    add(table.evenRowFillColor);
  forEachCell(table, [&](const OdDgTableCellElementImpl& cell) {
    if (cell.hasFill())
      add(cell.getFillColor());
  });
}

// Whether the text symbology (key 1) was written.
bool saveSymbologyToSchemas(const OdDgTableElementImpl& table, Instances& out, SymbologyKeys& map,
                            const OdDgPrototypeElementPtr& prototype)
{
  OdDgTableCellSymbology edges;
  edges.setColorIndex(table.defaultEdgeColor);
  edges.setLineStyleEntryId(table.defaultEdgeLineStyle);
  edges.setLineWeight(table.defaultEdgeWeight);
  edges.setVisible(true);
  // The record must be written before the by-default flags are set below: it carries the table's
  // actual colour, style and weight, while the map entry serves only for matching edges.
  saveSymbologyEntry(out, edges, 0, prototype);
  // Visible edges that take every value from the table find key 0.
  edges.setColorByDefault(true);
  edges.setLineStyleByDefault(true);
  edges.setWeightByDefault(true);
  map[0] = edges;
  OdUInt32 next = 1;
  // Text that takes both colour and weight from the table needs no record. Key 1 is then free and
  // may go to an ordinary edge symbology, so the caller has to be told which case holds.
  const bool textSymbology = !table.textColorByDefault || !table.textWeightByDefault;
  if (textSymbology)
  {
    OdDgTableCellSymbology text;
    text.setColorIndex(table.textColor);
    text.setLineStyleEntryId(0);
    text.setLineWeight(table.textWeight);
    text.setColorByDefault(table.textColorByDefault);
    // Only colour and weight are read back for text, so its line style is left to the table.
    text.setLineStyleByDefault(true);
    text.setWeightByDefault(table.textWeightByDefault);
    text.setVisible(true);
    saveSymbologyEntry(out, text, 1, prototype);
    // Text goes into the same map as the edges, so an edge that looks exactly like the text reuses
    // key 1 instead of getting a second record.
    map[1] = text;
    next = 2;
  }
  forEachCell(table, [&](const OdDgTableCellElementImpl& cell) {
    const OdDgTableCellSymbology sides[4] = {cell.getTopEdgeSymbology(), cell.getBottomEdgeSymbology(),
                                             cell.getLeftEdgeSymbology(), cell.getRightEdgeSymbology()};
    // Each new side enters the map before the next is looked at, so four equal sides of one cell
    // yield one record. Once all cells are visited, every side has a match in the map, which
    // saveEdgeRunsToSchemas relies on.
    for (const OdDgTableCellSymbology& side : sides)
      if (findSymbologyKey(map, side) < 0)
      {
        saveSymbologyEntry(out, side, next, prototype);
        map[next++] = side;
      }
  });
  return textSymbology;
}

// Gives 0 for a fill that is switched off or has no record. The loader looks at the use flag
// before the key, so a 0 stored with a fill that is off is never looked up.
OdInt32 fillKeyOf(const FillKeys& fills, bool on, OdUInt32 color)
{
  if (!on)
    return 0;
  const auto found = fills.find(color);
  return found == fills.end() ? 0 : found->second;
}

// Needs the finished fill map and the answer of saveSymbologyToSchemas, since this record names
// fills and text symbology by key. The row and column counts stored here are what the loader
// builds its grid from before it applies any other record.
void saveTableDataToSchema(const OdDgTableElementImpl& table, Instances& out, const FillKeys& fills,
                           bool textSymbology, const OdDgPrototypeElementPtr& prototype)
{
  OdDgTableDataTableElementSchemaPtr s = odDgCreateRegistered<OdDgTableDataTableElementSchema>();
  s->setAnnotationScale(table.annotationScale);
  s->setUseAnnotationScale(table.annotationScaleOn);
  s->setRowCount(static_cast<OdInt32>(table.getRowCount()));
  s->setColumnCount(static_cast<OdInt32>(table.getColumnCount()));
  s->setTextStyleId(table.textStyleId);
  s->setOrigin(table.origin);
  s->setRotation(table.rotation);
  s->setTitleRowCount(static_cast<OdInt32>(table.titleRowCount));
  s->setHeaderRowCount(static_cast<OdInt32>(table.headerRowCount));
  s->setFooterRowCount(static_cast<OdInt32>(table.footerRowCount));
  s->setHeaderColumnCount(static_cast<OdInt32>(table.headerColumnCount));
  s->setFooterColumnCount(static_cast<OdInt32>(table.footerColumnCount));
  s->setBreakType(table.breakType);
  s->setBreakPosition(table.breakPosition);
  s->setBreakLength(table.breakLength);
  s->setBreakGap(table.breakGap);
  s->setRepeatHeaders(table.repeatHeaders);
  s->setRepeatFooters(table.repeatFooters);
  s->setDefaultColumnWidth(table.defaultColumnWidth);
  s->setDefaultRowHeight(table.defaultRowHeight);
  s->setDefaultMarginTop(table.defaultMarginTop);
  s->setDefaultMarginBottom(table.defaultMarginBottom);
  s->setDefaultMarginLeft(table.defaultMarginLeft);
  s->setDefaultMarginRight(table.defaultMarginRight);
  s->setOddFillSymbKey(fillKeyOf(fills, table.oddRowFillOn, table.oddRowFillColor));
  s->setUseOddFill(table.oddRowFillOn);
  s->setEvenFillSymbKey(fillKeyOf(fills, table.evenRowFillOn, table.evenRowFillColor));
  s->setUseEvenFill(table.evenRowFillOn);
  s->setTitleRowTextStyle(table.titleRowTextStyle);
  s->setHeaderRowTextStyle(table.headerRowTextStyle);
  s->setFooterRowTextStyle(table.footerRowTextStyle);
  s->setHeaderColTextStyle(table.headerColumnTextStyle);
  s->setFooterColTextStyle(table.footerColumnTextStyle);
  s->setBackupTextHeight(table.backupTextHeight);
  // The loader takes -1 as no text symbology and falls back to key 0. Writing 1 here without a
  // text record could make the text take the look of an edge that happens to own key 1.
  s->setTextSymbKey(textSymbology ? 1 : -1);
  wrap(out, s, prototype);
}

// The loader starts each line at the default size and unlocked, so only a departure from that
// needs a record. With a default of 2.0, an unlocked 2.0 is left out, an unlocked 2.5 is written,
// and a locked 2.0 is written too, as its lock would otherwise be lost.
bool ownSize(double size, double defaultSize, bool locked)
{
  return locked || size > defaultSize + kSizeTolerance || size < defaultSize - kSizeTolerance;
}

// One instance per row (column) whose size is locked or not the default.
// `sizeOf` gives a line's size and lock; `fill` writes them.
template <class Schema, class SizeOf, class Fill>
void saveSizesToSchemas(OdUInt32 count, double defaultSize, SizeOf sizeOf, Fill fill, Instances& out,
                        const OdDgPrototypeElementPtr& prototype)
{
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const std::pair<double, bool> size = sizeOf(i);
    if (!ownSize(size.first, defaultSize, size.second))
      continue;
    OdSmartPtr<Schema> s = odDgCreateRegistered<Schema>();
    // Lines at the default are skipped, so a record's place in the list says nothing about its
    // line; the index does.
    s->setIndex(static_cast<OdInt32>(i));
    fill(*s, size.first, size.second);
    wrap(out, s, prototype);
  }
}

void saveRowsToSchemas(const OdDgTableElementImpl& table, Instances& out, const OdDgPrototypeElementPtr& prototype)
{
  saveSizesToSchemas<OdDgRowTableElementSchema>(
      table.getRowCount(), table.defaultRowHeight,
      [&](OdUInt32 i) {
        OdDgTableRowElementImplPtr row = table.getRow(i);
        if (row.isNull())
          throw OdError(eInvalidIndex);
        return std::make_pair(row->getHeight(), row->getHeightLock());
      },
      [](OdDgRowTableElementSchema& s, double height, bool lock) {
        s.setHeight(height);
        s.setHeightLock(lock);
      },
      out, prototype);
}

void saveColumnsToSchemas(const OdDgTableElementImpl& table, Instances& out, const OdDgPrototypeElementPtr& prototype)
{
  saveSizesToSchemas<OdDgColumnTableElementSchema>(
      table.getColumnCount(), table.defaultColumnWidth,
      [&](OdUInt32 i) {
        OdDgTableColumnElementImplPtr column = table.getColumn(i);
        if (column.isNull())
          throw OdError(eInvalidIndex);
        return std::make_pair(column->getWidth(), column->getWidthLock());
      },
      [](OdDgColumnTableElementSchema& s, double width, bool lock) {
        s.setWidth(width);
        s.setWidthLock(lock);
      },
      out, prototype);
}

void saveCellsToSchemas(const OdDgTableElementImpl& table, Instances& out, const FillKeys& fills,
                        const OdDgPrototypeElementPtr& prototype)
{
  forEachCell(table, [&](OdDgTableCellElementImpl& cell) {
    OdDgCellTableElementSchemaPtr s;
    // The cell lays its schema out against the prototype itself.
    if (!cell.saveToSchema(s, fills, prototype) || s.isNull())
      return;
    // The attribute is made here and not through wrap, which would lay the schema out a second
    // time.
    OdDgElementSchemaXAttributePtr x = odDgCreateRegistered<OdDgElementSchemaXAttribute>();
    x->setSchema(s);
    out.push_back(x);
  });
}

// (key, length) runs of equal neighbours.
std::vector<std::pair<OdUInt32, OdUInt32>> runsOf(const std::vector<OdUInt32>& keys)
{
  // Keys 0 0 2 2 2 0 become (0,2) (2,3) (0,1). The lengths add up to the number of keys, so a
  // caller can recover each start by summing them; an empty input gives no runs.
  std::vector<std::pair<OdUInt32, OdUInt32>> runs;
  for (OdUInt32 key : keys)
    if (!runs.empty() && runs.back().first == key)
      ++runs.back().second;
    else
      runs.emplace_back(key, 1);
  return runs;
}

// Turns the cell edges into grid lines of symbology keys and writes each line as runs. A grid of 2
// rows and 3 columns has 3 horizontal lines of 3 keys and 4 vertical lines of 2 keys.
void saveEdgeRunsToSchemas(const OdDgTableElementImpl& table, Instances& out, const SymbologyKeys& map,
                           const OdDgPrototypeElementPtr& prototype)
{
  const OdUInt32 rows = table.getRowCount();
  const OdUInt32 columns = table.getColumnCount();
  auto keyOf = [&](const OdDgTableCellSymbology& s) {
    const OdInt64 key = findSymbologyKey(map, s);
    // The map was filled from the same cells, so a match is expected; anything unmatched falls
    // back to the table default, key 0.
    return key < 0 ? 0u : static_cast<OdUInt32>(key);
  };
  auto cellAt = [&](OdUInt32 r, OdUInt32 c) {
    OdDgTableCellElementImplPtr cell = table.getCell(r, c);
    if (cell.isNull())
      throw OdError(eInvalidIndex);
    return cell;
  };
  std::vector<std::vector<OdUInt32>> horizontal(rows + 1), vertical;
  for (OdUInt32 c = 0; c < columns && rows; ++c)
    horizontal[0].push_back(keyOf(cellAt(0, c)->getTopEdgeSymbology()));
  // A line between two rows is taken from the bottom edges of the row above it. On loading, the
  // run sets both the bottom of that row and the top of the next, so one record serves both cells.
  for (OdUInt32 r = 0; r < rows; ++r)
    for (OdUInt32 c = 0; c < columns; ++c)
      horizontal[r + 1].push_back(keyOf(cellAt(r, c)->getBottomEdgeSymbology()));
  // Without columns there is no cell at column 0 to read a left edge from, so the vertical lines
  // stay empty and none is written.
  if (columns)
  {
    vertical.resize(columns + 1);
    for (OdUInt32 r = 0; r < rows; ++r)
    {
      vertical[0].push_back(keyOf(cellAt(r, 0)->getLeftEdgeSymbology()));
      // Inner vertical lines come from the right edges of the column before them, in the same way
      // as the horizontal ones come from the row above.
      for (OdUInt32 c = 0; c < columns; ++c)
        vertical[c + 1].push_back(keyOf(cellAt(r, c)->getRightEdgeSymbology()));
    }
  }
  // Leaving out an all-default line loses nothing, because the loader gives every edge the key 0
  // symbology before it applies the runs. A mixed line is written whole, its default runs
  // included: keys 0 0 2 2 2 0 give three records starting at 0, 2 and 5.
  auto writeLine = [&](const std::vector<OdUInt32>& keys, OdUInt32 line, bool alongRow) {
    const auto runs = runsOf(keys);
    // An empty line, or one all of default symbology, says nothing.
    if (runs.empty() || (runs.size() == 1 && runs[0].first == 0))
      return;
    OdInt32 start = 0;
    for (const auto& run : runs)
    {
      OdDgEdgeRunTableElementSchemaPtr s = odDgCreateRegistered<OdDgEdgeRunTableElementSchema>();
      const OdInt32 host = line == 0 ? 0 : static_cast<OdInt32>(line - 1);
      if (alongRow)
      {
        s->setHostType(line == 0 ? OdDgEdgeRunTableElementSchema::kRowTop : OdDgEdgeRunTableElementSchema::kRowBottom);
        s->setRowIndex(host);
        s->setColIndex(start);
      }
      else
      {
        s->setHostType(line == 0 ? OdDgEdgeRunTableElementSchema::kColumnLeft
                                 : OdDgEdgeRunTableElementSchema::kColumnRight);
        s->setColIndex(host);
        s->setRowIndex(start);
      }
      // With this flag set the loader takes the host index as 0, which is the index the outermost
      // line has.
      s->setHostAbsent(line == 0);
      s->setSpan(static_cast<OdInt32>(run.second));
      s->setSymbKey(static_cast<OdInt32>(run.first));
      // An absent key reads back as 0, so default stretches inside a mixed line return to the
      // table default.
      s->setSymbKeyAbsent(run.first == 0);
      wrap(out, s, prototype);
      start += static_cast<OdInt32>(run.second);
    }
  };
  for (OdUInt32 l = 0; l < horizontal.size(); ++l)
    writeLine(horizontal[l], l, true);
  for (OdUInt32 k = 0; k < vertical.size(); ++k)
    writeLine(vertical[k], k, false);
}

// Null for a table with no element or whose element is outside any database. Collecting references
// and building the instances both go on without the database part in that case.
OdDgDatabase* databaseOf(const OdDgTableElementImpl& table)
{
  return table.element() ? table.element()->database() : nullptr;
}

// Puts propagation back on however the save ends.
class PropagationOff
{
public:
  explicit PropagationOff(OdDgTableElementImpl& table) : m_table(table) { m_table.setPropagateChanges(false); }
  // Switches propagation on without regard to how it stood before, so an inner guard on the same
  // table would end the effect of an outer one early.
  ~PropagationOff() { m_table.setPropagateChanges(true); }
  PropagationOff(const PropagationOff&) = delete;
  PropagationOff& operator=(const PropagationOff&) = delete;

private:
  OdDgTableElementImpl& m_table;
};
} // namespace

// Settles only the prototype index, creating the prototype when the lookup answers 0. The
// instances themselves are built in saveDataToSchemas, which looks the index up again and does not
// depend on this call.
void OdDgTableElementImpl::prepareForSave()
{
  if (!isDataChanged())
    return;
  OdDgDatabase* db = databaseOf(*this);
  prototypeId = getTablePrivateSchemaIndex(db);
  if (prototypeId == 0)
    prototypeId = createTablePrivateSchema(db);
}

// Reports the ids a copy of this table has to bring along or translate: those common to all
// elements, then the prototype, the text and line styles, and last whatever each cell names.
void OdDgTableElementImpl::collectReferences(OdDgFiler* filer)
{
  // Nothing to report to.
  if (!filer)
    return;
  // What every element names first: the targets of its dependency
  // linkages, its item types and its element template, as the clone of any
  // element follows them.
  if (const OdDgElement* e = element())
  {
    const auto report = [filer](const OdDgElementId& id) {
      if (!id.isNull())
        filer->writeIdB(id);
    };
    e->collectDependencyReferences(report);
    e->collectXAttributeReferences(report);
  }
  // The prototype and the styles live in a database; a table outside one
  // still reports its cells' references (each answers for itself).
  if (OdDgDatabase* db = databaseOf(*this))
  {
    OdDgPrototypeElementTablePtr prototypes = db->getPrototypeElementTable(kDgOpenForWrite);
    OdDgElementId prototype =
        prototypes.isNull() ? OdDgElementId() : prototypes->getAt(OdDgTablePrivateSchema::kName);
    // The instances are laid out by the prototype, so a database that lacks it gets one here, and
    // the name is looked up again to obtain the new element's id.
    if (prototype.isNull() && !prototypes.isNull())
    {
      createTablePrivateSchema(db);
      prototype = prototypes->getAt(OdDgTablePrivateSchema::kName);
    }
    if (!prototype.isNull())
      filer->writeIdB(prototype);
    OdDgDatabase::collectTextStyleForClone(static_cast<OdUInt32>(textStyleId), db, filer);
    // A band style of -1 names no style and is skipped, whereas the table's own text style is
    // reported whatever its value.
    for (OdInt32 style : {titleRowTextStyle, headerRowTextStyle, footerRowTextStyle, headerColumnTextStyle,
                          footerColumnTextStyle})
      if (style != -1)
        OdDgDatabase::collectTextStyleForClone(static_cast<OdUInt32>(style), db, filer);
    OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(defaultEdgeLineStyle), db, filer);
  }
  // A missing cell is passed over here, unlike in the save, where it is an error.
  for (OdUInt32 r = 0; r < getRowCount(); ++r)
    for (OdUInt32 c = 0; c < getColumnCount(); ++c)
      if (OdDgTableCellElementImplPtr cell = getCell(r, c))
        cell->collectReferences(filer);
}

void OdDgTableElementImpl::preWriteFields(OdDgFiler* filer)
{
  // The file writer stores elements without a filer, and it is the only
  // store there is. A filer that reaches the table carries the element's
  // state elsewhere: an undo image, the id translation of an undo, the
  // image of a hand-over, a copy or a clone. None of them is this element
  // being saved, and a rebuild there would change it (its instances, its
  // cache and its change flags) outside any save.
  if (filer || !isDataChanged())
    return;
  // Declared before the work so that it is destroyed after the change flags are cleared, or when
  // the save throws.
  PropagationOff off(*this);
  saveDataToSchemas();
  // Reached only when the rebuild succeeded. If it throws, the table stays marked as changed and a
  // later save tries again.
  setAllDataChanged(false);
}

// Builds all records in memory, numbers and serialises them, adds a fresh drawing and, if missing,
// the extended type, and then replaces the element's attributes in one step. An error before that
// step leaves the stored attributes as they were.
void OdDgTableElementImpl::saveDataToSchemas()
{
  if (!m_element)
    throw OdError(eNullObjectPointer);
  // Without a database the prototype stays null and the index keeps the value it already had, and
  // that value is stamped on the instances.
  OdDgDatabase* db = databaseOf(*this);
  // The index the instances name is settled before any is stamped.
  if (db)
  {
    const OdUInt16 found = getTablePrivateSchemaIndex(db);
    prototypeId = found != 0 ? found : createTablePrivateSchema(db);
  }
  OdDgPrototypeElementPtr prototype;
  if (db)
  {
    OdDgPrototypeElementTablePtr prototypes = db->getPrototypeElementTable(kDgOpenForWrite);
    const OdDgElementId id =
        prototypes.isNull() ? OdDgElementId() : prototypes->getAt(OdDgTablePrivateSchema::kName);
    if (!id.isNull())
      prototype = OdDgPrototypeElement::cast(id.openObject().get());
  }

  // Every instance is built before anything of the element changes; the
  // fill map must exist before the cells and the table data, the
  // symbology map before the table data and the edge runs.
  Instances merges, fills, symbology, tableData, rows, columns, cells, edgeRuns;
  FillKeys fillMap;
  SymbologyKeys symbologyMap;
  saveMergesToSchemas(*this, merges, prototype);
  saveFillsToSchemas(*this, fills, fillMap, prototype);
  // Has to run before the table data, which needs its answer, and before the edge runs, which look
  // every edge up in the map it fills.
  const bool textSymbology = saveSymbologyToSchemas(*this, symbology, symbologyMap, prototype);
  saveTableDataToSchema(*this, tableData, fillMap, textSymbology, prototype);
  saveRowsToSchemas(*this, rows, prototype);
  saveColumnsToSchemas(*this, columns, prototype);
  saveCellsToSchemas(*this, cells, fillMap, prototype);
  saveEdgeRunsToSchemas(*this, edgeRuns, symbologyMap, prototype);

  std::vector<OdDgXAttributeEntry> added;
  // One counter runs through all kinds, so no two instances share an id. With 1 table record, 2
  // columns, no rows and 6 cells, the ids are 0, then 1 and 2, then 3 to 8, and the edge runs
  // begin at 9.
  OdUInt32 k = 0;
  // The storage order differs from the build order above. That does no harm, since the loader
  // picks instances by schema id, kind by kind, and needs only the order within a kind.
  for (Instances* kind : {&tableData, &columns, &rows, &cells, &edgeRuns, &fills, &symbology, &merges})
    for (const OdDgElementSchemaXAttributePtr& x : *kind)
    {
      // The index must be set before the raw bytes are written below, as the entry stores those
      // bytes and not the object.
      x->setPrototypeId(prototypeId);
      x->setXAttributeId(k);
      OdBinaryData bytes;
      x->writeRawData(bytes);
      OdDgXAttributeEntry entry;
      entry.handlerId = OdDgElementSchemaXAttribute::kHandlerId;
      entry.xAttributeId = k++;
      entry.data.assign(bytes.begin(), bytes.end());
      added.push_back(entry);
    }
  // A drawing of the data about to be stored replaces the old caches, which
  // show the table as it was last stored. Without the recorder (the
  // services not started) the element is stored without one.
  const auto createCache = odDgElementHooks().createGraphicsCache;
  // An element without an id gets no drawing, and neither does one whose recorder answers null;
  // its data are stored all the same.
  if (createCache && !m_element->elementId().isNull())
  {
    OdDgTableElement* drawn = dynamic_cast<OdDgTableElement*>(m_element);
    if (!drawn)
      throw OdError_NotThatKindOfClass(m_element->isA(), OdDgTableElement::desc());
    {
      // This write scope covers only the range update and closes before the recorder runs; the
      // final swap opens its own.
      OdDgWriteModeScope write(*m_element);
      drawn->settleStoredRange();
    }
    OdSmartPtr<OdDgXAttribute> made = createCache(*drawn, kCacheRegenType, kCacheVersion);
    if (!made.isNull())
    {
      OdDgGeometryCacheXAttribute* cache = dynamic_cast<OdDgGeometryCacheXAttribute*>(made.get());
      if (!cache)
        throw OdError_NotThatKindOfClass(made->isA(), OdDgGeometryCacheXAttribute::desc());
      cache->setXAttributeId(0);
      OdDgXAttributeEntry entry;
      entry.handlerId = cache->getHandlerId();
      entry.xAttributeId = 0;
      cache->writeData(entry.data);
      added.insert(added.begin(), entry);
    }
  }
  // The extended type handler is deliberately not in this list: an attribute of that kind already
  // on the element is kept.
  std::vector<OdUInt32> removed{OdDgElementSchemaXAttribute::kHandlerId, kGeometryCacheHandler};
  // Since that attribute outlives the swap, it is added only when the element has none; otherwise
  // each save would supply another.
  if (!m_element->hasXAttribute(kExtendedTypeHandler))
  {
    OdSmartPtr<OdDgExtendedElementTypeXAttribute> type = odDgNewExtendedTypeXAttribute(kTableExtendedType);
    type->setExtendedTypeValue(0);
    type->setXAttributeId(1);
    OdBinaryData bytes;
    type->writeRawData(bytes);
    OdDgXAttributeEntry entry;
    entry.handlerId = kExtendedTypeHandler;
    entry.xAttributeId = 1;
    entry.data.assign(bytes.begin(), bytes.end());
    // Inserted at the front after the cache, so the final order is extended type, drawing if there
    // is one, then the schema instances.
    added.insert(added.begin(), entry);
  }
  // One swap: the old instances (and a geometry cache drawn from the old
  // data) give way only now.
  OdDgWriteModeScope write(*m_element);
  m_element->replaceXAttributes(removed, added);
}

// Gives the element a range only where its display header has none defined; a defined range stays
// untouched, and an element without a display header is left alone. Called before the drawing is
// recorded.
void OdDgTableElement::settleStoredRange()
{
  const CDGDispHeader* disp = getDisplayHeaderIfBlock();
  if (!disp)
    return;
  if (!disp->hasDefinedRange())
    refreshStoredRange();
}

void OdDgTableElement::prepareForSave()
{
  m_table->prepareForSave();
}

// Ties the table save to the file writer. The null filer passed by the hook is what preWriteFields
// recognises as a real save; with a filer it would return without doing anything.
void odDgRegisterTableElementHooks(OdDgElementTypeTable& table)
{
  OdDgKindHooks hooks;
  // The file writer reads the X-attribute set after the record: the
  // changed table data go into it first.
  hooks.recordWritten = [](const OdDgElement& element, OdDgByteArray&) {
    // The hook is registered by kind number, so the class is checked as well, and an element of
    // the kind that is no table passes through unchanged.
    if (const OdDgTableElement* tableElement = dynamic_cast<const OdDgTableElement*>(&element))
      tableElement->record().preWriteFields(nullptr);
  };
  table.registerKindHooks(106, hooks);
}
