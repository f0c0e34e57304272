// The cells, rows, columns and merges of a text table, and the two stored
// forms of its record.
#include "texttables/DgTableElementGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "linkages/DgConversions.h"
#include "database/DgDatabase.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Sizes no larger than this count as "not given" when a cell is initialized, and the row's or
// column's own size is used in their place.
constexpr double kTol = 1e-10;

// A stored flag byte: true only when, taken as signed, it is above 0.
bool readFlag(OdDgFiler* filer)
{
  return filer->readInt8() > 0;
}
void writeFlag(OdDgFiler* filer, bool on)
{
  filer->writeInt8(on ? 1 : 0);
}

// What the stream still holds; reads beyond it fail in the filer anyway,
// this keeps counts that cannot be met from being acted on at all.
OdUInt64 remaining(OdDgFiler* filer)
{
  // A position at or past the end gives 0, since the unsigned subtraction would otherwise wrap to
  // a huge number.
  const OdUInt64 length = filer->length(), at = filer->tell();
  return at < length ? length - at : 0;
}

// Checks a count read from the stream before anything is allocated or looped over for it.
// `bytesEach` is the least each item takes, so passing does not promise that the items are
// complete, only that the count is possible.
void requireCount(OdDgFiler* filer, OdInt32 count, OdUInt64 bytesEach)
{
  // Three merges of 16 bytes need 48 bytes, so with 47 left this throws. A negative count is
  // refused first, as the cast would turn it into a huge unsigned value.
  if (count < 0 || static_cast<OdUInt64>(count) * bytesEach > remaining(filer))
    throw OdError(eEndOfFile);
}

// The least a cell's part of the stream can take: four edges, the fixed
// fields and the text length.
constexpr OdUInt64 kMinCellBytes = 4 * (12 + 4) + 1 + 32 + 1 + 1 + 24 + 1 + 4 + 1 + 4 + 1 + 1 + 1 + 4 + 4 + 4 + 16 + 4;
// Type, index, size and two flag bytes: 18 bytes for each row or column. It has to follow
// OdDgTableLineRecord::writeFields, or the count checks in readTableFromFiler refuse good streams
// or let impossible counts through.
constexpr OdUInt64 kLineBytes = 4 + 4 + 8 + 1 + 1;

// Creates the implementation object for a row, column or cell. The class descriptor serves only as
// a test that the class is registered; a null one throws before any object is made.
template <class T>
OdSmartPtr<T> makeRegistered(OdRxClass* cls)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  return OdRxObjectImpl<T, T>::createObject();
}

// The rotation as the stream keeps it: the quaternion of its transpose.
void matrixToQuaternion(const OdGeMatrix3d& rotation, double q[4])
{
  // quaternionToMatrix transposes back at its end. The two transposes belong together: dropping
  // one would turn every stored rotation into its inverse.
  const OdGeMatrix3d m = rotation.transpose();
  const double t = m[0][0] + m[1][1] + m[2][2];
  double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
  // Each branch first computes a component that is at least 0.5 for a proper rotation, so the
  // divisions below never come near zero. The identity has trace 3, giving w = sqrt(4) / 2 = 1 and
  // x = y = z = 0.
  if (t >= 0.0)
  {
    w = std::sqrt(t + 1.0) / 2.0;
    x = (m[2][1] - m[1][2]) / (4.0 * w);
    y = (m[0][2] - m[2][0]) / (4.0 * w);
    z = (m[1][0] - m[0][1]) / (4.0 * w);
  }
  else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2])
  {
    // The trace is negative here, so w may be zero and cannot be the divisor; the largest diagonal
    // entry picks x, y or z instead. A half turn about x has the diagonal 1, -1, -1: x = sqrt(4) /
    // 2 = 1 and w = 0.
    x = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) / 2.0;
    w = (m[2][1] - m[1][2]) / (4.0 * x);
    y = (m[0][1] + m[1][0]) / (4.0 * x);
    z = (m[0][2] + m[2][0]) / (4.0 * x);
  }
  else if (m[1][1] >= m[2][2])
  {
    y = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) / 2.0;
    w = (m[0][2] - m[2][0]) / (4.0 * y);
    x = (m[0][1] + m[1][0]) / (4.0 * y);
    z = (m[1][2] + m[2][1]) / (4.0 * y);
  }
  else
  {
    z = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) / 2.0;
    w = (m[1][0] - m[0][1]) / (4.0 * z);
    x = (m[0][2] + m[2][0]) / (4.0 * z);
    y = (m[1][2] + m[2][1]) / (4.0 * z);
  }
  q[0] = w;
  q[1] = x;
  q[2] = y;
  q[3] = z;
}

// Inverse of matrixToQuaternion for a quaternion of unit length. Nothing is normalized: the
// entries grow with the square of the length, so (2, 0, 0, 0) gives 4 on the diagonal, not 1.
OdGeMatrix3d quaternionToMatrix(double w, double x, double y, double z)
{
  OdGeMatrix3d m;
  m[0][0] = w * w + x * x - y * y - z * z;
  m[0][1] = 2 * (x * y - w * z);
  m[0][2] = 2 * (w * y + x * z);
  m[1][0] = 2 * (x * y + w * z);
  m[1][1] = w * w - x * x + y * y - z * z;
  m[1][2] = 2 * (y * z - w * x);
  m[2][0] = 2 * (x * z - w * y);
  m[2][1] = 2 * (y * z + w * x);
  m[2][2] = w * w - x * x - y * y + z * z;
  return m.transpose();
}
} // namespace

// ---------------------------------------------------------------------------
void OdDgTableCellSymbology::resolveDefaults(OdUInt32 color, OdInt32 style, OdUInt32 weight)
{
  // The by-default flags stay set after the value is filled in, so a later call with other table
  // defaults replaces these values again. A value whose flag is off is left alone.
  if (m_colorByDefault)
    m_color = color;
  if (m_lineStyleByDefault)
    m_lineStyle = style;
  if (m_weightByDefault)
    m_weight = weight;
}

// Three 4-byte values and four flag bytes, 16 in all, which is the 12 + 4 counted for each edge in
// kMinCellBytes. The order must stay the same as in readFields.
void OdDgTableCellSymbology::writeFields(OdDgFiler* filer) const
{
  filer->writeInt32(static_cast<OdInt32>(m_color));
  filer->writeInt32(m_lineStyle);
  filer->writeInt32(static_cast<OdInt32>(m_weight));
  writeFlag(filer, m_visible);
  writeFlag(filer, m_colorByDefault);
  writeFlag(filer, m_lineStyleByDefault);
  writeFlag(filer, m_weightByDefault);
}

void OdDgTableCellSymbology::readFields(OdDgFiler* filer)
{
  // The values go in through the setters first and the flags are assigned directly afterwards, so
  // the object ends up with the stored flags whatever the setters do to them.
  setColorIndex(static_cast<OdUInt32>(filer->readInt32()));
  setLineStyleEntryId(filer->readInt32());
  setLineWeight(static_cast<OdUInt32>(filer->readInt32()));
  m_visible = readFlag(filer);
  m_colorByDefault = readFlag(filer);
  m_lineStyleByDefault = readFlag(filer);
  m_weightByDefault = readFlag(filer);
}

