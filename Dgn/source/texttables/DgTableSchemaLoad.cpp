// A text table rebuilt from the schema instances its element stores: the
// table-wide settings first, then rows and columns, the symbology and fill
// lists the cells and edges name by key, the cells, the edge runs and the
// merged ranges.
//
// The instances are read by the layouts of the database's private table
// prototype; each kind's schema id is looked up there by name, so a file
// whose prototype numbers its schemas differently still loads.
#include "texttables/DgTableElementGrid.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"

namespace
{
const wchar_t* const kPrivatePrototypeName = L"TextTableElementPrivateSchema";

// A damaged count must not make the load allocate without end: no real
// table comes near these, and beyond them the grid is not built.
const OdUInt64 kMaxLines = OdUInt64(1) << 16;
const OdUInt64 kMaxCells = OdUInt64(1) << 18;
} // namespace

// The element's schema instances of one load, with what their reading
// needs once per table: each kind's schema id and the prototype layouts
// the records name. Every instance is read at most once, by the one kind
// whose id it carries.
class OdDgTableSchemaInstances
{
public:
  OdDgTableSchemaInstances(const OdDgElement& element, OdDgDatabase* db) : m_element(element), m_db(db)
  {
    std::vector<OdSmartPtr<OdDgXAttribute>> all;
    try
    {
      all = element.getXAttributeObjects(OdDgElementSchemaXAttribute::kHandlerId);
    }
    catch (const OdError&)
    {
      warn("its schema instances could not be listed");
      return;
    }
    for (const OdSmartPtr<OdDgXAttribute>& x : all)
    {
      OdDgElementSchemaXAttributePtr instance = OdDgElementSchemaXAttribute::cast(x.get());
      if (instance.isNull())
        warn("an instance is not an element schema");
      else
        m_instances.push_back(instance);
    }
  }

  // Calls `apply` with each instance of the kind named `kind` that reads
  // as a schema of class S, in stored order, until it answers false. An
  // instance that fails to read or to apply is skipped with one warning.
  template <class S, class F> void forEach(const wchar_t* kind, F apply)
  {
    // The kind's id is compared as a signed 16-bit number with the stored
    // unsigned one: an id the prototype lacks (-1) matches nothing.
    const OdInt16 id = static_cast<OdInt16>(kindId(kind));
    if (id < 0)
      return;
    for (const OdDgElementSchemaXAttributePtr& x : m_instances)
    {
      if (x->getSchemaId() != static_cast<OdUInt16>(id))
        continue;
      try
      {
        const OdDgElementSchemaPtr schema = schemaOf(*x);
        OdSmartPtr<S> typed = S::cast(schema.get());
        // A record of the kind's id that does not read by its layout comes
        // back as a proxy that keeps its bytes: it is left out, said once.
        if (typed.isNull())
        {
          warn("an instance does not read; it is skipped");
          continue;
        }
        if (!apply(*typed, *x))
          return;
      }
      catch (const OdError&)
      {
        warn("an instance does not read; it is skipped");
      }
      catch (const std::exception&)
      {
        warn("an instance does not read; it is skipped");
      }
    }
  }

  void warn(const char* what) const
  {
    if (!m_db)
      return;
    char handle[32];
    std::snprintf(handle, sizeof handle, "%llX",
                  static_cast<unsigned long long>(static_cast<OdUInt64>(m_element.elementId().getHandle())));
    m_db->warning(OdString("Text table ") + OdString(handle) + OdString(": ") + OdString(what));
  }

private:
  OdInt32 kindId(const wchar_t* kind)
  {
    if (!m_prototypeLooked)
    {
      m_prototypeLooked = true;
      if (m_db)
      {
        const OdDgElementId id = odDgPrototypeTableGetAt(m_db, OdString(kPrivatePrototypeName));
        if (!id.isNull() && !id.isErased())
          m_prototype = OdDgPrototypeElement::cast(id.openObject().get());
      }
    }
    return m_prototype.isNull() ? -1 : m_prototype->getSchemaIdByName(OdString(kind));
  }

