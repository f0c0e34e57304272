// The table element: its construction, the forwarding of its readers and
// setters, and how its record meets the element's bytes.
#include "texttables/DgTableElementGrid.h"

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

OdUInt32 OdDgTableElement::getRowCount() const { return m_table->getRowCount(); }
OdDgTableRowElementImplPtr OdDgTableElement::getRow(OdUInt32 index) const { return m_table->getRow(index); }
OdUInt32 OdDgTableElement::getColumnCount() const { return m_table->getColumnCount(); }
OdDgTableColumnElementImplPtr OdDgTableElement::getColumn(OdUInt32 index) const { return m_table->getColumn(index); }
OdDgTableCellElementImplPtr OdDgTableElement::getCell(OdUInt32 row, OdUInt32 column) const
{
  return m_table->getCell(row, column);
}

void OdDgTableElement::insertRow(OdUInt32 index)
{
  assertWriteEnabled(true, true);
  OdDgTablePropagationGuard guard(m_table.get());
  m_table->insertRow(index);
  changed();
}

void OdDgTableElement::insertColumn(OdUInt32 index)
{
  assertWriteEnabled(true, true);
  OdDgTablePropagationGuard guard(m_table.get());
  m_table->insertColumn(index);
  changed();
}

#define DG_TABLE_WRITE(statement)                                                                  \
  assertWriteEnabled(true, true);                                                                  \
  statement;                                                                                       \
  changed()

OdGePoint3d OdDgTableElement::getOrigin() const { return m_table->origin; }
void OdDgTableElement::setOrigin(const OdGePoint3d& origin) { DG_TABLE_WRITE(m_table->origin = origin); }
OdGeMatrix3d OdDgTableElement::getRotation() const { return m_table->rotation; }
void OdDgTableElement::setRotation(const OdGeMatrix3d& rotation) { DG_TABLE_WRITE(m_table->rotation = rotation); }
double OdDgTableElement::getWidth() const { return m_table->getWidth(); }
double OdDgTableElement::getHeight() const { return m_table->getHeight(); }
double OdDgTableElement::getDefaultRowHeight() const { return m_table->defaultRowHeight; }
double OdDgTableElement::getDefaultColumnWidth() const { return m_table->defaultColumnWidth; }

bool OdDgTableElement::getOddRowFillOn() const { return m_table->oddRowFillOn; }
void OdDgTableElement::setOddRowFillOn(bool on) { DG_TABLE_WRITE(m_table->oddRowFillOn = on); }
bool OdDgTableElement::getEvenRowFillOn() const { return m_table->evenRowFillOn; }
void OdDgTableElement::setEvenRowFillOn(bool on) { DG_TABLE_WRITE(m_table->evenRowFillOn = on); }
OdUInt32 OdDgTableElement::getOddRowFillColor() const { return m_table->oddRowFillColor; }
void OdDgTableElement::setOddRowFillColor(OdUInt32 color) { DG_TABLE_WRITE(m_table->oddRowFillColor = color); }
OdUInt32 OdDgTableElement::getEvenRowFillColor() const { return m_table->evenRowFillColor; }
void OdDgTableElement::setEvenRowFillColor(OdUInt32 color) { DG_TABLE_WRITE(m_table->evenRowFillColor = color); }

OdUInt32 OdDgTableElement::getTitleRowCount() const { return m_table->titleRowCount; }
OdUInt32 OdDgTableElement::getHeaderRowCount() const { return m_table->headerRowCount; }
OdUInt32 OdDgTableElement::getFooterRowCount() const { return m_table->footerRowCount; }
OdUInt32 OdDgTableElement::getHeaderColumnCount() const { return m_table->headerColumnCount; }
OdUInt32 OdDgTableElement::getFooterColumnCount() const { return m_table->footerColumnCount; }
void OdDgTableElement::setTitleRowCount(OdUInt32 n)
{
  DG_TABLE_WRITE(m_table->titleRowCount = n; m_table->updateCellTypes());
}
void OdDgTableElement::setHeaderRowCount(OdUInt32 n)
{
  DG_TABLE_WRITE(m_table->headerRowCount = n; m_table->updateCellTypes());
}
void OdDgTableElement::setFooterRowCount(OdUInt32 n)
{
  DG_TABLE_WRITE(m_table->footerRowCount = n; m_table->updateCellTypes());
}
void OdDgTableElement::setHeaderColumnCount(OdUInt32 n)
{
  DG_TABLE_WRITE(m_table->headerColumnCount = n; m_table->updateCellTypes());
}
void OdDgTableElement::setFooterColumnCount(OdUInt32 n)
{
  DG_TABLE_WRITE(m_table->footerColumnCount = n; m_table->updateCellTypes());
}

OdUInt32 OdDgTableElement::getDefaultEdgeColor() const { return m_table->defaultEdgeColor; }
OdInt32 OdDgTableElement::getDefaultEdgeLineStyle() const { return m_table->defaultEdgeLineStyle; }
OdUInt32 OdDgTableElement::getDefaultEdgeWeight() const { return m_table->defaultEdgeWeight; }
void OdDgTableElement::setDefaultEdgeSymbology(OdUInt32 color, OdInt32 lineStyle, OdUInt32 weight)
{
  DG_TABLE_WRITE(m_table->defaultEdgeColor = color; m_table->defaultEdgeLineStyle = lineStyle;
                 m_table->defaultEdgeWeight = weight);
}

bool OdDgTableElement::getTextColorByDefault() const { return m_table->textColorByDefault; }
OdUInt32 OdDgTableElement::getTextColor() const { return m_table->textColor; }
void OdDgTableElement::setTextColor(OdUInt32 color, bool byDefault)
{
  DG_TABLE_WRITE(m_table->textColor = color; m_table->textColorByDefault = byDefault);
}
bool OdDgTableElement::getTextWeightByDefault() const { return m_table->textWeightByDefault; }
OdUInt32 OdDgTableElement::getTextWeight() const { return m_table->textWeight; }
void OdDgTableElement::setTextWeight(OdUInt32 weight, bool byDefault)
{
  DG_TABLE_WRITE(m_table->textWeight = weight; m_table->textWeightByDefault = byDefault);
}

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