// ---------------------------------------------------------------------------
OdDgTableCellElementImplPtr OdDgTableCellElementImpl::createObject()
{
  return makeRegistered<OdDgTableCellElementImpl>(OdDgTableCellElement::desc());
}

void OdDgTableCellElementImpl::notifyTable()
{
  // A cell without a table, such as one just created or one whose table is gone, changes without
  // telling anybody.
  if (m_table)
    m_table->notifyTableChanged();
}

OdSmartPtr<OdDgTextNode3d> OdDgTableCellElementImpl::getTextNode() const
{
  // A node out of date is made from the text block first (once the table
  // is in a database).
  if (m_textNodeOutOfDate)
    const_cast<OdDgTableCellElementImpl*>(this)->buildTextNode();
  // The node can still be null after the attempt to build it, so this test has to come after the
  // build. Otherwise the caller gets a clone, and edits to that clone do not reach the cell.
  if (m_textNode.isNull())
    return OdSmartPtr<OdDgTextNode3d>();
  return OdDgTextNode3d::cast(m_textNode->clone().get());
}

// Clearing the flag matters as much as releasing the node: with it still set, the next getTextNode
// would build the node again from the text block. The block itself and m_hasText are left as they
// are.
void OdDgTableCellElementImpl::clearTextNode()
{
  m_textNode.release();
  m_textNodeOutOfDate = false;
}

// The block becomes the source of the text and the old node is dropped, to be rebuilt on demand by
// getTextNode. An empty block means no text, so then no rebuild is asked for.
void OdDgTableCellElementImpl::setTextBlock(const OdDgProcessedXmlItemList& block)
{
  m_textBlock = block;
  m_hasText = block.size() != 0;
  m_textNode.release();
  m_textNodeOutOfDate = m_hasText;
  m_textBlockOutOfDate = false;
}

// The table is notified before the field changes, as in the other setters here, so whatever runs
// inside that call still sees the old value.
void OdDgTableCellElementImpl::setHasFill(bool on)
{
  notifyTable();
  m_hasFill = on;
  m_modified = true;
}

void OdDgTableCellElementImpl::setHasText(bool on)
{
  notifyTable();
  m_hasText = on;
  m_modified = true;
}

// Giving a color also turns the fill on. A caller that wants a color without a fill has to call
// setHasFill(false) afterwards, as initialize does.
void OdDgTableCellElementImpl::setFillColor(OdUInt32 color)
{
  notifyTable();
  m_fillColor = color;
  m_hasFill = true;
  m_modified = true;
}

// Gives a null id for a cell with no table, or for one whose table record has no element attached.
OdDgElementId OdDgTableCellElementImpl::getTableId() const
{
  return m_table && m_table->element() ? m_table->element()->elementId() : OdDgElementId();
}

// Clearing the mark also declares the text block up to date with the node. Setting it leaves the
// text state alone.
void OdDgTableCellElementImpl::setModified(bool on)
{
  m_modified = on;
  if (!on)
    m_textBlockOutOfDate = false;
}

// Puts a cell at its place in the grid and gives it the table's defaults. Without a table nothing
// at all is changed. The table's row and header counts should already be final, because the cell
// type is worked out from them here.
void OdDgTableCellElementImpl::initialize(OdUInt32 row, OdUInt32 column, OdDgTableElementImpl* table,
                                          bool applyTableSymbology, double width, double height)
{
  if (!table)
    return;
  // A width of about zero means "take the column's", and the height below works the same way with
  // the row. If that column does not exist, the width passed in is kept.
  if (std::fabs(width) <= kTol)
    if (OdDgTableColumnElementImplPtr c = table->getColumn(column))
      width = c->getWidth();
  if (std::fabs(height) <= kTol)
    if (OdDgTableRowElementImplPtr r = table->getRow(row))
      height = r->getHeight();
  m_table = table;
  m_width = width;
  m_height = height;
  m_row = row;
  m_column = column;
  // Needs m_row and m_column, so it must follow their assignment above.
  updateCellType(table);
  // The order of m_margins is top, bottom, left, right; the stream stores the four in the same
  // order.
  m_margins[0] = table->defaultMarginTop;
  m_margins[1] = table->defaultMarginBottom;
  m_margins[2] = table->defaultMarginLeft;
  m_margins[3] = table->defaultMarginRight;
  setMarginMode(2);
  m_mergeState = 0;
  m_orientation = 0;
  m_alignment = 0;
  m_mergeIndex = 0;
  // The color must come before the flag: setFillColor turns the fill on, and the next call turns
  // it off again.
  setFillColor(0);
  setHasFill(false);
  if (applyTableSymbology)
  {
    OdDgTableCellSymbology s;
    s.setColorIndex(table->defaultEdgeColor);
    s.setLineStyleEntryId(table->defaultEdgeLineStyle);
    s.setLineWeight(table->defaultEdgeWeight);
    // The by-default flags are set after the values, so that resolveDefaults can later refresh
    // these edges from the table's defaults.
    s.setColorByDefault(true);
    s.setLineStyleByDefault(true);
    s.setWeightByDefault(true);
    s.setVisible(true);
    for (OdDgTableCellSymbology& e : m_edges)
      e = s;
  }
}

// Derives the cell type from its position and the table's special row and column counts. Rows are
// tested before columns, so a cell that lies in both a header row and a header column is a header
// row cell.
void OdDgTableCellElementImpl::updateCellType(const OdDgTableElementImpl* table)
{
  if (!table)
    return;
  const OdUInt32 rows = table->getRowCount(), columns = table->getColumnCount();
  const OdUInt32 t = table->titleRowCount, h = table->headerRowCount, f = table->footerRowCount;
  // With 5 rows and one title, one header and one footer row, row 0 is title, row 1 header and row
  // 4 footer (4 >= 5 - 1). Only in rows 2 and 3 does the column decide.
  if (m_row < t)
    m_cellType = kTitleRowCell;
  else if (m_row < t + h)
    m_cellType = kHeaderRowCell;
  else if (m_row >= rows - f)
    m_cellType = kFooterRowCell;
  else if (m_column < table->headerColumnCount)
    m_cellType = kHeaderColumnCell;
  else if (m_column < columns - table->footerColumnCount)
    m_cellType = kBodyCell;
  else
    m_cellType = kFooterColumnCell;
}

// Scales the cell's own measures and its text node in place. Edges are untouched, and neither the
// row nor the column is told: their sizes have to be scaled by the caller for the grid to stay
// consistent.
void OdDgTableCellElementImpl::scaleBy(double factor)
{
  for (double& m : m_margins)
    m *= factor;
  m_textHeight *= factor;
  m_textWidth *= factor;
  m_extraTextHeight *= factor;
  if (!m_textNode.isNull())
  {
    OdGeMatrix3d scaling;
    scaling.setToScaling(factor);
    m_textNode->transformBy(scaling);
    // The node now differs from the stored block. This mark records that the block has to be made
    // from the node before it is used for storage.
    m_textBlockOutOfDate = true;
  }
  m_width *= factor;
  m_height *= factor;
}

