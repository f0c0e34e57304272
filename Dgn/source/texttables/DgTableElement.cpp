// The table element: its construction, the forwarding of its readers and
// setters, and how its record meets the element's bytes.
#include "texttables/DgTableElementGrid.h"

#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgUnitDefinition.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdMemoryStream.h"
#include "texttables/DgTableElement.h"

OdDgTableElement::OdDgTableElement() : m_table(new OdDgTableElementImpl)
{
  initNewRecord(106, 3, true);
  // A new table is 3D, of the primary class, with a body of eight zero
  // bytes behind its headers.
  m_threeD = true;
  m_disp.setPropertyBit(11, true);
  m_disp.setElementClass(0);
  syncHeaderBytes();
  rebuildOwnFields(m_disp.size(), std::vector<OdUInt8>(8, 0));
  m_table->setElement(this);
}

OdDgTableElement::~OdDgTableElement() = default;

void OdDgTableElement::changed()
{
  m_table->setDataChanged(true);
}

void OdDgTableElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgGraphicsElement::readRecord(key, record, size);
  // The body runs from the end of the headers as far as the word count
  // says, and no further than the record goes. The sum is unsigned: a
  // count too small for the headers asks for everything there is.
  const OdUInt64 headers = m_disp.size();
  if (size <= headers)
  {
    m_table->setRecordBody({});
    return;
  }
  OdMemoryStreamPtr stream = OdMemoryStream::create(4096);
  stream->putBytes(record, size);
  stream->seek(static_cast<OdInt64>(headers), OdDb::kSeekFromStart);
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
  const OdUInt64 length = (2ull * m_disp.wordsToFollow + 4ull - headers) & 0xFFFFFFFFull;
  m_table->readFields(filer.get(), length);
}

void OdDgTableElement::copyRecordFrom(const OdDgElement& other)
{
  OdDgGraphicsElement::copyRecordFrom(other);
  if (const OdDgTableElement* from = dynamic_cast<const OdDgTableElement*>(&other))
  {
    OdDgTablePropagationGuard guard(m_table.get());
    m_table->copyFrom(*from->m_table);
    m_table->setDataChanged(from->m_table->getDataChanged());
    return;
  }
  // A record of another class (the one the file reader made) brings its
  // bytes only: the body is what follows its headers.
  const OdDgByteArray& bytes = recordBytes();
  const std::size_t headers = m_disp.size();
  m_table->setRecordBody(bytes.size() > headers ? std::vector<OdUInt8>(bytes.begin() + headers, bytes.end())
                                                : std::vector<OdUInt8>());
}

void OdDgTableElement::preWriteFields(OdDgFiler* filer) const
{
  OdDgGraphicsElement::preWriteFields(filer);
  if (filer)
    m_table->writeTableToFiler(filer, getUnitsFactor());
}

void OdDgTableElement::postReadFields(OdDgFiler* filer)
{
  OdDgGraphicsElement::postReadFields(filer);
  if (!filer)
    return;
  // The stream is read whole before the table changes: a block cut short
  // leaves the rows, columns and cells as they were.
  OdDgTablePropagationGuard guard(m_table.get());
  double pending = 1.0;
  m_table->readTableFromFiler(filer, &pending);
  setUnitsFactor(pending);
}

void OdDgTableElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  // A table edited in memory (a new one joining a model, one moved with
  // changes not yet stored) is newer than its stored instances: rebuilding
  // it from them would lose the edits.
  if (m_table->isDataChanged())
  {
    OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
    return;
  }
  {
    // Propagation stays off for the whole rebuild: the edge and size
    // setters it uses would otherwise open the element for write while the
    // database is still finishing its load, perhaps on a worker thread.
    // The guard puts it back on every way out.
    OdDgTablePropagationGuard guard(m_table.get());
    OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
    m_table->loadSchemaInstances();
    const double pending = getUnitsFactor();
    if (std::fabs(pending - 1.0) > 1e-10)
    {
      m_table->scaleForUnits(pending);
      OdDgGraphicsElement::scaleProperties(1.0 / pending);
      setUnitsFactor(1.0);
    }
    m_table->finishSchemaLoad();
  }
  m_table->setPropagateChanges(true);
}

void OdDgTableElement::copyFrom(const OdRxObject* source)
{
  // The element core copies what the element stores; the table's data is
  // not in those bytes while it is held in memory.
  OdDgGraphicsElement::copyFrom(source);
  const OdDgTableElement* from = dynamic_cast<const OdDgTableElement*>(source);
  if (!from || from == this)
    return;
  OdDgTablePropagationGuard guard(m_table.get());
  m_table->copyFrom(*from->m_table);
  // The source's schema instances describe its data as last stored; the
  // copy counts as changed and writes its own at its next save.
  removeXAttributes(0xECDA0000);
}

