#include "registry/DgElementTypeTable.h"

#include <memory>
#include <new>

#include "OdError.h"

namespace
{
std::unique_ptr<OdDgElementTypeTable> g_table;
} // namespace

OdDgElementTypeTable* OdDgElementTypeTable::getInstance()
{
  return g_table.get();
}

OdDgElementTypeTable* OdDgElementTypeTable::startInstance()
{
  g_table.reset(new OdDgElementTypeTable());
  return g_table.get();
}

void OdDgElementTypeTable::stopInstance()
{
  g_table.reset();
}

OdDgElementTypeTable::OdDgElementTypeTable()
{
  initialize();
}

OdDgElementTypeTable::~OdDgElementTypeTable()
{
  m_overflow.clear();
  while (!m_rows.empty())
  {
    std::vector<OdRxClassPtr>& row = m_rows.back();
    while (!row.empty())
      row.pop_back();
    m_rows.pop_back();
  }
}

void OdDgElementTypeTable::initialize()
{
  static const struct
  {
    int type;
    int slots;
  } sizes[] = {{2, 26}, {3, 2}, {4, 2}, {6, 2}, {7, 2}, {11, 2}, {13, 2}, {15, 2}, {16, 2}, {17, 2}, {21, 2}, {22, 2},
               {27, 2}, {87, 2}, {5, 4}, {39, 239}, {66, 240}, {95, 251}, {96, 251}, {33, 54}, {91, 12}, {105, 7},
               {106, 5}, {107, 12}};
  // Built aside and swapped in: a failure leaves the loader a whole table.
  std::vector<std::vector<OdRxClassPtr>> rows;
  try
  {
    rows.resize(128, std::vector<OdRxClassPtr>(1));
    for (const auto& s : sizes)
      rows[s.type].assign(s.slots, OdRxClassPtr());
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  m_rows.swap(rows);
  m_overflow.clear();
  m_hooks.clear();
}

namespace
{
// Types past the rows are kept by one key; the arithmetic stays unsigned so
// that no type, however large, shifts into the sign bit.
OdInt32 overflowKey(OdUInt16 type, OdUInt32 column)
{
  return static_cast<OdInt32>((static_cast<OdUInt32>(type) << 16) | (column & 0xFFFFu));
}
} // namespace

void OdDgElementTypeTable::registerClass(OdUInt16 type, OdUInt8 subtype, OdRxClass* cls)
{
  if (type < m_rows.size() && subtype < m_rows[type].size())
  {
    m_rows[type][subtype] = cls;
    return;
  }
  if (type == 0xFFFF)
    return;
  try
  {
    m_overflow[overflowKey(type, subtype)] = cls;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

void OdDgElementTypeTable::unregisterClass(OdUInt16 type, OdUInt8 subtype)
{
  if (type < m_rows.size() && subtype < m_rows[type].size())
  {
    m_rows[type][subtype] = nullptr;
    return;
  }
  if (type == 0xFFFF)
    return;
  m_overflow.erase(overflowKey(type, subtype));
}

OdRxClass* OdDgElementTypeTable::lookup(OdInt32 type, OdUInt32 column) const
{
  const OdUInt16 row = static_cast<OdUInt16>(type);
  if (row < m_rows.size() && column < m_rows[row].size())
    return m_rows[row][column].get();
  if (column > 0xFF)
    return nullptr; // subtypes are one byte
  auto it = m_overflow.find(overflowKey(row, column));
  return it == m_overflow.end() ? nullptr : it->second.get();
}

void OdDgElementTypeTable::registerKindHooks(OdUInt16 type, const OdDgKindHooks& hooks)
{
  OdDgKindHooks& to = m_hooks[type];
  if (hooks.recordRead)
    to.recordRead = hooks.recordRead;
  if (hooks.refine)
    to.refine = hooks.refine;
  if (hooks.recordWritten)
    to.recordWritten = hooks.recordWritten;
  if (hooks.componentsAreRecords)
    to.componentsAreRecords = hooks.componentsAreRecords;
}

const OdDgKindHooks* OdDgElementTypeTable::kindHooks(OdInt32 type) const
{
  auto it = m_hooks.find(type);
  return it == m_hooks.end() ? nullptr : &it->second;
}

void odDgEnterElementClass(OdUInt16 type, OdUInt8 subtype, OdRxClass* cls)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  if (table && cls && type != 0xFFFF)
    table->registerClass(type, subtype, cls);
}

void odDgLeaveElementClass(OdUInt16 type, OdUInt8 subtype, const OdRxClass* cls)
{
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  if (table && type != 0xFFFF && table->lookup(type, subtype) == cls)
    table->unregisterClass(type, subtype);
}