// Takes the contents, position and size of another cell but not its table, so this cell stays
// attached to whatever table it had. A source of another class, or the cell itself, is ignored
// without an error.
void OdDgTableCellElementImpl::copyFrom(const OdRxObject* source)
{
  const OdDgTableCellElementImpl* from = dynamic_cast<const OdDgTableCellElementImpl*>(source);
  if (!from || from == this)
    return;
  for (int i = 0; i < 4; ++i)
    m_edges[i] = from->m_edges[i];
  m_marginMode = from->m_marginMode;
  for (int i = 0; i < 4; ++i)
    m_margins[i] = from->m_margins[i];
  m_alignment = from->m_alignment;
  m_orientation = from->m_orientation;
  // The node is cloned so that the two cells never share one; scaleBy transforms the node in place
  // and would otherwise change both.
  if (!from->m_textNode.isNull())
    m_textNode = OdDgTextNode3d::cast(from->m_textNode->clone().get());
  m_textHeight = from->m_textHeight;
  m_textWidth = from->m_textWidth;
  m_extraTextHeight = from->m_extraTextHeight;
  m_mergeState = from->m_mergeState;
  m_mergeIndex = from->m_mergeIndex;
  m_hasFill = from->m_hasFill;
  m_fillColor = from->m_fillColor;
  m_textBlock = OdDgProcessedXmlItemList::constructCopy(from->m_textBlock);
  m_textNodeOutOfDate = from->m_textNodeOutOfDate;
  m_hasText = from->m_hasText;
  m_modified = from->m_modified;
  m_textBlockOutOfDate = from->m_textBlockOutOfDate;
  m_cellType = from->m_cellType;
  m_row = from->m_row;
  m_column = from->m_column;
  m_width = from->m_width;
  m_height = from->m_height;
  m_textStyleId = from->m_textStyleId;
}

// The fields go out in a fixed order without tags, so readFields and kMinCellBytes must change
// together with this method. Without text a cell takes 168 bytes, the last 4 of them a text length
// of 0.
void OdDgTableCellElementImpl::writeFields(OdDgFiler* filer) const
{
  for (const OdDgTableCellSymbology& e : m_edges)
    e.writeFields(filer);
  filer->writeInt8(static_cast<OdInt8>(m_marginMode));
  for (double m : m_margins)
    filer->writeDouble(m);
  filer->writeInt8(static_cast<OdInt8>(m_alignment));
  filer->writeInt8(static_cast<OdInt8>(m_orientation));
  filer->writeDouble(m_textHeight);
  filer->writeDouble(m_textWidth);
  filer->writeDouble(m_extraTextHeight);
  filer->writeInt8(static_cast<OdInt8>(m_mergeState));
  filer->writeInt32(static_cast<OdInt32>(m_mergeIndex));
  writeFlag(filer, m_hasFill);
  filer->writeInt32(static_cast<OdInt32>(m_fillColor));
  writeFlag(filer, m_hasText);
  writeFlag(filer, m_modified);
  filer->writeInt8(static_cast<OdInt8>(m_cellType));
  filer->writeInt32(static_cast<OdInt32>(m_row));
  filer->writeInt32(static_cast<OdInt32>(m_column));
  filer->writeInt32(static_cast<OdInt32>(m_textStyleId));
  filer->writeDouble(m_width);
  filer->writeDouble(m_height);

  // The stream takes the text as stored now, made from a changed node
  // when need be; the cell written out stays as it is.
  OdString xml;
  const OdDgProcessedXmlItemList block = storedTextBlock();
  if (block.size() != 0)
    writeItemListToXml(xml, block, CP_UTF_8);
  const int n = xml.getLength();
  // Turns a final CR LF into a lone LF by deleting only the CR. With a length of 10 the character
  // at index 8 is tested and removed; line ends earlier in the text stay as they are.
  if (n >= 2 && xml[n - 2] == L'\r')
    xml.deleteChars(n - 2, 1);
  const std::string utf8 = xml.isEmpty() ? std::string() : xml.toUtf8();
  // The length counts UTF-8 bytes, not characters: an accented letter such as é counts as 2. The
  // reader uses it as a byte count, and no terminating zero is written.
  filer->writeInt32(static_cast<OdInt32>(utf8.size()));
  if (!utf8.empty())
    filer->writeBytes(utf8.data(), static_cast<OdUInt32>(utf8.size()));
}

// Reads what writeFields wrote, in the same order. The stream holds no text node, so the old one
// is dropped and a new one is left to be built from the text block when first asked for.
void OdDgTableCellElementImpl::readFields(OdDgFiler* filer)
{
  for (OdDgTableCellSymbology& e : m_edges)
    e.readFields(filer);
  m_marginMode = static_cast<OdUInt8>(filer->readInt8());
  for (double& m : m_margins)
    m = filer->readDouble();
  m_alignment = static_cast<OdUInt8>(filer->readInt8());
  m_orientation = static_cast<OdUInt8>(filer->readInt8());
  m_textHeight = filer->readDouble();
  m_textWidth = filer->readDouble();
  m_extraTextHeight = filer->readDouble();
  m_mergeState = static_cast<OdUInt8>(filer->readInt8());
  m_mergeIndex = static_cast<OdUInt32>(filer->readInt32());
  m_hasFill = readFlag(filer);
  m_fillColor = static_cast<OdUInt32>(filer->readInt32());
  m_hasText = readFlag(filer);
  m_modified = readFlag(filer);
  m_cellType = static_cast<OdUInt8>(filer->readInt8());
  m_row = static_cast<OdUInt32>(filer->readInt32());
  m_column = static_cast<OdUInt32>(filer->readInt32());
  m_textStyleId = static_cast<OdUInt32>(filer->readInt32());
  m_width = filer->readDouble();
  m_height = filer->readDouble();
  const OdInt32 n = filer->readInt32();
  // Must come before the string below is allocated, since n comes straight from the stream and may
  // be negative or larger than what is left.
  requireCount(filer, n, 1);
  m_textBlockOutOfDate = false;
  m_textNode.release();
  if (n > 0)
  {
    std::string utf8(static_cast<std::size_t>(n), '\0');
    filer->readBytes(&utf8[0], static_cast<OdUInt32>(n));
    OdDgProcessedXmlItemList block;
    parseXmlToItemList(stringFromUtf8(utf8.c_str()), block, false, CP_UTF_8);
    m_textBlock = block;
    // Set directly, not through setTextBlock, which would also overwrite the m_hasText flag just
    // read from the stream.
    m_textNodeOutOfDate = true;
  }
  else
    m_textNodeOutOfDate = false;
}

