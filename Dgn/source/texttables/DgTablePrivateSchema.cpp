// The fixed definition of the text tables' private schema prototype and
// the look-up by its name.
#include "texttables/DgTablePrivateSchema.h"

#include "database/DgDatabase.h"
#include "extensions/DgExtendedTypeXAttribute.h"
#include "OdError.h"
#include "tables/DgTables.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "elements/DgRegisteredObject.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTablePrototypeSchemas.h"

namespace
{
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;
constexpr OdUInt32 kPrototypeExtendedType = 0xEC3A0000;
constexpr OdUInt32 kClassFlags = 0xFFFFFEF8;
constexpr OdUInt32 kPropertyFlags = 0xFFFFFE00;

enum TypeCode : OdUInt32
{
  kBoolean = 2,
  kDouble = 4,
  kInteger = 5,
  kPoint = 8,
  kString = 9
};

struct Property
{
  const wchar_t* name;
  OdUInt32 type;
};

struct SchemaClass
{
  OdUInt16 id;
  const wchar_t* name;
  // Where the first value lies: the table data keep a wider head.
  OdUInt32 firstOffset;
  std::initializer_list<Property> properties;
};

// In entry order: the classes by name, each property after its class.
const SchemaClass kClasses[] = {
    {1, L"CellData", 4,
     {{L"RowIndex", kInteger}, {L"ColIndex", kInteger}, {L"FillKey", kInteger}, {L"Align", kInteger},
      {L"Orient", kInteger}, {L"MarginTop", kDouble}, {L"MarginBottom", kDouble}, {L"MarginLeft", kDouble},
      {L"MarginRight", kDouble}, {L"TextBlock", kString}}},
    {2, L"ColumnData", 4, {{L"Index", kInteger}, {L"WidthLock", kBoolean}, {L"Width", kDouble}}},
    {3, L"EdgeRun", 4,
     {{L"HostType", kInteger}, {L"Host", kInteger}, {L"Start", kInteger}, {L"Span", kInteger},
      {L"SymbKey", kInteger}}},
    {4, L"Fill", 4, {{L"Key", kInteger}, {L"Color", kInteger}}},
    {5, L"MergeData", 4,
     {{L"RowIndex", kInteger}, {L"ColIndex", kInteger}, {L"RowCount", kInteger}, {L"ColCount", kInteger}}},
    {6, L"RowData", 4, {{L"Index", kInteger}, {L"HeightLock", kBoolean}, {L"Height", kDouble}}},
    {7, L"Symbology", 4,
     {{L"Key", kInteger}, {L"Visible", kBoolean}, {L"Color", kInteger}, {L"LineStyle", kInteger},
      {L"Weight", kInteger}}},
    {0, L"TableData", 8,
     {{L"AnnScale", kDouble},
      {L"RowCount", kInteger},
      {L"ColumnCount", kInteger},
      {L"TextStyleId", kInteger},
      {L"Origin", kPoint},
      {L"RotationXColumn", kPoint},
      {L"RotationYColumn", kPoint},
      {L"RotationZColumn", kPoint},
      {L"TitleRowCount", kInteger},
      {L"HeaderRowCount", kInteger},
      {L"FooterRowCount", kInteger},
      {L"HeaderColumnCount", kInteger},
      {L"FooterColumnCount", kInteger},
      {L"BreakType", kInteger},
      {L"BreakPosition", kInteger},
      {L"BreakLength", kDouble},
      {L"BreakGap", kDouble},
      {L"RepeatHeaders", kBoolean},
      {L"RepeatFooters", kBoolean},
      {L"DefaultColumnWidth", kDouble},
      {L"DefaultRowHeight", kDouble},
      {L"DefaultMarginTop", kDouble},
      {L"DefaultMarginBottom", kDouble},
      {L"DefaultMarginLeft", kDouble},
      {L"DefaultMarginRight", kDouble},
      {L"DefaultCellAlignment", kInteger},
      {L"OddFillSymbKey", kInteger},
      {L"EvenFillSymbKey", kInteger},
      {L"TitleRowTextStyle", kInteger},
      {L"HeaderRowTextStyle", kInteger},
      {L"FooterRowTextStyle", kInteger},
      {L"HeaderColTextStyle", kInteger},
      {L"FooterColTextStyle", kInteger},
      {L"BackupTextHeight", kDouble},
      {L"DataSourceProviderId", kInteger},
      {L"BodyTextHeight", kDouble},
      {L"TitleRowTextHeight", kDouble},
      {L"HeaderRowTextHeight", kDouble},
      {L"FooterRowTextHeight", kDouble},
      {L"HeaderColTextHeight", kDouble},
      {L"FooterColTextHeight", kDouble},
      {L"TextSymbKey", kInteger}}},
};

OdUInt32 typeSize(OdUInt32 type)
{
  switch (type)
  {
  case kBoolean: return 1;
  case kDouble: return 8;
  case kInteger: return 4;
  case kPoint: return 24;
  default: return 0;
  }
}

// One bit clear per description entry; up to 32 entries the complement
// stays a 32-bit word.
OdUInt64 entryMask(OdUInt32 entries)
{
  if (entries <= 32)
    return static_cast<OdUInt32>(~((1ull << entries) - 1));
  return entries >= 64 ? 0 : ~((1ull << entries) - 1);
}

void attachSchema(OdDgPrototypeElement& prototype, OdUInt32 xAttrId, const OdDgElementSchemaPtr& schema)
{
  OdDgElementSchemaXAttributePtr x = odDgCreateRegistered<OdDgElementSchemaXAttribute>();
  x->setSchema(schema);
  x->setPrototypeId(0);
  x->setXAttributeId(xAttrId);
  prototype.addXAttribute(*x);
}

void addDescription(OdUInt32& entry, OdDgPrototypeElement& prototype, OdUInt32 flags,
                    const OdDgTableSchemaDescriptionItemPtr& item)
{
  OdDgSchemaDescriptionXAttributePtr x = odDgCreateRegistered<OdDgSchemaDescriptionXAttribute>();
  x->setPrototypeId(0);
  x->setSchemaId(2);
  x->setHeaderWord1(1);
  x->setHeaderWord2(0);
  x->setNullFlags(flags);
  x->setItem(item);
  x->setXAttributeId(entry);
  prototype.addXAttribute(*x);
  ++entry;
}

OdDgTableSchemaDescriptionItemPtr newTableItem()
{
  OdDgTableSchemaDescriptionItemPtr item =
      OdDgTableSchemaDescriptionItem::cast(OdDgSchemaDescriptionItem::createByType(OdDgSchemaDescriptionItem::kTable));
  if (item.isNull())
    throw OdError(eNotInitializedYet);
  return item;
}

// Puts the undo recording's suspension back on every way out.
class UndoSuspension
{
public:
  explicit UndoSuspension(OdDgDatabase* db) : m_db(db), m_old(db->isUndoRecordingSuspended())
  {
    m_db->setUndoRecordingSuspended(true);
  }
  ~UndoSuspension() { m_db->setUndoRecordingSuspended(m_old); }
  UndoSuspension(const UndoSuspension&) = delete;
  UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
  OdDgDatabase* m_db;
  bool m_old;
};
} // namespace

