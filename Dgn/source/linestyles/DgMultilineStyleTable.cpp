/*
 * Keeps the records in table order and finds the named or the active one by walking that order, so
 * the first match wins. Erasing only sets a mark: the record keeps its place and still counts for
 * positions and moves. The table owns its records, and pointers handed out stay good when the list
 * grows or is reordered.
 */
#include "linestyles/DgMultilineStyleTable.h"

#include "OdError.h"

void CDGMultiLineStyleTable::readFields(OdByteReader& reader)
{
  if (!reader.canRead(kTailSize))
    throw OdError(eEndOfFile);
  m_tableWord = reader.readI16();
  reader.skip(10);
}

void CDGMultiLineStyleTable::writeFields(std::vector<OdUInt8>& out) const
{
  out.push_back(OdUInt8(m_tableWord));
  out.push_back(OdUInt8(OdUInt16(m_tableWord) >> 8));
  out.insert(out.end(), 10, 0);
}

CDGMultiLineStyle* CDGMultiLineStyleTable::add(std::unique_ptr<CDGMultiLineStyle> record)
{
  if (!record)
    throw OdError(eInvalidInput);
  m_records.push_back(Entry{std::move(record), false});
  return m_records.back().record.get();
}

OdResult CDGMultiLineStyleTable::moveRecord(std::size_t from, std::size_t to)
{
  if (from >= m_records.size() || to >= m_records.size())
    return eInvalidIndex;
  if (from == 0)
    return eInvalidObjectId;
  if (to == 0)
    return eInvalidIndex;
  // The target is a position in the finished order: moving 1 to 3 in A B C D first leaves A C D,
  // then gives A C D B.
  Entry moved = std::move(m_records[from]);
  m_records.erase(m_records.begin() + std::ptrdiff_t(from));
  m_records.insert(m_records.begin() + std::ptrdiff_t(to), std::move(moved));
  return eOk;
}

void CDGMultiLineStyleTable::setErased(CDGMultiLineStyle* record, bool erased)
{
  for (Entry& e : m_records)
    if (e.record.get() == record)
      e.erased = erased;
}

CDGMultiLineStyle* CDGMultiLineStyleTable::getAt(const OdString& name) const
{
  for (const Entry& e : m_records)
    if (!e.erased && e.record->getName().compare(name) == 0)
      return e.record.get();
  return nullptr;
}

CDGMultiLineStyle* CDGMultiLineStyleTable::getActiveStyle() const
{
  for (const Entry& e : m_records)
    if (!e.erased && e.record->isActive())
      return e.record.get();
  return nullptr;
}

void CDGMultiLineStyleTable::setActiveStyle(const CDGMultiLineStyle* record)
{
  if (!record)
    return;
  // Erased records keep their mark as it is. A record that is not a live one of this table clears
  // the mark of all live ones.
  for (const Entry& e : m_records)
    if (!e.erased)
      e.record->setActive(e.record.get() == record);
}