// ---------------------------------------------------------------------------
void OdDgTableLineRecord::writeFields(OdDgFiler* filer) const
{
  // Rows and columns share this layout: m_size is the height of a row or the width of a column.
  filer->writeInt32(static_cast<OdInt32>(m_type));
  filer->writeInt32(static_cast<OdInt32>(m_index));
  filer->writeDouble(m_size);
  writeFlag(filer, m_sizeLock);
  writeFlag(filer, m_modified);
}

void OdDgTableLineRecord::readFields(OdDgFiler* filer)
{
  m_type = static_cast<OdUInt32>(filer->readInt32());
  m_index = static_cast<OdUInt32>(filer->readInt32());
  m_size = filer->readDouble();
  m_sizeLock = readFlag(filer);
  m_modified = readFlag(filer);
}

// Copies the stored values only. The table pointer stays as it was, so a copied row or column does
// not become attached to the source's table.
void OdDgTableLineRecord::copyLine(const OdDgTableLineRecord& other)
{
  m_type = other.m_type;
  m_index = other.m_index;
  m_size = other.m_size;
  m_sizeLock = other.m_sizeLock;
  m_modified = other.m_modified;
}

OdDgTableRowElementImplPtr OdDgTableRowElementImpl::createObject()
{
  return makeRegistered<OdDgTableRowElementImpl>(OdDgTableRowElement::desc());
}

// The public way to change a height: the table is notified, then the change runs under the
// propagation guard and respects the minimum the cells ask for. setHeightInternal alone does not
// notify.
void OdDgTableRowElementImpl::setHeight(double height)
{
  if (m_table)
    m_table->notifyTableChanged();
  OdDgTablePropagationGuard guard(m_table);
  setHeightInternal(true, height);
}

// Minimum sizes apply only once the table's element is in a database. Before that, or when the
// caller passes false, the requested size is limited only by zero.
bool OdDgTableLineRecord::takesMinimum(bool applyMinimum) const
{
  return applyMinimum && m_table && m_table->element() && m_table->element()->database();
}

void OdDgTableRowElementImpl::setHeightInternal(bool applyMinimum, double height)
{
  const double least = takesMinimum(applyMinimum) ? m_table->getMinimumRowHeight(m_index) : 0.0;
  // With a least height of 2.5 a request for 1 gives 2.5 and one for 4 gives 4. When no minimum
  // applies, least is 0, so 1 stays 1 and -3 becomes 0.
  m_size = least > height ? least : height;
  if (m_table)
    m_table->setRowCellsHeight(m_index, m_size);
  m_modified = true;
}

void OdDgTableRowElementImpl::setHeightLock(bool on)
{
  if (m_table)
    m_table->notifyTableChanged();
  m_sizeLock = on;
  m_modified = true;
}

double OdDgTableRowElementImpl::getRowWidth() const
{
  // A row spans the whole table, so its width is the sum of all column widths; a row without a
  // table has none.
  return m_table ? m_table->getWidth() : 0.0;
}

// An object that is not a row is ignored without an error. The index is copied too, so the caller
// has to renumber if this row stands elsewhere in its table.
void OdDgTableRowElementImpl::copyFrom(const OdRxObject* source)
{
  if (const OdDgTableRowElementImpl* from = dynamic_cast<const OdDgTableRowElementImpl*>(source))
    copyLine(*from);
}

OdDgTableColumnElementImplPtr OdDgTableColumnElementImpl::createObject()
{
  return makeRegistered<OdDgTableColumnElementImpl>(OdDgTableColumnElement::desc());
}

void OdDgTableColumnElementImpl::setWidth(double width)
{
  if (m_table)
    m_table->notifyTableChanged();
  OdDgTablePropagationGuard guard(m_table);
  setWidthInternal(true, width);
}

// Works as setHeightInternal does, along the other axis: the greatest width asked by unmerged
// cells is the lower limit, and the result is passed on to the cells of the column.
void OdDgTableColumnElementImpl::setWidthInternal(bool applyMinimum, double width)
{
  const double least = takesMinimum(applyMinimum) ? m_table->getMinimumColumnWidth(m_index) : 0.0;
  m_size = least > width ? least : width;
  if (m_table)
    m_table->setColumnCellsWidth(m_index, m_size);
  m_modified = true;
}

void OdDgTableColumnElementImpl::setWidthLock(bool on)
{
  if (m_table)
    m_table->notifyTableChanged();
  m_sizeLock = on;
  m_modified = true;
}

double OdDgTableColumnElementImpl::getColumnHeight() const
{
  // The mirror of getRowWidth: a column is as high as all rows together.
  return m_table ? m_table->getHeight() : 0.0;
}

void OdDgTableColumnElementImpl::copyFrom(const OdRxObject* source)
{
  if (const OdDgTableColumnElementImpl* from = dynamic_cast<const OdDgTableColumnElementImpl*>(source))
    copyLine(*from);
}

// ---------------------------------------------------------------------------
OdDgTableElementImpl::~OdDgTableElementImpl()
{
  // Cells, rows and columns are held by smart pointers and may outlive the table in someone else's
  // hands. Their plain back pointers are cleared here, so they act as detached objects instead of
  // reaching into a destroyed table.
  for (auto& row : m_cells)
    for (auto& cell : row)
      if (!cell.isNull())
        cell->setTable(nullptr);
  for (auto& r : m_rows)
    r->setTable(nullptr);
  for (auto& c : m_columns)
    c->setTable(nullptr);
}

void OdDgTableElementImpl::readElementBody(OdDgFiler* filer, OdUInt64 bodyLength)
{
  const OdUInt64 length = std::min(bodyLength, remaining(filer));
  // The body is read into a local buffer and swapped in at the end, so a read that throws leaves
  // the previous m_recordBody intact. A bodyLength beyond the end of the stream is cut to what is
  // left.
  std::vector<OdUInt8> body(static_cast<std::size_t>(length));
  if (length)
    filer->readBytes(body.data(), static_cast<OdUInt32>(length));
  m_recordBody.swap(body);
}

void OdDgTableElementImpl::readFields(OdDgFiler* filer, OdUInt64 bodyLength)
{
  // A file filer gives only the raw record body, which is kept as bytes; the grid is not filled
  // from it here. Every other filer carries the flat form with the fields and the grid.
  if (filer->filerType() == OdDgFiler::kFileFiler)
    readElementBody(filer, bodyLength);
  else
    readTableFromFiler(filer);
}

void OdDgTableElementImpl::writeFields(OdDgFiler* filer, double pendingUnitScale) const
{
  // Must choose by the same test as readFields, so that each kind of filer gets back the form it
  // was given. For a file the body goes out byte for byte, without a length of its own.
  if (filer->filerType() == OdDgFiler::kFileFiler)
  {
    if (!m_recordBody.empty())
      filer->writeBytes(m_recordBody.data(), static_cast<OdUInt32>(m_recordBody.size()));
  }
  else
    writeTableToFiler(filer, pendingUnitScale);
}

