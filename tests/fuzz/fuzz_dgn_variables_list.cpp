// A variables list built from untrusted stored parameters, then copied.
// The input is the prototype element the stored parameters are laid out
// by, then the list element's X-attributes. The prototype: its 16-bit
// index, a count byte and that many schemas, each its 16-bit id, its name,
// a count byte and that many items (name, 32-bit type, 32-bit parent
// index, flag byte); a name is a count byte and that many UTF-16 units.
// Then records of a kind byte (odd: a value block, even: a description),
// a 32-bit X-attribute id, a 16-bit length and that many bytes, until the
// input ends. Numbers are little-endian.
//
// The descriptions become local variables (names, labels, flags, types,
// values parsed from their texts), the expression rows of the first value
// block that is no set become expressions the list's check accepted, and
// each block that names a set becomes a variation set with its
// description, sort order and the values of its descriptions. The list is
// then copied, and the copy copied again; each copy must hold the live
// children of its source by name and in order, sets with the same
// descriptions, sort orders and values, and expressions that refer to its
// own variables only. The first copy then joins a model of its own, whose
// id its children must take as their owner's.
//
// Seeds: the X-attributes of the sample drawings' lists and fixtures made
// here, which the program writes itself when started with
// VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings as arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FuzzDgnFile.h"
#include "FuzzSeedFolder.h"
#include "record/DgXAttributes.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariationSets.h"
#include "xml/DgECNames.h"

using namespace OdDgParameterStorage;