  // The record read by the prototype it names, looked up in the database
  // once per prototype: the records of one table name a few prototypes
  // many times over.
  OdDgElementSchemaPtr schemaOf(const OdDgElementSchemaXAttribute& x)
  {
    if (x.getPrototypeId() == 0)
      return x.getSchema(m_db);
    auto found = m_layouts.find(x.getPrototypeId());
    if (found == m_layouts.end())
    {
      OdDgPrototypeElementPtr prototype;
      try
      {
        prototype = odDgTablePrototypeElementAt(m_db, x.getPrototypeId());
      }
      catch (const OdError&)
      {
        // An id naming an element that is no prototype: its records are
        // not understood, like those of no prototype at all.
      }
      found = m_layouts.emplace(x.getPrototypeId(), prototype).first;
    }
    return odDgElementSchemaFor(x.getRecord(), x.getSchemaId(), found->second);
  }

  const OdDgElement& m_element;
  OdDgDatabase* m_db;
  std::vector<OdDgElementSchemaXAttributePtr> m_instances;
  bool m_prototypeLooked = false;
  OdDgPrototypeElementPtr m_prototype;
  std::map<OdUInt16, OdDgPrototypeElementPtr> m_layouts;
};

void OdDgTableElementImpl::loadSchemaInstances()
{
  // Nothing of an earlier state survives: the stored instances are the
  // whole table.
  m_cells.clear();
  m_rows.clear();
  m_columns.clear();
  m_merges.clear();
  if (!m_element)
    return;
  OdDgTableSchemaInstances list(*m_element, m_element->database());

  OdInt32 oddKey = -1, evenKey = -1, textKey = -1;
  loadTableDataSchema(list, oddKey, evenKey, textKey);
  loadColumnSchemas(list);
  loadRowSchemas(list);
  SymbologyMap symbologies;
  FillMap fills;
  collectSymbologySchemas(symbologies, list);
  collectFillSchemas(fills, list);
  applyDefaultSymbology(symbologies, textKey);
  resolveAlternateRowFills(fills, oddKey, evenKey);
  loadCellSchemas(list, fills);
  loadEdgeRunSchemas(list, symbologies);
  loadMergeSchemas(list);
}

void OdDgTableElementImpl::finishSchemaLoad()
{
  fillMissingDefaults();
  for (const auto& row : m_cells)
    for (const auto& cell : row)
      cell->buildTextNode();
  setAllDataChanged(false);
}

void OdDgTableElementImpl::loadTableDataSchema(OdDgTableSchemaInstances& list, OdInt32& oddKey, OdInt32& evenKey,
                                               OdInt32& textKey)
{
  oddKey = evenKey = textKey = -1;
  OdInt32 rowCount = 0, columnCount = 0;
  bool found = false;
  // The first instance is the table's; any later one is ignored.
  list.forEach<OdDgTableDataTableElementSchema>(
      L"TableData", [&](const OdDgTableDataTableElementSchema& s, const OdDgElementSchemaXAttribute& x) {
        found = true;
        prototypeId = x.getPrototypeId();
        annotationScaleOn = s.getUseAnnotationScale();
        annotationScale = s.getAnnotationScale();
        rowCount = s.getRowCount();
        columnCount = s.getColumnCount();
        textStyleId = s.getTextStyleId();
        origin = s.getOrigin();
        rotation = s.getRotation();
        titleRowCount = static_cast<OdUInt32>(s.getTitleRowCount());
        headerRowCount = static_cast<OdUInt32>(s.getHeaderRowCount());
        footerRowCount = static_cast<OdUInt32>(s.getFooterRowCount());
        headerColumnCount = static_cast<OdUInt32>(s.getHeaderColumnCount());
        footerColumnCount = static_cast<OdUInt32>(s.getFooterColumnCount());
        breakType = s.getBreakType();
        breakPosition = s.getBreakPosition();
        breakLength = s.getBreakLength();
        breakGap = s.getBreakGap();
        repeatHeaders = s.getRepeatHeaders();
        repeatFooters = s.getRepeatFooters();
        defaultColumnWidth = s.getDefaultColumnWidth();
        defaultRowHeight = s.getDefaultRowHeight();
        defaultMarginTop = s.getDefaultMarginTop();
        defaultMarginBottom = s.getDefaultMarginBottom();
        defaultMarginLeft = s.getDefaultMarginLeft();
        defaultMarginRight = s.getDefaultMarginRight();
        oddRowFillOn = s.getUseOddFill();
        evenRowFillOn = s.getUseEvenFill();
        oddKey = s.getOddFillSymbKey();
        evenKey = s.getEvenFillSymbKey();
        titleRowTextStyle = s.getTitleRowTextStyle();
        headerRowTextStyle = s.getHeaderRowTextStyle();
        footerRowTextStyle = s.getFooterRowTextStyle();
        headerColumnTextStyle = s.getHeaderColTextStyle();
        footerColumnTextStyle = s.getFooterColTextStyle();
        backupTextHeight = s.getBackupTextHeight();
        textKey = s.getTextSymbKey();
        return false;
      });
  if (!found)
    return;
  const OdUInt64 rows = static_cast<OdUInt32>(rowCount), columns = static_cast<OdUInt32>(columnCount);
  if (rowCount < 0 || columnCount < 0 || rows > kMaxLines || columns > kMaxLines || rows * columns > kMaxCells)
  {
    list.warn("its row or column count is out of bounds; the table is left empty");
    return;
  }
  createGrid(static_cast<OdUInt32>(rows), static_cast<OdUInt32>(columns));
}