// Writes the flat form: raw body, table settings, merges, rows, columns, then cells row by row.
// Nothing in it is tagged, so readTableFromFiler must follow any change of order or type.
void OdDgTableElementImpl::writeTableToFiler(OdDgFiler* filer, double pendingUnitScale) const
{
  filer->writeInt32(static_cast<OdInt32>(m_recordBody.size()));
  if (!m_recordBody.empty())
    filer->writeBytes(m_recordBody.data(), static_cast<OdUInt32>(m_recordBody.size()));
  writeFlag(filer, annotationScaleOn);
  filer->writeDouble(annotationScale);
  filer->writeDouble(origin.x);
  filer->writeDouble(origin.y);
  filer->writeDouble(origin.z);
  double q[4];
  matrixToQuaternion(rotation, q);
  for (double v : q)
    filer->writeDouble(v);
  for (double v : {defaultRowHeight, defaultColumnWidth, defaultMarginTop, defaultMarginBottom, defaultMarginLeft,
                   defaultMarginRight, backupTextHeight})
    filer->writeDouble(v);
  writeFlag(filer, oddRowFillOn);
  writeFlag(filer, evenRowFillOn);
  // These sixteen values are read back as words[0] to words[15]. Inserting one in the middle
  // shifts all later ones, so the array size and the indices in the reader must change with this
  // list.
  for (OdUInt32 v : {oddRowFillColor, evenRowFillColor, titleRowCount, headerRowCount, footerRowCount,
                     headerColumnCount, footerColumnCount, static_cast<OdUInt32>(textStyleId),
                     static_cast<OdUInt32>(titleRowTextStyle), static_cast<OdUInt32>(headerRowTextStyle),
                     static_cast<OdUInt32>(footerRowTextStyle), static_cast<OdUInt32>(headerColumnTextStyle),
                     static_cast<OdUInt32>(footerColumnTextStyle), defaultEdgeColor,
                     static_cast<OdUInt32>(defaultEdgeLineStyle), defaultEdgeWeight})
    filer->writeInt32(static_cast<OdInt32>(v));
  writeFlag(filer, textColorByDefault);
  writeFlag(filer, textWeightByDefault);
  filer->writeInt32(static_cast<OdInt32>(textColor));
  filer->writeInt32(static_cast<OdInt32>(textWeight));
  filer->writeInt32(breakType);
  filer->writeInt32(breakPosition);
  filer->writeDouble(breakLength);
  filer->writeDouble(breakGap);
  writeFlag(filer, repeatHeaders);
  writeFlag(filer, repeatFooters);
  filer->writeInt32(prototypeId);
  writeFlag(filer, m_dataChanged);
  filer->writeDouble(pendingUnitScale);
  filer->writeInt32(static_cast<OdInt32>(m_merges.size()));
  for (const OdDgTableElementMerge& m : m_merges)
  {
    filer->writeInt32(static_cast<OdInt32>(m.getRowIndex()));
    filer->writeInt32(static_cast<OdInt32>(m.getColumnIndex()));
    filer->writeInt32(static_cast<OdInt32>(m.getRowCount()));
    filer->writeInt32(static_cast<OdInt32>(m.getColumnCount()));
  }
  filer->writeInt32(static_cast<OdInt32>(m_rows.size()));
  for (std::size_t i = 0; i < m_rows.size(); ++i)
  {
    // Indices are set from the positions just before writing, so a row that was moved without
    // updateIndices is still stored with its real place.
    m_rows[i]->setRowIndex(static_cast<OdUInt32>(i));
    m_rows[i]->writeFields(filer);
  }
  filer->writeInt32(static_cast<OdInt32>(m_columns.size()));
  for (std::size_t i = 0; i < m_columns.size(); ++i)
  {
    m_columns[i]->setColumnIndex(static_cast<OdUInt32>(i));
    m_columns[i]->writeFields(filer);
  }
  // No cell count is written: the reader expects exactly rows times columns cells. Each entry of
  // m_cells must therefore be as long as m_columns, and there must be as many entries as rows.
  for (const auto& row : m_cells)
    for (std::size_t c = 0; c < row.size(); ++c)
    {
      row[c]->setColumnIndex(static_cast<OdUInt32>(c));
      row[c]->writeFields(filer);
    }
  // Pads to an even position: ending at 1001, one zero byte is added to reach 1002. The test uses
  // the absolute position, so a reader must start at an offset of the same parity as the writer
  // did, or it looks for the pad byte wrongly.
  if (filer->tell() & 1)
    filer->writeInt8(0);
}