OdUInt32 OdDgTableElement::getRowCount() const { return m_table->getRowCount(); }
OdDgTableRowElementImplPtr OdDgTableElement::getRow(OdUInt32 index) const { return m_table->getRow(index); }
OdUInt32 OdDgTableElement::getColumnCount() const { return m_table->getColumnCount(); }
OdDgTableColumnElementImplPtr OdDgTableElement::getColumn(OdUInt32 index) const { return m_table->getColumn(index); }
OdDgTableCellElementImplPtr OdDgTableElement::getCell(OdUInt32 row, OdUInt32 column) const
{
  return m_table->getCell(row, column);
}

// A setter: the write check, the change, the data marked changed. A change
// that throws leaves the mark as it was.
#define DG_TABLE_WRITE(statement)                                                                  \
  assertWriteEnabled(true, true);                                                                  \
  statement;                                                                                       \
  changed()

// A plain field: read as stored, written through the setter rule.
#define DG_TABLE_FIELD(Type, Get, Set, field)                                                      \
  Type OdDgTableElement::Get() const { return m_table->field; }                                   \
  void OdDgTableElement::Set(Type value) { DG_TABLE_WRITE(m_table->field = value); }

void OdDgTableElement::insertRow(OdUInt32 index) { DG_TABLE_WRITE(m_table->insertRow(index)); }
void OdDgTableElement::removeRow(OdUInt32 index) { DG_TABLE_WRITE(m_table->removeRow(index)); }
void OdDgTableElement::insertColumn(OdUInt32 index) { DG_TABLE_WRITE(m_table->insertColumn(index)); }
void OdDgTableElement::removeColumn(OdUInt32 index) { DG_TABLE_WRITE(m_table->removeColumn(index)); }

bool OdDgTableElement::getAnnotationScaleFlag() const { return m_table->getAnnotationScaleFlag(); }
void OdDgTableElement::setAnnotationScaleFlag(bool on) { DG_TABLE_WRITE(m_table->setAnnotationScaleFlag(on)); }
double OdDgTableElement::getAnnotationScale() const { return m_table->getAnnotationScale(); }
void OdDgTableElement::setAnnotationScale(double scale) { DG_TABLE_WRITE(m_table->setAnnotationScale(scale)); }

OdGePoint3d OdDgTableElement::getOrigin() const { return m_table->origin; }
void OdDgTableElement::setOrigin(const OdGePoint3d& origin) { DG_TABLE_WRITE(m_table->origin = origin); }
OdGeMatrix3d OdDgTableElement::getRotation() const { return m_table->rotation; }
void OdDgTableElement::setRotation(const OdGeMatrix3d& rotation) { DG_TABLE_WRITE(m_table->rotation = rotation); }
double OdDgTableElement::getWidth() const { return m_table->getWidth(); }
double OdDgTableElement::getHeight() const { return m_table->getHeight(); }
double OdDgTableElement::getDefaultRowHeight() const { return m_table->defaultRowHeight; }
double OdDgTableElement::getDefaultColumnWidth() const { return m_table->defaultColumnWidth; }
double OdDgTableElement::getBackupTextHeight() const { return m_table->backupTextHeight; }
double OdDgTableElement::getDefaultMarginTop() const { return m_table->defaultMarginTop; }
double OdDgTableElement::getDefaultMarginBottom() const { return m_table->defaultMarginBottom; }
double OdDgTableElement::getDefaultMarginLeft() const { return m_table->defaultMarginLeft; }
double OdDgTableElement::getDefaultMarginRight() const { return m_table->defaultMarginRight; }

DG_TABLE_FIELD(bool, getOddRowFillOn, setOddRowFillOn, oddRowFillOn)
DG_TABLE_FIELD(bool, getEvenRowFillOn, setEvenRowFillOn, evenRowFillOn)
DG_TABLE_FIELD(OdUInt32, getOddRowFillColor, setOddRowFillColor, oddRowFillColor)
DG_TABLE_FIELD(OdUInt32, getEvenRowFillColor, setEvenRowFillColor, evenRowFillColor)