void OdDgTableElementImpl::createGrid(OdUInt32 rowCount, OdUInt32 columnCount)
{
  for (OdUInt32 j = 0; j < rowCount; ++j)
  {
    OdDgTableRowElementImplPtr row = OdDgTableRowElementImpl::createObject();
    row->setTable(this);
    row->setRowIndex(j);
    row->setHeightLock(false);
    row->setHeightInternal(false, defaultRowHeight);
    m_rows.push_back(row);
  }
  for (OdUInt32 i = 0; i < columnCount; ++i)
  {
    OdDgTableColumnElementImplPtr column = OdDgTableColumnElementImpl::createObject();
    column->setTable(this);
    column->setColumnIndex(i);
    column->setWidthLock(false);
    column->setWidthInternal(false, defaultColumnWidth);
    m_columns.push_back(column);
  }
  // The types by the band counts, before any cell exists: the cells take
  // theirs from their row and column as they are placed.
  updateCellTypes();
  m_cells.reserve(rowCount);
  for (OdUInt32 j = 0; j < rowCount; ++j)
  {
    std::vector<OdDgTableCellElementImplPtr> cells;
    cells.reserve(columnCount);
    for (OdUInt32 k = 0; k < columnCount; ++k)
    {
      OdDgTableCellElementImplPtr cell = OdDgTableCellElementImpl::createObject();
      cell->initialize(j, k, this, false, defaultColumnWidth, defaultRowHeight);
      cells.push_back(cell);
    }
    m_cells.push_back(std::move(cells));
  }
}

namespace
{
// A row's or column's instance sets the size and lock of the line its
// index names, when the grid has it.
template <class S, class Line>
void applyLineInstances(OdDgTableSchemaInstances& list, const wchar_t* kind, const std::vector<OdSmartPtr<Line>>& lines,
                        double (S::*size)() const, bool (S::*lock)() const, void (Line::*setSize)(bool, double),
                        void (Line::*setLock)(bool))
{
  list.forEach<S>(kind, [&](const S& s, const OdDgElementSchemaXAttribute&) {
    const OdUInt32 index = static_cast<OdUInt32>(s.getIndex());
    if (index < lines.size())
    {
      ((*lines[index]).*setSize)(false, (s.*size)());
      ((*lines[index]).*setLock)((s.*lock)());
    }
    return true;
  });
}
} // namespace

void OdDgTableElementImpl::loadColumnSchemas(OdDgTableSchemaInstances& list)
{
  applyLineInstances(list, L"ColumnData", m_columns, &OdDgColumnTableElementSchema::getWidth,
                     &OdDgColumnTableElementSchema::getWidthLock, &OdDgTableColumnElementImpl::setWidthInternal,
                     &OdDgTableColumnElementImpl::setWidthLock);
}