namespace
{
// Records past this many are left unread: every record makes an
// X-attribute and possibly a variable, and each variable added looks up
// every other by name, so the work grows with the square of the count.
constexpr std::size_t kMaxRecords = 400;

struct Cursor
{
  const std::uint8_t* p;
  std::size_t n;
  bool take(void* out, std::size_t size)
  {
    if (n < size)
      return false;
    std::memcpy(out, p, size);
    p += size;
    n -= size;
    return true;
  }
};

void check(bool condition)
{
  if (!condition)
    std::abort();
}

bool sameValue(const OdDgVariableValueVariant& a, const OdDgVariableValueVariant& b)
{
  if (a.getType() != b.getType())
    return false;
  const double x = a.getRealValue(), y = b.getRealValue();
  return std::memcmp(&x, &y, sizeof x) == 0 && a.getIntegerValue() == b.getIntegerValue() &&
         a.getBooleanValue() == b.getBooleanValue();
}

// Layouts a prototype may hold; more would only slow each input down.
constexpr std::uint8_t kMaxSchemas = 16;
constexpr std::uint8_t kMaxItems = 64;

bool takeText(Cursor& in, OdString& out)
{
  std::uint8_t count = 0;
  if (!in.take(&count, 1) || in.n < 2u * count)
    return false;
  std::wstring text;
  for (std::uint8_t i = 0; i < count; ++i)
  {
    OdUInt16 unit = 0;
    in.take(&unit, 2);
    text.push_back(static_cast<wchar_t>(unit));
  }
  out = OdString(text.c_str());
  return true;
}

// The prototype element of the input, added to the database; false when
// the input ends before it does.
bool addPrototype(OdDgDatabase* db, Cursor& in)
{
  OdUInt16 index = 0;
  std::uint8_t schemas = 0;
  if (!in.take(&index, 2) || !in.take(&schemas, 1))
    return false;
  OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::createObject();
  prototype->setIndex(index);
  prototype->setName(componentPrototypeName());
  prototype->setFirstSetting(1);
  prototype->setSecondSetting(0);
  for (std::uint8_t i = 0; i < schemas && i < kMaxSchemas; ++i)
  {
    OdDgPrototypeSchema schema;
    OdUInt16 id = 0;
    OdString name;
    std::uint8_t items = 0;
    if (!in.take(&id, 2) || !takeText(in, name) || !in.take(&items, 1))
      return false;
    schema.setId(id);
    schema.setName(name);
    for (std::uint8_t k = 0; k < items && k < kMaxItems; ++k)
    {
      OdString itemName;
      OdInt32 type = 0, parent = 0;
      std::uint8_t flag = 0;
      if (!takeText(in, itemName) || !in.take(&type, 4) || !in.take(&parent, 4) || !in.take(&flag, 1))
        return false;
      schema.addNewItem(itemName, type, parent, flag != 0);
    }
    prototype->setSchema(schema);
  }
  db->getPrototypeElementTable(kDgOpenForWrite)->add(prototype.get());
  return true;
}

OdDgVariablesListPtr firstList(OdDgModel& model)
{
  for (const OdDgElementId& id : model.controlElementIds())
  {
    OdDgVariablesListPtr list = OdDgVariablesList::cast(id.openObject().get());
    if (!list.isNull())
      return list;
  }
  return OdDgVariablesListPtr();
}

// The list's variables from the stored descriptions; the variable of each
// description key.
std::map<OdUInt32, OdDgVariablePtr> addVariables(OdDgVariablesList& list, const Storage& storage)
{
  std::map<OdUInt32, OdDgVariablePtr> byKey;
  for (const Description& d : storage.descriptions)
  {
    if (!d.readable || d.isStructure || d.name.isEmpty())
      continue;
    const OdDgElementId known = list.getLocalVariable(odDgEncodeECName(d.name));
    if (!known.isNull())
    {
      byKey[d.key] = OdDgVariable::cast(known.openObject().get());
      continue;
    }
    OdDgVariablePtr v = OdDgVariable::createObject();
    if (!v->setName(d.name))
      continue;
    v->setDisplayLabel(d.label);
    v->setUnitsName(d.unitsName);
    v->setReadOnly(d.readOnly);
    v->setVisible(!d.hidden);
    v->setDefinitionScope(d.definitionScope ? 1 : 0);
    const OdInt32 type = OdDgVariableUnits::variableTypeFromName(d.typeName);
    v->setType(type);
    bool whole = false;
    const OdDgVariableValueVariant value = storedValueOfText(d.valueText, type, &whole);
    if (whole)
      v->record().setValue(OdDgVariableUnits::convertStoredValueToModelUnits(value, list.getUnitsInfo()));
    try
    {
      list.addLocalVariable(v.get());
    }
    catch (const OdError&)
    {
      continue;
    }
    byKey[d.key] = v;
  }
  return byKey;
}

void addExpressions(OdDgVariablesList& list, const ValueBlock& block)
{
  for (const ExpressionRow& row : block.expressions)
  {
    const OdDgElementId id = list.getLocalVariable(row.name);
    OdDgVariablePtr v = OdDgVariable::cast(id.openObject().get());
    if (v.isNull())
      continue;
    OdDgExpressionVariablePtr expression;
    try
    {
      expression = expressionOfRow(row);
    }
    catch (const OdError&)
    {
      continue;
    }
    // The element's own setter: the list's check decides, and the value
    // and its dependents follow the expression taken.
    (void)v->setExpression(expression);
  }
}

void addSet(OdDgVariablesList& list, const ValueBlock& block, const std::map<OdUInt32, OdDgVariablePtr>& byKey,
            const Storage& storage)
{
  OdDgElementId id;
  try
  {
    id = list.addVariationSet(block.setName);
  }
  catch (const OdError&)
  {
    return;
  }
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(id.openObject().get());
  check(!set.isNull());
  set->setDescription(block.setDescription);
  set->setSortOrder(block.sortOrder);
  std::map<OdUInt32, const Description*> descriptions;
  for (const Description& d : storage.descriptions)
    descriptions[d.key] = &d;
  for (OdUInt32 key : block.valueKeys)
  {
    const auto d = descriptions.find(key);
    const auto v = byKey.find(key);
    if (d == descriptions.end() || !d->second->readable || d->second->isStructure)
      continue;
    // A set's value of a variable is stored under a description of its
    // own, of the same name.
    const OdDgElementId variable = list.getLocalVariable(odDgEncodeECName(d->second->name));
    OdDgVariablePtr target = OdDgVariable::cast(variable.openObject().get());
    if (target.isNull() && v != byKey.end())
      target = v->second;
    if (target.isNull())
      continue;
    bool whole = false;
    const OdDgVariableValueVariant value = storedValueOfText(d->second->valueText, target->getType(), &whole);
    if (whole)
      (void)set->setValueById(target->elementId(),
                              OdDgVariableUnits::convertStoredValueToModelUnits(value, list.getUnitsInfo()));
  }
}

std::vector<OdDgVariablePtr> liveLocals(const OdDgVariablesList& list)
{
  std::vector<OdDgVariablePtr> out;
  for (OdDgElementIteratorPtr it = list.createLocalVariablesIterator(); !it->done(); it->step())
  {
    OdDgVariablePtr v = OdDgVariable::cast(it->item().openObject().get());
    check(!v.isNull());
    out.push_back(v);
  }
  return out;
}

std::vector<OdDgVariableValuesSetPtr> liveSets(const OdDgVariablesList& list)
{
  std::vector<OdDgVariableValuesSetPtr> out;
  for (OdDgElementIteratorPtr it = list.createVariationSetsIterator(); !it->done(); it->step())
  {
    OdDgVariableValuesSetPtr s = OdDgVariableValuesSet::cast(it->item().openObject().get());
    check(!s.isNull());
    out.push_back(s);
  }
  return out;
}

void referencedIds(const OdDgExpressionItem* item, std::vector<OdDgElementId>& ids, unsigned depth)
{
  // The trees read from bytes are bounded; a deeper one would be a fault.
  check(depth < 100000);
  if (!item)
    return;
  if (const OdDgVariableIdValue* ref = dynamic_cast<const OdDgVariableIdValue*>(item))
    ids.push_back(ref->getVariableId());
  for (OdUInt32 i = 0; i < item->getOperandCount(); ++i)
    referencedIds(item->getOperand(i).get(), ids, depth + 1);
}

// What a copy must hold of its source.
void checkCopy(const OdDgVariablesList& source, OdDgVariablesList& copy)
{
  check(copy.getModifiedFlag());
  const std::vector<OdDgVariablePtr> from = liveLocals(source);
  const std::vector<OdDgVariablePtr> made = liveLocals(copy);
  check(from.size() == made.size());
  std::vector<OdDgElementId> own;
  for (const OdDgElementId& id : copy.localVariableIds())
    own.push_back(id);
  for (std::size_t i = 0; i < made.size(); ++i)
  {
    check(made[i]->getName() == from[i]->getName());
    check(made[i]->getType() == from[i]->getType());
    check(made[i]->getDisplayLabel() == from[i]->getDisplayLabel());
    check(made[i]->hasExpression() == from[i]->hasExpression());
    check(made[i]->storedOwnerId() == copy.elementId());
    if (!made[i]->hasExpression())
    {
      check(sameValue(made[i]->getValue(), from[i]->getValue()));
      continue;
    }
    check(made[i]->getExpression().get() != from[i]->getExpression().get());
    std::vector<OdDgElementId> ids;
    referencedIds(made[i]->getExpression()->getRootItem().get(), ids, 0);
    for (const OdDgElementId& id : ids)
    {
      bool ours = false;
      for (const OdDgElementId& o : own)
        ours = ours || o == id;
      check(ours);
    }
  }
  const std::vector<OdDgVariableValuesSetPtr> sets = liveSets(source);
  const std::vector<OdDgVariableValuesSetPtr> copies = liveSets(copy);
  check(sets.size() == copies.size());
  for (std::size_t i = 0; i < sets.size(); ++i)
  {
    check(copies[i]->getName() == sets[i]->getName());
    check(copies[i]->getDescription() == sets[i]->getDescription());
    check(copies[i]->getSortOrder() == sets[i]->getSortOrder());
    for (std::size_t k = 0; k < from.size(); ++k)
      check(sameValue(copies[i]->getValueById(made[k]->elementId()), sets[i]->getValueById(from[k]->elementId())));
  }
}

// The list the input's stored parameters make; null when the bytes give
// none to copy.
OdDgVariablesListPtr buildList(OdDgDatabase* db, const std::uint8_t* data, std::size_t size)
{
  Cursor in{data, size};
  if (!addPrototype(db, in))
    return OdDgVariablesListPtr();
  OdSmartPtr<OdDgModel> model = db->getDefaultModelId().openObject();
  OdDgVariablesListPtr list = OdDgVariablesList::createObject();
  check(!model.isNull() && !model->addElement(list.get()).isNull());

  for (std::size_t records = 0; records < kMaxRecords; ++records)
  {
    std::uint8_t kind = 0;
    OdUInt32 id = 0;
    OdUInt16 length = 0;
    if (!in.take(&kind, 1) || !in.take(&id, 4) || !in.take(&length, 2) || in.n < length)
      break;
    const OdDgByteArray bytes(in.p, in.p + length);
    in.p += length;
    in.n -= length;
    list->addXAttribute((kind & 1) ? kValueBlockHandlerId : kDescriptionHandlerId, id, bytes);
  }

  Storage storage;
  readStorage(*list, storage);
  const std::map<OdUInt32, OdDgVariablePtr> byKey = addVariables(*list, storage);
  bool active = false;
  for (const ValueBlock& block : storage.blocks)
  {
    if (!block.readable)
      continue;
    if (!block.setName.isEmpty())
      addSet(*list, block, byKey, storage);
    else if (!active)
    {
      addExpressions(*list, block);
      active = true;
    }
  }
  return list;
}

// ---------------------------------------------------------------------------
// Seeds

void appendRecord(std::string& out, std::uint8_t kind, OdUInt32 id, const OdDgXAttributeBytes& data)
{
  if (data.size() > 0xFFFF)
    return;
  const OdUInt16 length = static_cast<OdUInt16>(data.size());
  out.push_back(static_cast<char>(kind));
  out.append(reinterpret_cast<const char*>(&id), 4);
  out.append(reinterpret_cast<const char*>(&length), 2);
  out.append(data.begin(), data.end());
}

void appendText(std::string& out, const OdString& text)
{
  const int count = text.getLength() < 255 ? text.getLength() : 255;
  out.push_back(static_cast<char>(count));
  for (int i = 0; i < count; ++i)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(text.c_str()[i]);
    out.append(reinterpret_cast<const char*>(&unit), 2);
  }
}