OdUInt32 OdDgTableElement::getTitleRowCount() const { return m_table->titleRowCount; }
OdUInt32 OdDgTableElement::getHeaderRowCount() const { return m_table->headerRowCount; }
OdUInt32 OdDgTableElement::getFooterRowCount() const { return m_table->footerRowCount; }
OdUInt32 OdDgTableElement::getHeaderColumnCount() const { return m_table->headerColumnCount; }
OdUInt32 OdDgTableElement::getFooterColumnCount() const { return m_table->footerColumnCount; }
void OdDgTableElement::setTitleRowCount(OdUInt32 n) { DG_TABLE_WRITE(m_table->setTitleRowCount(n)); }
void OdDgTableElement::setHeaderRowCount(OdUInt32 n) { DG_TABLE_WRITE(m_table->setHeaderRowCount(n)); }
void OdDgTableElement::setFooterRowCount(OdUInt32 n) { DG_TABLE_WRITE(m_table->setFooterRowCount(n)); }
void OdDgTableElement::setHeaderColumnCount(OdUInt32 n) { DG_TABLE_WRITE(m_table->setHeaderColumnCount(n)); }
void OdDgTableElement::setFooterColumnCount(OdUInt32 n) { DG_TABLE_WRITE(m_table->setFooterColumnCount(n)); }

OdUInt32 OdDgTableElement::getTextStyleId() const { return static_cast<OdUInt32>(m_table->textStyleId); }
void OdDgTableElement::setTextStyleId(OdUInt32 id, bool applyDefaults)
{
  DG_TABLE_WRITE(m_table->setTextStyleId(static_cast<OdInt32>(id), applyDefaults));
}

// The region styles are stored signed (-1 none) and passed unsigned.
#define DG_TABLE_REGION_STYLE(Get, Set, field)                                                     \
  OdUInt32 OdDgTableElement::Get() const { return static_cast<OdUInt32>(m_table->field); }        \
  void OdDgTableElement::Set(OdUInt32 id) { DG_TABLE_WRITE(m_table->field = static_cast<OdInt32>(id)); }

DG_TABLE_REGION_STYLE(getTitleRowTextStyle, setTitleRowTextStyle, titleRowTextStyle)
DG_TABLE_REGION_STYLE(getHeaderRowTextStyle, setHeaderRowTextStyle, headerRowTextStyle)
DG_TABLE_REGION_STYLE(getFooterRowTextStyle, setFooterRowTextStyle, footerRowTextStyle)
DG_TABLE_REGION_STYLE(getHeaderColumnTextStyle, setHeaderColumnTextStyle, headerColumnTextStyle)
DG_TABLE_REGION_STYLE(getFooterColumnTextStyle, setFooterColumnTextStyle, footerColumnTextStyle)

OdUInt32 OdDgTableElement::getDefaultEdgeColor() const { return m_table->defaultEdgeColor; }
OdInt32 OdDgTableElement::getDefaultEdgeLineStyle() const { return m_table->defaultEdgeLineStyle; }
OdUInt32 OdDgTableElement::getDefaultEdgeWeight() const { return m_table->defaultEdgeWeight; }
void OdDgTableElement::setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight)
{
  DG_TABLE_WRITE(m_table->setDefaultEdgeSymbology(color, lineStyle, weight));
}

bool OdDgTableElement::getTextColorByDefault() const { return m_table->textColorByDefault; }
OdUInt32 OdDgTableElement::getTextColor() const { return m_table->textColor; }
void OdDgTableElement::setTextColor(OdUInt32 color, bool byDefault)
{
  // The cells' texts are drawn in the colour: what they built is stale.
  DG_TABLE_WRITE(m_table->setTextColor(color, byDefault); m_table->invalidateCellGraphics());
}
bool OdDgTableElement::getTextWeightByDefault() const { return m_table->textWeightByDefault; }
OdUInt32 OdDgTableElement::getTextWeight() const { return m_table->textWeight; }
void OdDgTableElement::setTextWeight(OdUInt32 weight, bool byDefault)
{
  DG_TABLE_WRITE(m_table->setTextWeight(weight, byDefault));
}

OdInt32 OdDgTableElement::getBreakType() const { return m_table->breakType; }
void OdDgTableElement::setBreakType(const OdInt32& type) { DG_TABLE_WRITE(m_table->breakType = type); }
OdInt32 OdDgTableElement::getBreakPosition() const { return m_table->breakPosition; }
void OdDgTableElement::setBreakPosition(const OdInt32& position) { DG_TABLE_WRITE(m_table->breakPosition = position); }
DG_TABLE_FIELD(double, getBreakLength, setBreakLength, breakLength)
DG_TABLE_FIELD(double, getBreakGap, setBreakGap, breakGap)
DG_TABLE_FIELD(bool, getRepeatHeaders, setRepeatHeaders, repeatHeaders)
DG_TABLE_FIELD(bool, getRepeatFooters, setRepeatFooters, repeatFooters)