void OdDgTableElementImpl::loadRowSchemas(OdDgTableSchemaInstances& list)
{
  applyLineInstances(list, L"RowData", m_rows, &OdDgRowTableElementSchema::getHeight,
                     &OdDgRowTableElementSchema::getHeightLock, &OdDgTableRowElementImpl::setHeightInternal,
                     &OdDgTableRowElementImpl::setHeightLock);
}

void OdDgTableElementImpl::collectSymbologySchemas(SymbologyMap& symbologies, OdDgTableSchemaInstances& list)
{
  list.forEach<OdDgSymbologyTableElementSchema>(
      L"Symbology", [&](const OdDgSymbologyTableElementSchema& s, const OdDgElementSchemaXAttribute&) {
        OdDgTableCellSymbology value;
        value.setColorIndex(static_cast<OdUInt32>(s.getColor()));
        value.setLineWeight(static_cast<OdUInt32>(s.getWeight()));
        value.setLineStyleEntryId(s.getLineStyle());
        value.setVisible(s.getVisible());
        // Key 0 is the table's default: its values always follow the table.
        const bool isDefault = s.getKey() == 0;
        value.setColorByDefault(isDefault || s.getColorAbsent());
        value.setWeightByDefault(isDefault || s.getWeightAbsent());
        value.setLineStyleByDefault(isDefault || s.getLineStyleAbsent());
        symbologies[s.getKey()] = value;
        return true;
      });
}

void OdDgTableElementImpl::collectFillSchemas(FillMap& fills, OdDgTableSchemaInstances& list)
{
  list.forEach<OdDgFillTableElementSchema>(
      L"Fill", [&](const OdDgFillTableElementSchema& s, const OdDgElementSchemaXAttribute&) {
        fills[s.getKey()] = static_cast<OdUInt32>(s.getColor());
        return true;
      });
}

void OdDgTableElementImpl::applyDefaultSymbology(const SymbologyMap& symbologies, OdInt32 textKey)
{
  const auto atDefault = symbologies.find(0);
  OdDgTableCellSymbology byDefault = atDefault == symbologies.end() ? OdDgTableCellSymbology() : atDefault->second;
  byDefault.setVisible(true);
  const auto atText = textKey == -1 ? symbologies.end() : symbologies.find(textKey);
  const OdDgTableCellSymbology text = atText == symbologies.end() ? byDefault : atText->second;

  defaultEdgeColor = byDefault.getColorIndex();
  defaultEdgeLineStyle = byDefault.getLineStyleEntryId();
  defaultEdgeWeight = byDefault.getLineWeight();
  textColorByDefault = text.isColorByDefault();
  textColor = textColorByDefault ? defaultEdgeColor : text.getColorIndex();
  textWeightByDefault = text.isWeightByDefault();
  textWeight = textWeightByDefault ? defaultEdgeWeight : text.getLineWeight();

  for (const auto& row : m_cells)
    for (const auto& cell : row)
    {
      cell->setTopEdgeSymbology(byDefault);
      cell->setBottomEdgeSymbology(byDefault);
      cell->setLeftEdgeSymbology(byDefault);
      cell->setRightEdgeSymbology(byDefault);
    }
}

void OdDgTableElementImpl::resolveAlternateRowFills(const FillMap& fills, OdInt32 oddKey, OdInt32 evenKey)
{
  const auto resolve = [&fills](bool& on, OdUInt32& color, OdInt32 key) {
    if (!on)
      return;
    const auto found = fills.find(key);
    on = found != fills.end();
    color = on ? found->second : 0;
  };
  resolve(oddRowFillOn, oddRowFillColor, oddKey);
  resolve(evenRowFillOn, evenRowFillColor, evenKey);
}