void OdDgTableElementImpl::readTableFromFiler(OdDgFiler* filer, double* pendingUnitScale)
{
  // Read into a record of its own first: a stream that fails part way
  // leaves this table as it was.
  OdDgTableElementImpl in;
  const OdInt32 bodyLength = filer->readInt32();
  // The size is checked before the buffer is allocated, as for the other counts below.
  requireCount(filer, bodyLength, 1);
  in.m_recordBody.assign(static_cast<std::size_t>(bodyLength), 0);
  if (bodyLength)
    filer->readBytes(in.m_recordBody.data(), static_cast<OdUInt32>(bodyLength));
  in.annotationScaleOn = readFlag(filer);
  in.annotationScale = filer->readDouble();
  in.origin.x = filer->readDouble();
  in.origin.y = filer->readDouble();
  in.origin.z = filer->readDouble();
  // The declarators are evaluated from left to right, so the four reads happen in stream order. As
  // arguments of one function call their order would not be fixed.
  const double w = filer->readDouble(), x = filer->readDouble(), y = filer->readDouble(), z = filer->readDouble();
  in.rotation = quaternionToMatrix(w, x, y, z);
  // The order of these pointers has to match the list of doubles in writeTableToFiler.
  for (double* v : {&in.defaultRowHeight, &in.defaultColumnWidth, &in.defaultMarginTop, &in.defaultMarginBottom,
                    &in.defaultMarginLeft, &in.defaultMarginRight, &in.backupTextHeight})
    *v = filer->readDouble();
  in.oddRowFillOn = readFlag(filer);
  in.evenRowFillOn = readFlag(filer);
  OdUInt32 words[16];
  for (OdUInt32& v : words)
    v = static_cast<OdUInt32>(filer->readInt32());
  in.oddRowFillColor = words[0];
  in.evenRowFillColor = words[1];
  in.titleRowCount = words[2];
  in.headerRowCount = words[3];
  in.footerRowCount = words[4];
  in.headerColumnCount = words[5];
  in.footerColumnCount = words[6];
  in.textStyleId = static_cast<OdInt32>(words[7]);
  in.titleRowTextStyle = static_cast<OdInt32>(words[8]);
  in.headerRowTextStyle = static_cast<OdInt32>(words[9]);
  in.footerRowTextStyle = static_cast<OdInt32>(words[10]);
  in.headerColumnTextStyle = static_cast<OdInt32>(words[11]);
  in.footerColumnTextStyle = static_cast<OdInt32>(words[12]);
  in.defaultEdgeColor = words[13];
  in.defaultEdgeLineStyle = static_cast<OdInt32>(words[14]);
  in.defaultEdgeWeight = words[15];
  in.textColorByDefault = readFlag(filer);
  in.textWeightByDefault = readFlag(filer);
  in.textColor = static_cast<OdUInt32>(filer->readInt32());
  in.textWeight = static_cast<OdUInt32>(filer->readInt32());
  in.breakType = filer->readInt32();
  in.breakPosition = filer->readInt32();
  in.breakLength = filer->readDouble();
  in.breakGap = filer->readDouble();
  in.repeatHeaders = readFlag(filer);
  in.repeatFooters = readFlag(filer);
  // Stored as 32 bits but kept as 16, so only the low half survives: 65537 would become 1.
  in.prototypeId = static_cast<OdUInt16>(filer->readInt32());
  in.m_dataChanged = readFlag(filer);
  const double unitScale = filer->readDouble();

  const OdInt32 merges = filer->readInt32();
  // A merge takes four 4-byte numbers. The ranges themselves are not checked against the grid
  // here; the methods that walk a merge cut it to the grid instead.
  requireCount(filer, merges, 16);
  for (OdInt32 i = 0; i < merges; ++i)
  {
    const OdUInt32 r = static_cast<OdUInt32>(filer->readInt32()), c = static_cast<OdUInt32>(filer->readInt32());
    const OdUInt32 nr = static_cast<OdUInt32>(filer->readInt32()), nc = static_cast<OdUInt32>(filer->readInt32());
    in.m_merges.emplace_back(r, c, nr, nc);
  }
  const OdInt32 rows = filer->readInt32();
  requireCount(filer, rows, kLineBytes);
  for (OdInt32 i = 0; i < rows; ++i)
  {
    OdDgTableRowElementImplPtr row = OdDgTableRowElementImpl::createObject();
    row->readFields(filer);
    // Points at the final owner already, so nothing has to be redirected after the swap. If a
    // later read throws, the destructor of the local record sets these pointers to null.
    row->setTable(this);
    in.m_rows.push_back(row);
  }
  const OdInt32 columns = filer->readInt32();
  requireCount(filer, columns, kLineBytes);
  for (OdInt32 i = 0; i < columns; ++i)
  {
    OdDgTableColumnElementImplPtr column = OdDgTableColumnElementImpl::createObject();
    column->readFields(filer);
    column->setTable(this);
    in.m_columns.push_back(column);
  }
  // The grid is the largest allocation, so the whole of it is checked at once: 10 rows by 20
  // columns need at least 200 * 168 = 33600 bytes.
  if (columns > 0 && static_cast<OdUInt64>(rows) * static_cast<OdUInt64>(columns) * kMinCellBytes > remaining(filer))
    throw OdError(eEndOfFile);
  in.m_cells.resize(static_cast<std::size_t>(rows));
  for (auto& row : in.m_cells)
    for (OdInt32 c = 0; c < columns; ++c)
    {
      OdDgTableCellElementImplPtr cell = OdDgTableCellElementImpl::createObject();
      cell->readFields(filer);
      cell->setTable(this);
      row.push_back(cell);
    }
  // Skips the pad byte written for an odd end, leaving the filer where the writer stopped.
  if (filer->tell() & 1)
    filer->readInt8();

  // Everything was read: the table takes it.
  m_recordBody.swap(in.m_recordBody);
  annotationScaleOn = in.annotationScaleOn;
  annotationScale = in.annotationScale;
  origin = in.origin;
  rotation = in.rotation;
  defaultRowHeight = in.defaultRowHeight;
  defaultColumnWidth = in.defaultColumnWidth;
  defaultMarginTop = in.defaultMarginTop;
  defaultMarginBottom = in.defaultMarginBottom;
  defaultMarginLeft = in.defaultMarginLeft;
  defaultMarginRight = in.defaultMarginRight;
  backupTextHeight = in.backupTextHeight;
  oddRowFillOn = in.oddRowFillOn;
  evenRowFillOn = in.evenRowFillOn;
  oddRowFillColor = in.oddRowFillColor;
  evenRowFillColor = in.evenRowFillColor;
  titleRowCount = in.titleRowCount;
  headerRowCount = in.headerRowCount;
  footerRowCount = in.footerRowCount;
  headerColumnCount = in.headerColumnCount;
  footerColumnCount = in.footerColumnCount;
  textStyleId = in.textStyleId;
  titleRowTextStyle = in.titleRowTextStyle;
  headerRowTextStyle = in.headerRowTextStyle;
  footerRowTextStyle = in.footerRowTextStyle;
  headerColumnTextStyle = in.headerColumnTextStyle;
  footerColumnTextStyle = in.footerColumnTextStyle;
  defaultEdgeColor = in.defaultEdgeColor;
  defaultEdgeLineStyle = in.defaultEdgeLineStyle;
  defaultEdgeWeight = in.defaultEdgeWeight;
  textColorByDefault = in.textColorByDefault;
  textWeightByDefault = in.textWeightByDefault;
  textColor = in.textColor;
  textWeight = in.textWeight;
  breakType = in.breakType;
  breakPosition = in.breakPosition;
  breakLength = in.breakLength;
  breakGap = in.breakGap;
  repeatHeaders = in.repeatHeaders;
  repeatFooters = in.repeatFooters;
  prototypeId = in.prototypeId;
  m_dataChanged = in.m_dataChanged;
  // The old cells, rows and columns are about to leave this table. Others may still hold them, so
  // they are detached before the swap; afterwards m_cells, m_rows and m_columns hold the new
  // objects, which must keep their pointer.
  for (auto& row : m_cells)
    for (auto& cell : row)
      cell->setTable(nullptr);
  for (auto& r : m_rows)
    r->setTable(nullptr);
  for (auto& c : m_columns)
    c->setTable(nullptr);
  m_merges.swap(in.m_merges);
  m_rows.swap(in.m_rows);
  m_columns.swap(in.m_columns);
  m_cells.swap(in.m_cells);
  // What was swapped out belongs to the record going away with `in`.
  for (auto& row : in.m_cells)
    for (auto& cell : row)
      cell->setTable(&in);
  // The table keeps no unit scale of its own. It is handed to a caller that asks for it, as
  // copyFrom does, and otherwise dropped.
  if (pendingUnitScale)
    *pendingUnitScale = unitScale;
}

OdDgTableRowElementImplPtr OdDgTableElementImpl::getRow(OdUInt32 index) const
{
  return index < m_rows.size() ? m_rows[index] : OdDgTableRowElementImplPtr();
}

OdDgTableColumnElementImplPtr OdDgTableElementImpl::getColumn(OdUInt32 index) const
{
  return index < m_columns.size() ? m_columns[index] : OdDgTableColumnElementImplPtr();
}

// Gives a null pointer for a position outside the grid, so callers must test the result. cellAt is
// the counterpart for code that expects the cell to exist: it throws instead.
OdDgTableCellElementImplPtr OdDgTableElementImpl::getCell(OdUInt32 row, OdUInt32 column) const
{
  if (row >= m_cells.size() || column >= m_cells[row].size())
    return OdDgTableCellElementImplPtr();
  return m_cells[row][column];
}