OdUInt32 OdDgTableElement::getMergeCount() const { return m_table->getMergeCount(); }
OdDgTableElementMerge OdDgTableElement::getMerge(OdUInt32 index) const { return m_table->getMerge(index); }
bool OdDgTableElement::setMerge(OdUInt32 index, const OdDgTableElementMerge& merge)
{
  assertWriteEnabled(true, true);
  changed();
  return m_table->setMerge(index, merge);
}
bool OdDgTableElement::addMerge(const OdDgTableElementMerge& merge)
{
  assertWriteEnabled(true, true);
  changed();
  return m_table->addMerge(merge);
}
void OdDgTableElement::removeMerge(OdUInt32 index)
{
  assertWriteEnabled(true, true);
  changed();
  m_table->removeMerge(index);
}
OdUInt16 OdDgTableElement::getPrototypeId() const { return m_table->prototypeId; }

void OdDgTableElement::applyTextStyleDefaults()
{
  assertWriteEnabled(true, true);
  if (!database())
    return;
  OdDgTablePropagationGuard guard(m_table.get());
  m_table->applyTextStyleDefaults();
  changed();
}

// ---------------------------------------------------------------------------
// What the element core asks of a table.

OdResult OdDgTableElement::transformRecord(const OdGeMatrix3d& xform)
{
  // The table keeps no geometry in its element body: the record's origin,
  // rotation and sizes carry the move.
  m_table->transformBy(xform);
  return eOk;
}

void OdDgTableElement::scaleProperties(double factor)
{
  m_table->scaleForUnits(factor);
  OdDgGraphicsElement::scaleProperties(factor);
}

void OdDgTableElement::moveToModel(const OdDgElementId& modelId)
{
  // While the element joins the new model, the cells' texts are rebuilt
  // for the units of the old one against the drawing's first model.
  OdDgElementPtr old;
  const OdDgElementId oldId = getRootModelId();
  if (!oldId.isNull() && !oldId.isErased())
    old = oldId.openObject();
  const OdDgModel* oldModel = dynamic_cast<const OdDgModel*>(old.get());
  const OdDgModel* first = nullptr;
  if (OdDgDatabase* db = database())
    for (const OdDgModelPtr& m : db->models())
      if (!m.isNull() && !m->isErased())
      {
        first = m.get();
        break;
      }
  double factor = 1.0;
  if (oldModel && first)
  {
    const UnitDefinition a = oldModel->getMasterUnit(), b = first->getMasterUnit();
    factor = first->getUnitConversionFactor(0, 3) * (a.numerator / a.denominator) *
             (b.denominator / b.numerator) * oldModel->getUnitConversionFactor(3, 0);
    if (!std::isfinite(factor) || factor <= 0.0)
      factor = 1.0;
  }
  if (oldModel)
    m_table->setUnitChangeScale(factor);
  struct Reset
  {
    OdDgTableElementImpl* table;
    ~Reset() { table->setUnitChangeScale(1.0); }
  } reset{m_table.get()};
  OdDgGraphicsElement::moveToModel(modelId);
}

void OdDgTableElement::collectReferences(OdDgFiler* filer)
{
  m_table->collectReferences(filer);
}

void OdDgTableElement::translateReferences(OdDgIdMapping& mapping)
{
  m_table->translateReferences(mapping);
  changed();
}

OdDgElementPtr OdDgTableElement::convertTo2d() const
{
  OdRxClass* cellClass = OdDgCellHeader2d::desc();
  if (!cellClass)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(cellClass->create().get());
  if (cell.isNull())
    throw OdError(eNotInitializedYet);
  cell->setColorIndex(m_table->defaultEdgeColor, false);
  cell->setLineWeight(m_table->defaultEdgeWeight, false);
  cell->setLineStyleEntryId(m_table->defaultEdgeLineStyle, false);
  cell->setElementClass(getElementClass(), false);
  cell->setLevelEntryId(getLevelEntryId());
  OdGeExtents3d extents;
  if (getGeomExtents(extents) == eOk && extents.isValidExtents())
  {
    const OdGePoint3d low = extents.minPoint(), high = extents.maxPoint();
    cell->setOrigin(OdGePoint3d((high.x - low.x) * 0.5 + low.x, (high.y - low.y) * 0.5 + low.y, 0.0));
  }
  OdDgObjectArray pieces;
  if (explode(pieces) == eOk)
    for (const OdRxObjectPtr& piece : pieces)
    {
      const OdDgElement* e = dynamic_cast<const OdDgElement*>(piece.get());
      OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(piece.get());
      if (!e || pe.isNull())
        continue;
      OdDgElementPtr twin = pe->convertTo2d(e);
      if (!twin.isNull())
        cell->add(twin.get());
    }
  return OdDgElementPtr(cell.get());
}