void OdDgTableElementImpl::loadCellSchemas(OdDgTableSchemaInstances& list, const FillMap& fills)
{
  // The cell does not check its indices: both are checked here against
  // the grid, unsigned, so that a negative index is outside it.
  list.forEach<OdDgCellTableElementSchema>(
      L"CellData", [&](const OdDgCellTableElementSchema& s, const OdDgElementSchemaXAttribute&) {
        const OdUInt32 row = static_cast<OdUInt32>(s.getRowIndex());
        const OdUInt32 column = static_cast<OdUInt32>(s.getColIndex());
        if (row < getRowCount() && column < getColumnCount())
          m_cells[row][column]->loadFromSchema(&s, fills);
        return true;
      });
}

void OdDgTableElementImpl::loadEdgeRunSchemas(OdDgTableSchemaInstances& list, const SymbologyMap& symbologies)
{
  list.forEach<OdDgEdgeRunTableElementSchema>(
      L"EdgeRun", [&](const OdDgEdgeRunTableElementSchema& s, const OdDgElementSchemaXAttribute&) {
        const OdInt32 hostType = s.getHostType();
        const bool alongRow = hostType == 0 || hostType == 2;
        OdUInt64 r = static_cast<OdUInt32>(s.getRowIndex());
        OdUInt64 c = static_cast<OdUInt32>(s.getColIndex());
        if (s.getHostAbsent())
          (alongRow ? r : c) = 0;
        auto found = symbologies.find(s.getSymbKeyAbsent() ? 0 : s.getSymbKey());
        if (found == symbologies.end())
          found = symbologies.find(0);
        if (found == symbologies.end())
          return true;
        const OdDgTableCellSymbology& value = found->second;
        const OdUInt64 rows = getRowCount(), columns = getColumnCount();
        // Past the grid's extent along the line every cell is outside it:
        // a damaged span does no more work than the line has cells.
        const OdInt64 span = std::min<OdInt64>(s.getSpan(), static_cast<OdInt64>(alongRow ? columns : rows));
        for (OdInt64 j = 0; j < span; ++j)
        {
          const OdUInt64 step = static_cast<OdUInt64>(j);
          switch (hostType)
          {
          case 0:
            if (r < rows && c + step < columns)
            {
              cellAt(OdUInt32(r), OdUInt32(c + step)).setTopEdgeSymbology(value);
              if (r > 0)
                cellAt(OdUInt32(r - 1), OdUInt32(c + step)).setBottomEdgeSymbology(value);
            }
            break;
          case 1:
            if (r + step < rows && c < columns)
            {
              cellAt(OdUInt32(r + step), OdUInt32(c)).setLeftEdgeSymbology(value);
              if (c > 0)
                cellAt(OdUInt32(r + step), OdUInt32(c - 1)).setRightEdgeSymbology(value);
            }
            break;
          case 2:
            if (r < rows && c + step < columns)
            {
              cellAt(OdUInt32(r), OdUInt32(c + step)).setBottomEdgeSymbology(value);
              if (r + 1 < rows)
                cellAt(OdUInt32(r + 1), OdUInt32(c + step)).setTopEdgeSymbology(value);
            }
            break;
          case 3:
            if (r + step < rows && c < columns)
            {
              cellAt(OdUInt32(r + step), OdUInt32(c)).setRightEdgeSymbology(value);
              if (c + 1 < columns)
                cellAt(OdUInt32(r + step), OdUInt32(c + 1)).setLeftEdgeSymbology(value);
            }
            break;
          default: return true;
          }
        }
        return true;
      });
}

void OdDgTableElementImpl::loadMergeSchemas(OdDgTableSchemaInstances& list)
{
  // addMerge refuses a range that leaves the grid or meets another merge;
  // such a range is dropped.
  list.forEach<OdDgMergeDataTableElementSchema>(
      L"MergeData", [&](const OdDgMergeDataTableElementSchema& s, const OdDgElementSchemaXAttribute&) {
        addMerge(OdDgTableElementMerge(static_cast<OdUInt32>(s.getRowIndex()), static_cast<OdUInt32>(s.getColIndex()),
                                       static_cast<OdUInt32>(s.getRowCount()),
                                       static_cast<OdUInt32>(s.getColCount())));
        return true;
      });
}