template <class T>
void appendNumber(std::string& out, T value)
{
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendPrototype(std::string& out, OdUInt16 index, const std::vector<OdDgPrototypeSchema>& schemas)
{
  appendNumber(out, index);
  const std::size_t count = schemas.size() < kMaxSchemas ? schemas.size() : kMaxSchemas;
  out.push_back(static_cast<char>(count));
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdDgPrototypeSchema& schema = schemas[i];
    appendNumber(out, schema.getId());
    appendText(out, schema.getName());
    const OdUInt32 items = schema.getItemCount() < kMaxItems ? schema.getItemCount() : kMaxItems;
    out.push_back(static_cast<char>(items));
    for (OdUInt32 k = 0; k < items; ++k)
    {
      const OdDgPrototypeSchemaItem item = schema.getItem(k);
      appendText(out, item.getName());
      appendNumber(out, item.getType());
      appendNumber(out, item.getParentIndex());
      out.push_back(item.getFlag() ? 1 : 0);
    }
  }
}

// The input that stands for `list`'s stored parameters, with the
// prototype its first value block is laid out by.
std::string inputOf(const OdDgElement& list)
{
  Storage storage;
  readStorage(list, storage);
  OdUInt16 prototypeIndex = 0;
  if (!storage.blocks.empty())
    prototypeIndex = storage.blocks.front().prototypeId;
  OdDgTablePrototypeData prototype;
  std::vector<OdDgPrototypeSchema> schemas;
  if (odDgTablePrototypeDataAt(list.database(), prototypeIndex, prototype))
    for (OdUInt32 i = 0; i < prototype.getSchemaCount(); ++i)
      schemas.push_back(prototype.getSchemaAt(i));
  std::string out;
  appendPrototype(out, prototypeIndex, schemas);
  for (const OdDgXAttributeEntry& x : list.getXAttributes(kDescriptionHandlerId))
    appendRecord(out, 0, x.xAttributeId, x.data);
  for (const OdDgXAttributeEntry& x : list.getXAttributes(kValueBlockHandlerId))
    appendRecord(out, 1, x.xAttributeId, x.data);
  return out;
}

