// The row, column and merge schemas of a text table: their fields in item
// order and the null-flags words of their fixed records.
#include "texttables/DgTableEntrySchema.h"
#include "texttables/DgTableSchemas.h"

namespace
{
const OdDgMemberSchemaField kRowFields[3] = {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}};
const OdDgMemberSchemaField kColumnFields[3] = {{L"Index", 5}, {L"WidthLock", 2}, {L"Width", 4}};
const OdDgMemberSchemaField kMergeFields[4] = {
  {L"RowIndex", 5}, {L"ColIndex", 5}, {L"RowCount", 5}, {L"ColCount", 5}};
const OdDgMemberSchemaShape kRowShape = {L"RowData", kRowFields, 3, false};
const OdDgMemberSchemaShape kColumnShape = {L"ColumnData", kColumnFields, 3, false};
const OdDgMemberSchemaShape kMergeShape = {L"MergeData", kMergeFields, 4, false};
// Row index, column index, row count, column count: one cell.
const OdInt32 kMergeDefaults[4] = {0, 0, 1, 1};
} // namespace

// A row or a column: index, size lock and size. Its null-flags word is 0
// until a record or a caller gives it one; a record written with word 0
// carries the word that marks the lock as the files do, which rows and
// columns mark the other way round.
template <class Interface>
class OdDgLineSizeSchema : public OdDgTableEntrySchemaOver<Interface>
{
  typedef OdDgTableEntrySchemaOver<Interface> Over;

public:
  OdInt32 getIndex() const override { return m_index; }
  void setIndex(OdInt32 index) override { m_index = index; }

protected:
  OdDgLineSizeSchema(OdUInt16 kind, const OdDgMemberSchemaShape& shape, OdUInt32 lockedWord, OdUInt32 freeWord)
    : Over(kind, shape, 0), m_lockedWord(lockedWord), m_freeWord(freeWord)
  {
  }

  void setLock(bool lock)
  {
    m_lock = lock;
    this->m_flags = 0;
  }

  OdUInt32 writtenNullFlags() const override
  {
    if (this->m_flags != 0)
      return this->m_flags;
    return m_lock ? m_lockedWord : m_freeWord;
  }
  // The fixed record's word is the lock's mark: the held word stays.
  void takeNullFlags(OdUInt32 word, bool fixed) override
  {
    if (!fixed)
      this->m_flags = word;
  }

  OdDgSchemaValue valueAt(OdUInt32 i) const override
  {
    switch (i)
    {
    case 0: return OdDgSchemaValue(this->key(i), m_index);
    case 1: return OdDgSchemaValue(this->key(i), m_lock);
    default: return OdDgSchemaValue(this->key(i), m_size);
    }
  }

  void takeValueAt(OdUInt32 i, const OdDgSchemaValue& v) override
  {
    switch (i)
    {
    case 0: m_index = v.getInt32(); break;
    case 1: m_lock = v.getBool(); break;
    default: m_size = v.getDouble(); break;
    }
  }

  OdInt32 m_index = 0;
  bool m_lock = true;
  double m_size = 1.0;

private:
  const OdUInt32 m_lockedWord;
  const OdUInt32 m_freeWord;
};

class OdDgRowTableElementSchemaImpl : public OdDgLineSizeSchema<OdDgRowTableElementSchema>
{
public:
  OdDgRowTableElementSchemaImpl() : OdDgLineSizeSchema(6, kRowShape, 0xFFFFFFF8u, 0xFFFFFFFAu) {}

  bool getHeightLock() const override { return m_lock; }
  void setHeightLock(bool lock) override { setLock(lock); }
  double getHeight() const override { return m_size; }
  void setHeight(double height) override { m_size = height; }
};

class OdDgColumnTableElementSchemaImpl : public OdDgLineSizeSchema<OdDgColumnTableElementSchema>
{
public:
  OdDgColumnTableElementSchemaImpl() : OdDgLineSizeSchema(2, kColumnShape, 0xFFFFFFFAu, 0xFFFFFFF8u) {}

  bool getWidthLock() const override { return m_lock; }
  void setWidthLock(bool lock) override { setLock(lock); }
  double getWidth() const override { return m_size; }
  void setWidth(double width) override { m_size = width; }
};

class OdDgMergeDataTableElementSchemaImpl
  : public OdDgIntEntrySchemaOver<OdDgMergeDataTableElementSchema, 4>
{
public:
  OdDgMergeDataTableElementSchemaImpl() : OdDgIntEntrySchemaOver(5, kMergeShape, 0xFFFFFFF0u, kMergeDefaults) {}

  OdInt32 getRowIndex() const override { return m_values[0]; }
  void setRowIndex(OdInt32 v) override { m_values[0] = v; }
  OdInt32 getColIndex() const override { return m_values[1]; }
  void setColIndex(OdInt32 v) override { m_values[1] = v; }
  OdInt32 getRowCount() const override { return m_values[2]; }
  void setRowCount(OdInt32 v) override { m_values[2] = v; }
  OdInt32 getColCount() const override { return m_values[3]; }
  void setColCount(OdInt32 v) override { m_values[3] = v; }
};

RX_CONS_DEFINE_MEMBERS(OdDgRowTableElementSchema, OdDgPrototypeBasedElementSchema, OdDgRowTableElementSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgColumnTableElementSchema, OdDgPrototypeBasedElementSchema,
                       OdDgColumnTableElementSchemaImpl)
RX_CONS_DEFINE_MEMBERS(OdDgMergeDataTableElementSchema, OdDgPrototypeBasedElementSchema,
                       OdDgMergeDataTableElementSchemaImpl)