void addSchemaClassDescription(OdUInt32& entry, OdDgPrototypeElement& prototype)
{
  OdDgTableSchemaDescriptionItemPtr item = newTableItem();
  item->setEntryKind(OdDgTableSchemaDescriptionItem::kNullFlagsItem);
  addDescription(entry, prototype, kClassFlags, item);
}

void addSchemaPropertyDescription(OdUInt32& entry, OdUInt32& offset, OdUInt32& bit, const OdString& name,
                                  OdUInt32 typeCode, OdDgPrototypeElement& prototype)
{
  OdDgTableSchemaDescriptionItemPtr item = newTableItem();
  item->setEntryKind(OdDgTableSchemaDescriptionItem::kProperty);
  item->setName(name);
  item->setValueType(typeCode);
  item->setValueOffset(offset);
  item->setNullBit(1ull << bit);
  addDescription(entry, prototype, kPropertyFlags, item);
  ++bit;
  offset += typeSize(typeCode);
}

OdUInt16 createTablePrivateSchema(OdDgDatabase* db)
{
  if (!db)
    return 0;
  UndoSuspension suspended(db);
  OdRxClass* cls = OdDgPrototypeElement::desc();
  OdDgPrototypeElementPtr prototype = cls ? OdDgPrototypeElement::cast(cls->create().get()) : OdDgPrototypeElementPtr();
  if (prototype.isNull())
    throw OdError(eNotInitializedYet);

  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNotInitializedYet);
  OdUInt16 index = 1;
  while (index != 0xFFFF && !table->getAtIndex(index).isNull())
    ++index;

  OdSmartPtr<OdDgExtendedElementTypeXAttribute> type = odDgNewExtendedTypeXAttribute(kPrototypeExtendedType);
  type->setExtendedTypeValue(0);
  type->setXAttributeId(1);
  prototype->addXAttribute(*type);

  // The entry numbers of each class, its own entry first: the item
  // records list them.
  std::vector<std::vector<OdUInt32>> entriesOfClass;
  OdUInt32 entry = 1;
  for (const SchemaClass& c : kClasses)
  {
    std::vector<OdUInt32> entries{entry};
    OdUInt32 offset = c.firstOffset;
    OdUInt32 bit = 0;
    addSchemaClassDescription(entry, *prototype);
    for (const Property& p : c.properties)
    {
      entries.push_back(entry);
      addSchemaPropertyDescription(entry, offset, bit, p.name, p.type, *prototype);
    }
    entriesOfClass.push_back(entries);
  }

  const OdBinaryData key = OdDgTablePrototypeData::getDefaultHeaderData();
  OdSmartPtr<OdDgTablePrototypeDescriptionSchema> description =
      odDgCreateRegistered<OdDgTablePrototypeDescriptionSchema>();
  description->setFlags(-16);
  description->setHeaderData(key);
  description->setPrototypeId(index);
  description->setHeaderWord1(2);
  description->setHeaderWord2(5);
  description->setName(OdDgTablePrivateSchema::kName);
  attachSchema(*prototype, 1, description);

  OdSmartPtr<OdDgTablePrototypeHeaderSchema> header = odDgCreateRegistered<OdDgTablePrototypeHeaderSchema>();
  header->setHeaderData(key);
  attachSchema(*prototype, 2, header);

  OdUInt32 xAttrId = 3;
  for (std::size_t k = 0; k < entriesOfClass.size(); ++k)
  {
    OdSmartPtr<OdDgTablePrototypeItemSchema> item = odDgCreateRegistered<OdDgTablePrototypeItemSchema>();
    item->setHeaderData(key);
    item->setFlags(-4);
    item->setSchemaId(kClasses[k].id);
    item->setName(kClasses[k].name);
    item->setItemFlags(entryMask(static_cast<OdUInt32>(entriesOfClass[k].size())));
    for (OdUInt32 id : entriesOfClass[k])
      item->addDescriptionId(id);
    attachSchema(*prototype, xAttrId++, item);
  }
  // The table keeps one prototype of a name and gives a taken index a free
  // one, so the prototype goes to it with its name and index already in its
  // description record: a nameless prototype held would otherwise stand for
  // this one, and the tables' data would be saved under an index no stored
  // prototype has. It also files it with the database's non-model elements.
  const OdDgElementId added = table->add(prototype.get());
  if (added.isNull())
    return 0;
  if (added != prototype->elementId())
  {
    // One of the name is held already: its index is the one the data names.
    OdDgPrototypeElementPtr held = OdDgPrototypeElement::cast(added.openObject().get());
    return held.isNull() ? 0 : held->getIndex();
  }
  // The schema list follows the records attached, so that look-ups by name
  // work at once.
  prototype->setLevelFromModel(false, true, nullptr);
  return prototype->getIndex();
}

OdUInt16 getTablePrivateSchemaIndex(OdDgDatabase* db)
{
  if (!db)
    return 0;
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable(kDgOpenForWrite);
  if (table.isNull())
    return 0;
  const OdDgElementId id = table->getAt(OdString(OdDgTablePrivateSchema::kName));
  if (id.isNull())
    return 0;
  OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(id.openObject().get());
  return prototype.isNull() ? 0 : prototype->getIndex();
}