Description variableDescription(OdUInt32 key, const wchar_t* name, const wchar_t* value, const wchar_t* type)
{
  Description d;
  d.key = key;
  d.prototypeId = 9;
  d.schemaId = kParameterValuesContainerSchema;
  d.kindCode = -508;
  d.name = name;
  d.label = name;
  d.valueText = value;
  d.typeName = type;
  d.valueKind = OdString(type) == L"Integer" ? kIntegerValue : kOtherValue;
  return d;
}

ValueBlock block(OdUInt32 key, ComponentSchemaId schema, std::initializer_list<OdUInt32> keys, const wchar_t* set)
{
  ValueBlock b;
  b.key = key;
  b.prototypeId = 9;
  b.schemaId = schema;
  for (OdUInt32 k : keys)
    b.valueKeys.push_back(k);
  if (set)
  {
    b.kind = ValueBlock::kParameterSet;
    b.setName = set;
    b.setDescription = OdString(set) + L" heights";
  }
  return b;
}

// A list of three variables, one computed from another, and two sets.
std::string fixture()
{
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  std::string header;
  appendPrototype(header, 9, componentSchemas());
  Cursor in{reinterpret_cast<const std::uint8_t*>(header.data()), header.size()};
  check(addPrototype(db.get(), in));
  OdSmartPtr<OdDgModel> model = db->getDefaultModelId().openObject();
  OdDgVariablesListPtr list = OdDgVariablesList::createObject();
  model->addElement(list.get());
  Storage s;
  const wchar_t* names[] = {L"Post_H", L"Count", L"Double_H"};
  const wchar_t* types[] = {L"Distance", L"Integer", L"Distance"};
  const wchar_t* values[][3] = {{L"2", L"4", L"4"}, {L"1.2", L"2", L"2.3999999999999999"}, {L"0.5", L"3", L"1"}};
  OdUInt32 key = 64;
  for (int b = 0; b < 3; ++b)
    for (int v = 0; v < 3; ++v)
      s.descriptions.push_back(variableDescription(key++, names[v], values[b][v], types[v]));
  ValueBlock active = block(1, kActiveParametersSchema, {64, 65, 66}, nullptr);
  OdDgExpressionVariablePtr doubled = OdDgExpressionVariable::createObject();
  OdDgExpressionItemPtr product = createExpressionItem(OdDgExpressionItem::kMultiplication);
  OdDgExpressionItemPtr post = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(post.get())->setVariableName(OdString(L"Post_H"));
  OdDgExpressionItemPtr two = createExpressionItem(OdDgExpressionItem::kConstant);
  static_cast<OdDgConstantValue*>(two.get())->setValue(OdDgExpressionConstValueVariant(OdInt32(2)));
  product->setOperand(0, post.get());
  product->setOperand(1, two.get());
  doubled->setRootItem(product.get());
  doubled->setName(OdString(L"Double_H"));
  active.expressions.push_back(rowOfExpression(*doubled));
  active.kind = ValueBlock::kActive;
  s.blocks.push_back(active);
  s.blocks.push_back(block(2, kParameterSetSchema, {67, 68, 69}, L"High"));
  s.blocks.push_back(block(3, kParameterSetSchema, {70, 71, 72}, L"Low"));
  s.blocks.back().sortOrder = 1;
  writeStorage(*list, s);
  return inputOf(*list);
}