OdDgTableCellElementImpl& OdDgTableElementImpl::cellAt(OdUInt32 row, OdUInt32 column) const
{
  if (row >= m_cells.size() || column >= m_cells[row].size() || m_cells[row][column].isNull())
    throw OdError(eInvalidIndex);
  return *m_cells[row][column];
}

// Brings back pointers and stored indices into line with the positions in the vectors. It is
// needed after rows, columns or cells are inserted, removed or moved, because sizes and minimums
// are looked up through those indices.
void OdDgTableElementImpl::updateIndices()
{
  for (std::size_t r = 0; r < m_rows.size(); ++r)
  {
    m_rows[r]->setTable(this);
    m_rows[r]->setRowIndex(static_cast<OdUInt32>(r));
  }
  for (std::size_t c = 0; c < m_columns.size(); ++c)
  {
    m_columns[c]->setTable(this);
    m_columns[c]->setColumnIndex(static_cast<OdUInt32>(c));
  }
  for (std::size_t r = 0; r < m_cells.size(); ++r)
    for (std::size_t c = 0; c < m_cells[r].size(); ++c)
    {
      m_cells[r][c]->setTable(this);
      m_cells[r][c]->setRowIndex(static_cast<OdUInt32>(r));
      m_cells[r][c]->setColumnIndex(static_cast<OdUInt32>(c));
    }
}

double OdDgTableElementImpl::getWidth() const
{
  double w = 0.0;
  for (const auto& c : m_columns)
    w += c->getWidth();
  return w;
}

double OdDgTableElementImpl::getHeight() const
{
  double h = 0.0;
  for (const auto& r : m_rows)
    h += r->getHeight();
  return h;
}

// An index out of range gives a default-constructed merge, not an error.
OdDgTableElementMerge OdDgTableElementImpl::getMerge(OdUInt32 index) const
{
  return index < m_merges.size() ? m_merges[index] : OdDgTableElementMerge();
}

// Tells whether a merge may cover the range: all of it must lie inside the grid and no cell may
// belong to another merge. `ownIndex` names a merge whose cells count as free, so setMerge can let
// a merge grow or shrink over its own area.
bool OdDgTableElementImpl::rangeIsFree(const OdDgTableElementMerge& m, const OdUInt32* ownIndex) const
{
  // The sums are made in 64 bits because start plus count can pass the 32-bit limit: 4294967295 +
  // 2 would wrap to 1 and the loop would see no cell to refuse.
  for (OdUInt64 r = m.getRowIndex(); r < OdUInt64(m.getRowIndex()) + m.getRowCount(); ++r)
    for (OdUInt64 c = m.getColumnIndex(); c < OdUInt64(m.getColumnIndex()) + m.getColumnCount(); ++c)
    {
      if (r >= getRowCount() || c >= getColumnCount())
        return false;
      const OdDgTableCellElementImpl& cell = cellAt(static_cast<OdUInt32>(r), static_cast<OdUInt32>(c));
      // The state has to be tested before the index: an unmerged cell carries index 0, which is
      // also the index of the first merge.
      if (cell.getMergeState() != 0 && !(ownIndex && cell.getMergeIndex() == *ownIndex))
        return false;
    }
  return true;
}

void OdDgTableElementImpl::forEachCellIn(const OdDgTableElementMerge& m,
                                         const std::function<void(OdDgTableCellElementImpl&, bool)>& visit) const
{
  // Only the part inside the grid: a range read from a stream may claim
  // any size.
  const OdUInt64 rowEnd = std::min<OdUInt64>(OdUInt64(m.getRowIndex()) + m.getRowCount(), m_cells.size());
  // The flag handed to `visit` is true for the top left cell of the range alone. A range that
  // starts outside the grid visits nothing.
  for (OdUInt64 r = m.getRowIndex(); r < rowEnd; ++r)
  {
    const OdUInt64 columnEnd =
        std::min<OdUInt64>(OdUInt64(m.getColumnIndex()) + m.getColumnCount(), m_cells[r].size());
    for (OdUInt64 c = m.getColumnIndex(); c < columnEnd; ++c)
      visit(*m_cells[r][c], r == m.getRowIndex() && c == m.getColumnIndex());
  }
}

void OdDgTableElementImpl::markRange(const OdDgTableElementMerge& m, OdUInt32 index)
{
  forEachCellIn(m, [index](OdDgTableCellElementImpl& cell, bool first) {
    // State 1 marks the top left cell of a merge, 2 the other cells it covers, and 0 a cell in no
    // merge. The index leads from any of them to the entry in m_merges.
    cell.setMergeState(first ? 1 : 2);
    cell.setMergeIndex(index);
  });
}

void OdDgTableElementImpl::clearRange(const OdDgTableElementMerge& m)
{
  forEachCellIn(m, [](OdDgTableCellElementImpl& cell, bool) {
    cell.setMergeState(0);
    cell.setMergeIndex(0);
  });
}

// Builds an edge from the table's default color, style and weight. Merges use it both to hide and
// to show inner edges, so an edge that had its own look before merging comes back with the
// defaults.
OdDgTableCellSymbology OdDgTableElementImpl::defaultEdges(bool visible) const
{
  OdDgTableCellSymbology s;
  s.setColorIndex(defaultEdgeColor);
  s.setLineStyleEntryId(defaultEdgeLineStyle);
  s.setLineWeight(defaultEdgeWeight);
  s.setVisible(visible);
  return s;
}

// Changes only the edges between cells of the range and leaves its outline alone. In a 2 by 2
// merge the top left cell gets its right and bottom edges set, the bottom right cell its top and
// left ones.
void OdDgTableElementImpl::setMergeInnerEdges(const OdDgTableElementMerge& m, bool visible)
{
  OdDgTablePropagationGuard guard(this);
  const OdDgTableCellSymbology s = defaultEdges(visible);
  // Only the part of the range inside the grid is walked: a range read
  // from a stream may claim any size.
  const OdUInt64 rowEnd = std::min<OdUInt64>(OdUInt64(m.getRowIndex()) + m.getRowCount(), m_cells.size());
  for (OdUInt64 r = m.getRowIndex(); r < rowEnd; ++r)
  {
    const OdUInt64 columnEnd =
        std::min<OdUInt64>(OdUInt64(m.getColumnIndex()) + m.getColumnCount(), m_cells[r].size());
    for (OdUInt64 c = m.getColumnIndex(); c < columnEnd; ++c)
    {
      const OdUInt64 i = r - m.getRowIndex(), j = c - m.getColumnIndex();
      OdDgTableCellElementImpl& cell = *m_cells[r][c];
      if (i > 0)
        cell.setTopEdgeSymbologyInternal(s);
      if (j > 0)
        cell.setLeftEdgeSymbologyInternal(s);
      // Compared with the declared count, not the part inside the grid: for a range of 5 rows in a
      // grid of 3, the bottom edge of the third row still counts as an inner one.
      if (i + 1 != m.getRowCount())
        cell.setBottomEdgeSymbologyInternal(s);
      if (j + 1 != m.getColumnCount())
        cell.setRightEdgeSymbologyInternal(s);
    }
  }
}