void extractSeeds(const char* folder, int argc, char** argv)
{
  int made = 0;
  auto put = [&](const std::string& bytes) { writeFuzzSeed(folder, "seed" + std::to_string(made++), bytes); };
  try
  {
    put(fixture());
  }
  catch (const OdError&)
  {
    std::fprintf(stderr, "the fixture list could not be written\n");
  }
  for (int i = 1; i < argc; ++i)
  {
    OdDgDatabasePtr db = services()->createDatabase();
    try
    {
      db->readFile(OdString(argv[i]));
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s could not be read\n", argv[i]);
      continue;
    }
    std::vector<OdDgElementPtr> lists;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!OdDgVariablesList::cast(e.get()).isNull())
        lists.push_back(e);
    });
    for (const OdDgElementPtr& e : lists)
      put(inputOf(*e));
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const WarningsDropped dropped(services());
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  OdDgVariablesListPtr list;
  try
  {
    list = buildList(db.get(), data, size);
  }
  catch (const OdError&)
  {
    // Stored data the readers refuse, reported as errors: the list built
    // so far is copied all the same.
    OdSmartPtr<OdDgModel> model = db->getDefaultModelId().openObject();
    if (!model.isNull())
      list = firstList(*model);
  }
  if (list.isNull())
    return 0;
  // A list built through its own operations is consistent: copying it has
  // nothing to refuse, so an error here ends the run.
  const OdDgVariablesListPtr copy = list->clone();
  checkCopy(*list, *copy);
  const OdDgVariablesListPtr again = copy->clone();
  checkCopy(*copy, *again);
  // Joining a model of its own, the copy becomes its children's list.
  OdDgModelPtr other = OdDgModel::createObject();
  db->addElement(other.get(), 0);
  check(!other->addElement(copy.get()).isNull());
  for (const std::vector<OdDgElementId>* ids : {&copy->localVariableIds(), &copy->variationSetIds()})
    for (const OdDgElementId& id : *ids)
      check(id.openObject(true)->storedOwnerId() == copy->elementId());
  return 0;
}