bool OdDgTableElementImpl::addMerge(const OdDgTableElementMerge& merge)
{
  OdDgTablePropagationGuard guard(this);
  // Tested before anything is changed, so a refused merge leaves the list, the marks and the edges
  // as they were.
  if (!rangeIsFree(merge, nullptr))
    return false;
  m_merges.push_back(merge);
  // The index is that of the entry just added, so the push has to come first.
  markRange(merge, static_cast<OdUInt32>(m_merges.size() - 1));
  setMergeInnerEdges(merge, false);
  return true;
}

bool OdDgTableElementImpl::setMerge(OdUInt32 index, const OdDgTableElementMerge& merge)
{
  OdDgTablePropagationGuard guard(this);
  // An index that names no merge is not treated as a failure: nothing changes and true is
  // returned. False means only that the new range is not free.
  if (index >= m_merges.size())
    return true;
  if (!rangeIsFree(merge, &index))
    return false;
  // The old range is undone completely while m_merges[index] still holds it, and only then is the
  // new one marked. In the other order, cells common to both ranges would lose their new marks and
  // show their inner edges again.
  setMergeInnerEdges(m_merges[index], true);
  clearRange(m_merges[index]);
  m_merges[index] = merge;
  markRange(merge, index);
  setMergeInnerEdges(merge, false);
  return true;
}

void OdDgTableElementImpl::removeMerge(OdUInt32 index)
{
  OdDgTablePropagationGuard guard(this);
  if (index >= m_merges.size())
    return;
  // Needs the entry's range, so it must run before the erase.
  setMergeInnerEdges(m_merges[index], true);
  m_merges.erase(m_merges.begin() + index);
  // Erasing moves every later merge down by one, so the whole grid is walked, not just the removed
  // range. With merges 0, 1 and 2, removing 1 clears its cells, and the cells of merge 2 are
  // renumbered to 1.
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      if (cell->getMergeState() == 0)
        continue;
      if (cell->getMergeIndex() == index)
      {
        cell->setMergeState(0);
        cell->setMergeIndex(0);
      }
      else if (cell->getMergeIndex() > index)
        cell->setMergeIndex(cell->getMergeIndex() - 1);
    }
}

// Treats m_merges as the truth and derives the state and index of every cell from it again. All
// marks are cleared first, so none is left over from a range that has moved or gone. If two ranges
// overlap, the later one keeps the shared cells.
void OdDgTableElementImpl::rebuildMergeMarks()
{
  OdDgTablePropagationGuard guard(this);
  for (auto& row : m_cells)
    for (auto& cell : row)
    {
      cell->setMergeState(0);
      cell->setMergeIndex(0);
    }
  for (std::size_t k = 0; k < m_merges.size(); ++k)
  {
    markRange(m_merges[k], static_cast<OdUInt32>(k));
    setMergeInnerEdges(m_merges[k], false);
  }
}

namespace
{
// The most the cells along one line (`count` of them, the k-th given by
// `cellOf`) ask across (widths) or down (heights). A merged cell takes the
// size of its range, so it asks nothing of a single line.
template <class CellOf> double greatestCellMinimum(OdUInt32 count, bool across, const CellOf& cellOf)
{
  // Starting from zero means that a line with no cells, or with merged cells only, sets no lower
  // limit.
  double least = 0.0;
  for (OdUInt32 k = 0; k < count; ++k)
  {
    const OdDgTableCellElementImpl& cell = cellOf(k);
    if (cell.getMergeState() == 0)
      least = std::max(least, across ? cell.getMinimumWidth() : cell.getMinimumHeight());
  }
  return least;
}
} // namespace

// The height below which setHeightInternal will not go. Without cells the answer is 0; with cells,
// a row outside the grid makes cellAt throw.
double OdDgTableElementImpl::getMinimumRowHeight(OdUInt32 row) const
{
  if (m_cells.empty())
    return 0.0;
  return greatestCellMinimum(getColumnCount(), false, [&](OdUInt32 c) -> const OdDgTableCellElementImpl& {
    return cellAt(row, c);
  });
}

double OdDgTableElementImpl::getMinimumColumnWidth(OdUInt32 column) const
{
  if (m_cells.empty())
    return 0.0;
  return greatestCellMinimum(getRowCount(), true, [&](OdUInt32 r) -> const OdDgTableCellElementImpl& {
    return cellAt(r, column);
  });
}

// Passes a row's height on to its cells, merged ones included. A row that has no cells yet is
// ignored, so rows can be given a height before the grid is filled.
void OdDgTableElementImpl::setRowCellsHeight(OdUInt32 row, double height)
{
  if (row >= m_cells.size())
    return;
  for (OdUInt32 c = 0; c < getColumnCount(); ++c)
    cellAt(row, c).setHeight(height);
}

void OdDgTableElementImpl::setColumnCellsWidth(OdUInt32 column, double width)
{
  // The column is tested inside the loop, so one that does not exist leaves all cells untouched
  // and does not reach cellAt, which would throw.
  for (OdUInt32 r = 0; r < getRowCount(); ++r)
    if (column < getColumnCount())
      cellAt(r, column).setWidth(width);
}

// In multithreading mode 2 of the database propagation reads as off whatever the stored flag says,
// and the setter below does nothing. The flag keeps its value and counts again once the mode
// changes.
bool OdDgTableElementImpl::getPropagateChanges() const
{
  OdDgDatabase* db = m_element ? m_element->elementId().database() : nullptr;
  if (db && db->getMultithreadingMode() == 2)
    return false;
  return m_propagateChanges;
}

void OdDgTableElementImpl::setPropagateChanges(bool on)
{
  OdDgDatabase* db = m_element ? m_element->elementId().database() : nullptr;
  if (db && db->getMultithreadingMode() == 2)
    return;
  m_propagateChanges = on;
}

// Copies by writing the other table to memory and reading it back, so a field added to the flat
// form is copied without further work here. The two tables share no cells, rows or columns
// afterwards.
void OdDgTableElementImpl::copyFrom(const OdDgTableElementImpl& other)
{
  if (&other == this)
    return;
  // The flat stream carries everything a copy takes, the element's
  // pending unit scale included; what is not in it (propagation, the unit
  // change factor) stays this record's.
  OdMemoryStreamPtr stream = OdMemoryStream::create(4096);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  other.writeTableToFiler(filer.get(), other.m_element ? other.m_element->getUnitsFactor() : 1.0);
  // Writing left the position at the end of the stream, so it must go back to the start before
  // reading.
  stream->seek(0, OdDb::kSeekFromStart);
  double pending = 1.0;
  readTableFromFiler(filer.get(), &pending);
  // The scale was not yet applied in the source, so it is handed to this table's element to stay
  // pending there. A source without an element counts as 1.
  if (m_element)
    m_element->setUnitsFactor(pending);
  // Set after the read, because reading brings in the flag of the source and would overwrite it.
  m_dataChanged = true;
}
