// The variables list in element bytes, in state blocks and in the undo
// filer's image of its whole content: the eight own bytes of its record, an
// undo that brings every child and field back (renamed, retyped, erased and
// added children included), and images that are short or damaged failing
// before the list changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "elements/DgItemTypes.h"
#include "elements/DgECInstanceForms.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"
#include "storage/DgFiler.h"
#include "storage/DgUndoFiler.h"
#include "tables/DgTables.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
using dgntest::errorOf;
using dgntest::narrow;

// One class, Door, with one double property, Width. The schema name, prefix, version and class
// name have to agree with the strings from which the binding test creates its instance, so change
// them together.
const wchar_t kDoorLibrary[] =
  L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
  L"<ECSchema schemaName=\"DgnCustomItemTypes_Doors\" nameSpacePrefix=\"door\" version=\"01.00\">"
  L"<ECClass typeName=\"Door\" isDomainClass=\"true\">"
  L"<ECProperty propertyName=\"Width\" typeName=\"double\"/>"
  L"</ECClass>"
  L"</ECSchema>";


// A root that refers to a variable by name. After setExpression on a variable of the list, the
// held copy refers to the same variable by id, which is what the undo tests rely on.
OdDgExpressionItemPtr byName(const char* n)
{
  OdDgExpressionItemPtr item = createExpressionItem(OdDgExpressionItem::kVariableByName);
  static_cast<OdDgVariableValue*>(item.get())->setVariableName(OdString(n));
  return item;
}

// Wraps a finished root into an expression that belongs to no variable yet; setExpression then
// checks it against the list.
OdDgExpressionVariablePtr expressionOf(const OdDgExpressionItemPtr& root)
{
  OdDgExpressionVariablePtr e = OdDgExpressionVariable::createObject();
  e->setRootItem(root.get());
  return e;
}

// Prints the type and all three value fields, whichever of them the type uses, because a value
// keeps the fields of its former types and an undo must restore those as well. The stream prints
// six significant digits, so use values that differ within them.
std::string describeValue(const OdDgVariableValueVariant& v)
{
  std::ostringstream o;
  o << v.getType() << '/' << v.getRealValue() << '/' << v.getIntegerValue() << '/' << v.getBooleanValue();
  return o.str();
}

// A missing expression gives "-", one without a root "(empty)". Otherwise the text is the root's
// type and its printed form, followed by the target if the root is a reference by id: the target's
// stub with ids, or its name without them. References deeper in the tree appear just through the
// printed form.
std::string describeExpression(const OdDgExpressionVariablePtr& e, bool withIds)
{
  if (e.isNull())
    return "-";
  const OdDgExpressionItemPtr root = e->getRootItem();
  if (root.isNull())
    return "(empty)";
  std::ostringstream o;
  o << root->getType() << ':' << narrow(root->toString());
  if (const OdDgVariableIdValue* id = dynamic_cast<const OdDgVariableIdValue*>(root.get()))
  {
    if (withIds)
      o << '@' << id->getVariableId().stub();
    else if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(id->getVariableId().openObject().get()))
      o << '@' << narrow(v->getName());
  }
  return o.str();
}

// Gives the class and the number of properties, not their values. A test that cares about the
// values has to compare them itself, as the binding test does.
std::string describeInstance(const OdDgECClassInstancePtr& instance)
{
  if (!instance)
    return "no instance";
  std::ostringstream o;
  o << narrow(instance->classKey()) << " " << instance->getPropertyCount() << " properties";
  return o.str();
}

// Everything the list and its live children hold, ids included unless
// told, one line per child: two lists described alike hold the same state.
std::string describe(const OdDgVariablesList& list, bool withIds = true)
{
  // The stub pointer stands for the identity of an element while the database lives. Without ids a
  // null pointer is printed in its place, so that a list whose children were made afresh can still
  // be described like the old one.
  auto idOf = [&](const OdDgElementId& id) -> const void* { return withIds ? id.stub() : nullptr; };
  std::ostringstream o;
  for (const OdDgElementId& id : list.localVariableIds())
  {
    // An erased child keeps its id in the list. It is passed over here, so an undone addition,
    // which leaves such an id behind, does not make two descriptions differ.
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    // The reference points into the element that `e` holds, so `e` has to stay in scope until the
    // line is written.
    const OdDgLocalVariableImpl& r = static_cast<const OdDgVariable*>(e.get())->record();
    o << "local " << idOf(id) << ' ' << narrow(r.getName()) << " label=" << narrow(r.getDisplayLabel())
      << " typeName=" << narrow(r.getTypeName()) << " text=" << narrow(r.getValueText())
      << " units=" << narrow(r.getUnitsName()) << " type=" << r.getType() << " scope=" << r.getDefinitionScope()
      << " ro=" << r.isReadOnly() << " vis=" << r.isVisible() << " value=" << describeValue(r.getValue())
      << " expr=" << describeExpression(r.getExpression(), withIds) << '\n';
  }
  for (const OdDgElementId& id : list.itemTypeBasedVariableIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgItemTypeBasedVariableImpl& r = static_cast<const OdDgItemTypeBasedVariable*>(e.get())->record();
    o << "bound " << idOf(id) << ' ' << narrow(r.getName()) << " type=" << r.getType()
      << " scope=" << r.getDefinitionScope() << " units=" << r.getUnitsCode() << " vis=" << r.isVisible()
      << " value=" << describeValue(r.getValue()) << " expr=" << describeExpression(r.getExpression(), withIds) << '\n';
  }
  for (const OdDgElementId& id : list.variationSetIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgVariationSetImpl& r = static_cast<const OdDgVariableValuesSet*>(e.get())->record();
    o << "set " << idOf(id) << ' ' << narrow(r.getName()) << " description=" << narrow(r.getDescription())
      << " order=" << r.getSortOrder() << " library=" << idOf(r.getItemTypeLibraryId()) << ' '
      << narrow(r.getItemTypeName()) << " instance=" << describeInstance(r.getItemTypeInstance()) << " values:";
    // By name: ids order as their stubs lie in memory.
    std::map<std::string, std::string> values;
    // Values kept for erased variables are left out, for the same reason as erased children. The
    // sorted map makes the order of the text depend on the names alone.
    for (const auto& entry : r.values())
      if (!entry.first.isErased())
        values[narrow(getVariableNameById(entry.first))] = describeValue(entry.second);
    for (const auto& v : values)
      o << ' ' << v.first << '=' << v.second;
    o << '\n';
  }
  const UnitDefinition u = list.getUnitsInfo();
  o << "units " << u.base << ' ' << u.system << ' ' << u.numerator << ' ' << u.denominator << ' '
    << narrow(u.label) << '\n';
  // The modified flag belongs to the state an undo restores. A test must therefore bring it to a
  // known value before it takes a description to compare with later.
  o << "modified " << list.getModifiedFlag() << '\n';
  o << "library " << idOf(list.getItemTypeLibraryId()) << ' ' << narrow(list.getItemTypeName()) << '\n';
  o << "instance " << describeInstance(list.getItemTypeInstance()) << '\n';
  return o.str();
}

// Puts a fresh list into the default model for each test and offers two groups of helpers: local()
// and bound() fill the list, while takeImage(), putBack(), bytesOf() and readerOver() write its
// state to a filer, read it back and cut or alter the bytes between the two.
class VariablesListUndo : public dgntest::DefaultModelFixture
{
protected:
  VariablesListUndo() : dgntest::DefaultModelFixture("variables_list_undo") {}

  void SetUp() override
  {
    // The base class has to run first, since the model that the list is added to comes from there.
    dgntest::DefaultModelFixture::SetUp();
    list = OdDgVariablesList::createObject();
    ASSERT_FALSE(model->addElement(list.get()).isNull());
  }

  // The type is set before the value, and the value goes into the field that fits the type: 4 as
  // an integer stays 4, 1.0 as a boolean becomes true, anything else is stored as a real. The
  // variable is added last, complete with name and value.
  OdDgVariablePtr local(const char* n, OdInt32 type, double value)
  {
    OdDgVariablePtr v = OdDgVariable::createObject();
    EXPECT_TRUE(v->setName(OdString(n)));
    v->setType(type);
    OdDgVariableValueVariant x;
    if (type == OdDgVariableType::kInteger)
      x.setIntegerValue(static_cast<OdInt32>(value));
    else if (type == OdDgVariableType::kBoolean)
      x.setBooleanValue(value != 0.0);
    else
      x.setRealValue(type, value);
    EXPECT_TRUE(v->record().setValue(x));
    list->addLocalVariable(v.get());
    return v;
  }

  // Works like local(), with a units code in addition, but stores the value as a real of the given
  // type whatever that type is. The callers here pass distances.
  OdDgItemTypeBasedVariablePtr bound(const char* n, OdInt32 type, OdInt32 unitsCode, double value)
  {
    OdDgItemTypeBasedVariablePtr v = OdDgItemTypeBasedVariable::createObject();
    v->record().setName(OdString(n));
    v->record().setType(type);
    v->record().setUnitsCode(unitsCode);
    EXPECT_TRUE(v->record().setValue(OdDgVariableValueVariant(type, value)));
    list->addItemTypeBasedVariable(v.get());
    return v;
  }

  // The list's whole state block through an undo filer, as a hand-over
  // record carries it.
  OdDgUndoFilerPtr takeImage()
  {
    // One filer serves both directions: it is written here and read later by putBack(). The image
    // is a snapshot, so changes made to the list after this call do not reach it.
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    OdDgUndoFilerPtr filer = OdDgUndoFiler::createForReading(stream.get(), db.get());
    list->writeAllFields(filer.get());
    return filer;
  }
  void putBack(OdDgUndoFiler& filer)
  {
    // Writing, or an earlier read, has left the position behind the data. Rewinding also lets a
    // test apply one image again.
    filer.rewind();
    // An assert in a helper leaves the helper but not the test that called it, so a failed read is
    // reported here and the caller's checks run all the same.
    ASSERT_EQ(list->readAllFields(&filer), eOk);
  }
  // Reads the whole content from the start and leaves the filer at its end, so it has to be
  // rewound before it is read again. An empty filer gives an empty array without a read.
  static OdDgByteArray bytesOf(OdDgFiler& filer)
  {
    OdDgByteArray bytes(static_cast<std::size_t>(filer.length()));
    filer.seek(0, 0);
    if (!bytes.empty())
      filer.readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return bytes;
  }
  // A filer over `bytes` that trusts the identities `writer` wrote.
  OdDgUndoFilerPtr readerOver(const OdDgByteArray& bytes, const OdDgUndoFiler* writer)
  {
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    if (!bytes.empty())
      stream->putBytes(bytes.data(), bytes.size());
    OdDgUndoFilerPtr filer = OdDgUndoFiler::createForReading(stream.get(), db.get());
    // With a writer given, the ids in the bytes are accepted as those of living elements. With
    // null they are not, and the list has to recognize its children by their names.
    if (writer)
      filer->trustIdentitiesOf(*writer);
    return filer;
  }

  OdDgElementId addLibrary(const wchar_t* name)
  {
    OdDgItemTypeLibraryPtr library = OdDgItemTypeLibrary::createObject();
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(library.get());
    library->setStoredName(name);
    library->setStoredVersion(L"01.00");
    return library->elementId();
  }

  // Created anew by SetUp and held here for the whole test, so the same list object can be
  // described before and after an image is put back.
  OdDgVariablesListPtr list;
};

// A little-endian image block by hand, for the damaged ones.
struct Block
{
  OdDgByteArray bytes;
  // Returns the block so that calls can be chained. The value is made unsigned before it is
  // shifted, which keeps negative numbers well defined: -1 becomes four bytes FF, and 3 becomes 03
  // 00 00 00.
  Block& i32(OdInt32 v)
  {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<OdUInt8>(static_cast<OdUInt32>(v) >> (8 * i)));
    return *this;
  }
  Block& u8(OdUInt8 v)
  {
    bytes.push_back(v);
    return *this;
  }
  // Filler that keeps a block long enough for its reader to reach the damaged field and fail
  // there, and not at the end of the block.
  Block& zeros(std::size_t n)
  {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // Length prefix (the block's own length unless told), block, no ids.
  OdDgByteArray framed() const { return framed(static_cast<OdInt64>(bytes.size())); }
  // The claimed length need not be the real one, which is how a wrong prefix is made. With 1000
  // claimed for a block of 4 bytes, the result is E8 03 and six zero bytes, followed by those 4
  // bytes.
  OdDgByteArray framed(OdInt64 claimed) const
  {
    OdDgByteArray out;
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<OdUInt8>(static_cast<OdUInt64>(claimed) >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }
};
} // namespace

// ---------------------------------------------------------------------------
// Element bytes and state blocks

TEST_F(VariablesListUndo, ANewListWritesEightZeroBytesBehindItsHead)
{
  // A list that was never read from a record has eight zero bytes of its own, and they are written
  // out and not left off.
  EXPECT_EQ(list->rawElementData(), OdDgByteArray(8, 0));
  OdDgByteArray record;
  list->writeRecord(record);
  ASSERT_EQ(record.size(), OdDgRecord::kHeaderSize + 8);
  const OdDgRecordView view(record);
  EXPECT_EQ(view.recordSize(), record.size());
  // The attributes would begin where the record ends: nothing follows the eight bytes of an empty
  // list.
  EXPECT_EQ(view.attributeStart(), record.size());
  EXPECT_EQ(OdDgByteArray(record.begin() + OdDgRecord::kHeaderSize, record.end()), OdDgByteArray(8, 0));
}

TEST_F(VariablesListUndo, ARecordReadGivesExactlyEightOwnBytesAndIsWrittenBackAsRead)
{
  OdDgByteArray head;
  list->writeRecord(head);
  // Cutting a real record back to its head gives a valid head to which own bytes of any length can
  // be attached below.
  head.resize(OdDgRecord::kHeaderSize);
  // None, too few, exactly eight and too many.
  for (const std::size_t own : {0u, 4u, 8u, 12u})
  {
    OdDgByteArray record = head;
    for (std::size_t i = 0; i < own; ++i)
      record.push_back(static_cast<OdUInt8>(0xA0 + i));
    OdDgRecordEditor edit(record);
    // The head still states the sizes of the record it was cut from, so they are corrected before
    // the record is read.
    edit.setSizes(record.size());
    OdDgVariablesListPtr read = OdDgVariablesList::createObject();
    OdDgRecordKey key;
    key.read(record.data(), record.size(), read->recordSubType());
    read->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    // Missing bytes are filled with zeros and surplus ones left out. Four own bytes give A0 A1 A2
    // A3 and four zeros; twelve give A0 to A7, without the last four.
    OdDgByteArray expected(8, 0);
    for (std::size_t i = 0; i < own && i < 8; ++i)
      expected[i] = static_cast<OdUInt8>(0xA0 + i);
    EXPECT_EQ(read->rawElementData(), expected) << own << " own bytes";
    OdDgByteArray back;
    read->writeRecord(back);
    // Writing returns the record at the length it was read with. The four bytes beyond the eighth
    // survive and short own data is not padded, although rawElementData() showed eight bytes in
    // both cases.
    EXPECT_EQ(back, record) << own << " own bytes";
  }
}

TEST_F(VariablesListUndo, TheListsRecordInAFileCarriesItsEightBytes)
{
  // Gives the list some content, to show that a variable in it does not change the eight own
  // bytes.
  local("a", OdDgVariableType::kDistance, 2.0);
  OdDgDatabasePtr back = saveAndRead("raw");
  OdSmartPtr<OdDgModel> m = back->getDefaultModelId().openObject();
  ASSERT_TRUE(m.get());
  // Records of this type load as stand-ins until their X-attributes tell
  // their class: the bytes are what the file holds.
  int lists = 0;
  for (const OdDgElementId& id : m->controlElementIds())
  {
    const OdDgElementPtr e = id.openObject();
    if (e.isNull() || e->recordType() != 107 || e->recordSubType() != 8)
      continue;
    ++lists;
    const OdDgByteArray& record = e->recordBytes();
    const OdDgRecordView view(record);
    // The own bytes are exactly what lies between the end of the head and the start of the
    // attributes. The size check that follows must come before the slice, whose iterators would
    // otherwise run past the end of the record.
    ASSERT_EQ(view.attributeStart(), view.headSize() + 8);
    ASSERT_GE(record.size(), view.headSize() + 8);
    EXPECT_EQ(OdDgByteArray(record.begin() + static_cast<std::ptrdiff_t>(view.headSize()),
                            record.begin() + static_cast<std::ptrdiff_t>(view.headSize() + 8)),
              OdDgByteArray(8, 0));
    OdDgVariablesListPtr read = OdDgVariablesList::createObject();
    OdDgRecordKey key;
    key.read(record.data(), record.size(), read->recordSubType());
    read->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    EXPECT_EQ(read->rawElementData(), OdDgByteArray(8, 0));
  }
  // Without this count the test would pass even if the loop had found no such record.
  EXPECT_EQ(lists, 1);
}

TEST_F(VariablesListUndo, AFileFilerCarriesTheEightBytesAndNothingOfTheContent)
{
  local("a", OdDgVariableType::kDistance, 2.0);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), db.get());
  list->preWriteFields(filer.get());
  // The variable "a" is in the list, yet nothing of it reaches a file filer; the content goes to
  // undo filers.
  EXPECT_EQ(bytesOf(*filer), OdDgByteArray(8, 0));

  // Eight different values, so that a swapped or shifted byte would show.
  const OdDgByteArray given = {1, 2, 3, 4, 5, 6, 7, 8};
  OdSmartPtr<OdMemoryStream> in = OdMemoryStream::create();
  in->putBytes(given.data(), given.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), db.get());
  reader->rewind();
  const std::string before = describe(*list);
  list->postReadFields(reader.get());
  EXPECT_EQ(list->rawElementData(), given);
  // Reading replaced the raw bytes and left the children and settings alone. The description does
  // not contain the raw bytes, which is why they are compared separately.
  EXPECT_EQ(describe(*list), before);
  // Eight bytes are what the block holds: fewer is the filer's failure.
  OdSmartPtr<OdMemoryStream> shortIn = OdMemoryStream::create();
  shortIn->putBytes(given.data(), 5);
  OdDgFileFilerPtr shortReader = OdDgFileFiler::createObject(shortIn.get(), db.get());
  shortReader->rewind();
  // The test does not fix which error the filer reports, just that a short read does not pass as a
  // success.
  EXPECT_NE(errorOf([&] { list->postReadFields(shortReader.get()); }), eOk);
  EXPECT_EQ(list->rawElementData(), given);
}

// ---------------------------------------------------------------------------
// Undo

TEST_F(VariablesListUndo, UndoBringsBackEveryChildAndField)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 2.5);
  a->setDisplayLabel(OdString("Length"));
  a->setUnitsName(OdString("METRE"));
  a->setDefinitionScope(3);
  a->setReadOnly(true);
  a->setVisible(false);
  a->record().setTypeName(OdString("Distance"));
  a->record().setValueText(OdString("2.5"));
  OdDgVariablePtr b = local("b", OdDgVariableType::kInteger, 4);
  OdDgVariablePtr c = local("c", OdDgVariableType::kDistance, 0.0);
  OdDgExpressionVariablePtr forC = expressionOf(byName("a"));
  // The expression was built with the name "a". The list's copy refers to the variable by id, and
  // the end of the test checks that this link is whole again after a rename and an undo.
  ASSERT_TRUE(c->setExpression(forC));
  OdDgVariablePtr gone = local("gone", OdDgVariableType::kScalar, 7.0);
  // Erased before the image is taken, so the undo must leave it erased. The set "Dropped" below
  // plays the same part among the sets.
  ASSERT_EQ(gone->erase(true), eOk);
  OdDgItemTypeBasedVariablePtr width = bound("Width", OdDgVariableType::kDistance, 28, 1.5);
  width->setDefinitionScope(2);
  UnitDefinition units;
  units.base = 1;
  units.system = 2;
  units.numerator = 1000.0;
  units.denominator = 1.0;
  units.label = OdString("mm");
  ASSERT_EQ(list->setUnitsInfo(units), eOk);
  const OdDgElementId high = list->addVariationSet(OdString("High"));
  const OdDgElementId low = list->addVariationSet(OdString("Low"));
  const OdDgElementId dropped = list->addVariationSet(OdString("Dropped"));
  OdDgVariableValuesSetPtr highSet = OdDgVariableValuesSet::cast(high.openObject().get());
  highSet->setDescription(OdString("tall"));
  highSet->setSortOrder(2);
  // The set gets values that differ from the variables' own, 4.0 against 2.5 for `a` and 6 against
  // 4 for `b`, so a mix-up of the two would show in the description.
  ASSERT_TRUE(highSet->setValueByName(OdString("a"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 4.0)));
  ASSERT_TRUE(highSet->setValueByName(OdString("b"), OdDgVariableValueVariant(OdInt32(6))));
  ASSERT_EQ(OdDgVariableValuesSet::cast(dropped.openObject().get())->erase(true), eOk);
  // The flag is off in the image and on just before the undo, so restoring it is part of the
  // comparison.
  list->setModifiedFlag(false);
  const std::string before = describe(*list);
  // Makes sure that the description really contains the expression and the sets. If they were
  // missing, equal texts later would prove nothing about them.
  ASSERT_NE(before.find("expr=255:"), std::string::npos) << before;
  ASSERT_NE(before.find("set "), std::string::npos) << before;
  OdDgUndoFilerPtr image = takeImage();

  // Every kind of change the image must take back.
  EXPECT_TRUE(a->setName(OdString("renamed")));
  local("a", OdDgVariableType::kScalar, 9.0);          // a new one under the old name
  a->setDisplayLabel(OdString("Other"));
  // `b` changes its type while the set holds an integer for it, so the image has to bring back the
  // type of the variable and the matching value in the set together.
  b->setType(OdDgVariableType::kScalar);
  ASSERT_EQ(c->erase(true), eOk);
  local("added", OdDgVariableType::kBoolean, 1.0);
  width->setVisible(false);
  width->setDefinitionScope(0);
  EXPECT_TRUE(width->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 99.0)));
  bound("Height", OdDgVariableType::kDistance, 0, 3.0);
  UnitDefinition other;
  other.label = OdString("ft");
  other.numerator = 3.0;
  ASSERT_EQ(list->setUnitsInfo(other), eOk);
  highSet->setDescription(OdString("other"));
  highSet->setSortOrder(5);
  // b is a scalar by now.
  EXPECT_TRUE(highSet->setValueByName(OdString("b"), OdDgVariableValueVariant(OdDgVariableType::kScalar, 1.5)));
  highSet.release();
  // The opposite case to "Dropped": alive in the image and erased afterwards, so the undo must
  // revive it under the id it had.
  ASSERT_EQ(low.openObject()->erase(true), eOk);
  list->addVariationSet(OdString("Later"));
  list->setModifiedFlag(true);
  // Guards the comparison below: the changes must be visible in the description before their
  // disappearance means anything.
  ASSERT_NE(describe(*list), before);

  putBack(*image);
  EXPECT_EQ(describe(*list), before);
  // The renamed variable is the one that came back, under its old name;
  // the one added under that name since is erased.
  EXPECT_EQ(list->getLocalVariable(OdString("a")), a->elementId());
  EXPECT_TRUE(list->getLocalVariable(OdString("renamed")).isNull());
  EXPECT_TRUE(list->getLocalVariable(OdString("added")).isNull());
  EXPECT_TRUE(list->getItemTypeBasedVariable(OdString("Height")).isNull());
  // The undo restores the state of the image, not the life of each child: what was erased at that
  // time stays erased.
  EXPECT_TRUE(gone->elementId().isErased());
  EXPECT_FALSE(low.isErased());
  EXPECT_TRUE(dropped.isErased());
  EXPECT_TRUE(list->getVariationSet(OdString("Later")).isNull());
  EXPECT_EQ(list->getVariationSet(OdString("High")), high);
  // c refers to a by id again, and follows it.
  const OdDgExpressionItemPtr root = c->getExpression()->getRootItem();
  // Erasing `c` and renaming `a` came in between, and still the root is a reference by id to the
  // original `a`, not a constant and not a reference to the newer variable of that name.
  ASSERT_EQ(root->getType(), static_cast<OdUInt32>(OdDgExpressionItem::kVariableById));
  EXPECT_EQ(static_cast<OdDgVariableIdValue*>(root.get())->getVariableId(), a->elementId());
}

// Through the database's own history: a list handed over is rebuilt from
// its recorded block alone, its children made afresh from the image.
TEST_F(VariablesListUndo, AHandOverUndoneRebuildsTheListFromItsImage)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 2.5);
  a->setDisplayLabel(OdString("Length"));
  OdDgVariablePtr c = local("c", OdDgVariableType::kDistance, 0.0);
  OdDgExpressionVariablePtr forC = expressionOf(byName("a"));
  ASSERT_TRUE(c->setExpression(forC));
  bound("Width", OdDgVariableType::kDistance, 28, 1.5);
  const OdDgElementId high = list->addVariationSet(OdString("High"));
  EXPECT_TRUE(OdDgVariableValuesSet::cast(high.openObject().get())
                ->setValueByName(OdString("a"), OdDgVariableValueVariant(OdDgVariableType::kDistance, 4.0)));
  list->setModifiedFlag(false);
  // Described without ids, because the children will be new objects with new stubs. The reference
  // in `c` is then compared by the name of its target.
  const std::string before = describe(*list, false);
  const OdDgElementId id = list->elementId();
  // The history has to exist before a record is started in it, so it is requested here and
  // checked.
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startUndoRecord();
  OdDgVariablesListPtr replacement = OdDgVariablesList::createObject();
  // The element's id passes to the replacement, as the next line shows, but the content does not:
  // the replacement starts without variables.
  list->handOverTo(replacement.get());
  ASSERT_EQ(id.openObject().get(), replacement.get());
  EXPECT_TRUE(replacement->localVariableIds().empty());

  db->undo();
  OdDgVariablesListPtr back = OdDgVariablesList::cast(id.openObject().get());
  ASSERT_FALSE(back.isNull());
  // After the undo the id opens neither the replacement nor an empty list, but one that is
  // described like the original.
  EXPECT_NE(back.get(), replacement.get());
  EXPECT_EQ(describe(*back, false), before);
  // The rebuilt children belong to the rebuilt list.
  const OdDgElementId rebuiltA = back->getLocalVariable(OdString("a"));
  ASSERT_FALSE(rebuiltA.isNull());
  // The list was rebuilt under its old id, so the stored owner of a new child can be compared with
  // it directly.
  EXPECT_EQ(rebuiltA.openObject()->storedOwnerId(), id);
}

TEST_F(VariablesListUndo, AListUndoneToAnImageWithoutAChildErasesIt)
{
  local("a", OdDgVariableType::kDistance, 1.0);
  OdDgUndoFilerPtr image = takeImage();
  OdDgVariablePtr later = local("later", OdDgVariableType::kDistance, 2.0);
  OdDgItemTypeBasedVariablePtr laterBound = bound("Depth", OdDgVariableType::kDistance, 0, 1.0);
  const OdDgElementId laterSet = list->addVariationSet(OdString("Later"));
  // The image knows "a" alone. Each of the three kinds of children gained one member since, and
  // all three of those must go.
  putBack(*image);
  EXPECT_TRUE(later->elementId().isErased());
  EXPECT_TRUE(laterBound->elementId().isErased());
  EXPECT_TRUE(laterSet.isErased());
  EXPECT_FALSE(list->getLocalVariable(OdString("a")).isNull());
  // Redone: an image taken with the child brings it back, same id.
  const OdDgElementId laterId = later->elementId();
  OdDgUndoFilerPtr empty = takeImage();
  // Erasing with false brings the variable back to life. That gives two images which differ in
  // this child: `empty` without it and withLater with it.
  ASSERT_EQ(later->erase(false), eOk);
  OdDgUndoFilerPtr withLater = takeImage();
  putBack(*empty);
  EXPECT_TRUE(laterId.isErased());
  // Back to the later image: the variable returns as the element it was, under the same id, and
  // not as a new one of the same name.
  putBack(*withLater);
  EXPECT_FALSE(laterId.isErased());
  EXPECT_EQ(list->getLocalVariable(OdString("later")), laterId);
}

TEST_F(VariablesListUndo, AnImageReadByAFilerThatKnowsNoIdsMatchesChildrenByName)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 1.0);
  OdDgUndoFilerPtr image = takeImage();
  EXPECT_TRUE(a->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 5.0)));
  // A filer over a plain copy of the bytes, without the link to the one that wrote them, so the
  // ids inside mean nothing to it.
  OdDgUndoFilerPtr stranger = readerOver(bytesOf(*image), nullptr);
  putBack(*stranger);
  // The entry named "a" was applied to the existing variable and no second one was made: its id is
  // unchanged and its value is back from 5.0 to 1.0.
  EXPECT_EQ(list->getLocalVariable(OdString("a")), a->elementId());
  EXPECT_DOUBLE_EQ(a->getValue().getRealValue(), 1.0);
}

TEST_F(VariablesListUndo, ValuesComeBackWithAllTheirFields)
{
  // A value keeps the fields of the types it is not; a retyping back finds
  // them, so the image carries all three. A value without type still
  // carries its real.
  OdDgVariablePtr v = local("v", OdDgVariableType::kDistance, 2.5);
  v->setType(OdDgVariableType::kInteger);
  // Starts from the current value so that its real field, still 2.5 from the time as a distance,
  // stays beside the new integer 7. A value built from the integer alone would lose it.
  OdDgVariableValueVariant seven = v->getValue();
  seven.setIntegerValue(7);
  EXPECT_TRUE(v->record().setValue(seven));
  // Never given a type: the image has to carry such a variable too.
  OdDgVariablePtr none = OdDgVariable::createObject();
  EXPECT_TRUE(none->setName(OdString("none")));
  list->addLocalVariable(none.get());
  OdDgVariablePtr odd = local("odd", OdDgVariableType::kDistance, 1.0);
  // A type outside the ones used here must come back as the number it is, not refused and not
  // replaced by a known type.
  odd->setType(99);
  const std::string before = describe(*list);
  OdDgUndoFilerPtr image = takeImage();
  v->setType(OdDgVariableType::kDistance);
  // Overwrites the real field with 8.0. If the image carried just the field of the current type,
  // this 8.0 would be left after the undo.
  EXPECT_TRUE(v->record().setValue(OdDgVariableValueVariant(OdDgVariableType::kDistance, 8.0)));
  odd->setType(OdDgVariableType::kBoolean);
  putBack(*image);
  EXPECT_EQ(describe(*list), before);
  EXPECT_EQ(odd->getType(), 99);
  v->setType(OdDgVariableType::kDistance);
  // After the undo `v` is an integer 7 with 2.5 behind it. Turning it into a distance again
  // uncovers the 2.5, which proves that the unused field was restored too.
  EXPECT_DOUBLE_EQ(v->getValue().getRealValue(), 2.5);
}

TEST_F(VariablesListUndo, TheItemTypeBindingAndInstanceComeBackExactly)
{
  const OdDgElementId library = dgntest::addItemTypeLibrary(db, L"DgnCustomItemTypes_Doors", kDoorLibrary);
  // The item type is bound before the instance is set, since the instance is fitted to the item
  // type on the way in.
  list->setItemType(library, OdString("Door"));
  OdDgECClassInstancePtr instance = odDgCreateECClassInstance(OdString("DgnCustomItemTypes_Doors"), OdString("door"),
                                                              OdString("01.00"), OdString("Door"), db.get(), false);
  ASSERT_TRUE(instance);
  instance->setPropertyValue(OdDgECPropertyInstance(OdString("Width"), 0.9));
  ASSERT_TRUE(list->setItemTypeInstance(instance));
  // The instance the list holds, after the fitting. Properties added to it below belong to the
  // list's state without passing through the fitting.
  const OdDgECClassInstancePtr held = list->getItemTypeInstance();
  ASSERT_TRUE(held);
  // Values of every kind the image must carry exactly, put into the held
  // instance itself (fitting a new instance to the item type would keep
  // only the item type's properties).
  OdDgECPropertyInstance when(OdString("Installed"), 0.0);
  when.setDateTime(OdUInt64(63776462461123ull));     // ticks with milliseconds
  OdDgECPropertyInstance blob(OdString("Blob"), 0.0);
  OdBinaryData bytes;
  // A zero byte and an FF: the first would cut the data short if it were handled as text, the
  // second tests the sign of a byte.
  bytes.push_back(0);
  bytes.push_back(0xFF);
  blob.setBinary(bytes);
  OdDgECPropertyInstance names(OdString("Names"), 0.0);
  OdArray<OdString> texts;
  texts.push_back(OdString("x"));
  // A character beyond the first 65536 takes two units where wchar_t has 16 bits and one where it
  // has 32, so the length in the image must not be confused with the number of characters.
  texts.push_back(OdString(L"\U0001F600 y"));
  names.setStringArray(texts);
  // The smallest double above zero. Printing it with a few digits or rounding it to zero would
  // lose it, so it comes back exactly if its bits are kept.
  OdDgECPropertyInstance tiny(OdString("Tiny"), 4.9406564584124654e-324);   // subnormal
  OdDgECPropertyInstance unknown;
  unknown.setName(OdString("Unknown"));
  unknown.convertTo(static_cast<OdDgECPropertyInstance::ValueType>(99));
  // An instance as the value of a property, with a class reference and a property of its own, so
  // writing and reading have to go down another level.
  OdDgECClassInstancePtr nested = odDgCreateGenericECClassInstance();
  nested->assignClassReference(OdString("S"), OdString("s"), OdString("01.00"), OdString("Frame"));
  nested->setPropertyValue(OdDgECPropertyInstance(OdString("Depth"), 0.25));
  OdDgECPropertyInstance frame(OdString("Frame"), 0.0);
  frame.setClassInstance(nested);
  for (const OdDgECPropertyInstance* p : {&when, &blob, &names, &tiny, &unknown, &frame})
    held->setPropertyValue(*p);
  // Checks that the unusual kind was really stored before the image is taken; otherwise its return
  // would prove nothing.
  ASSERT_EQ(held->getPropertyValue(OdString("Unknown")).getType(), 99);
  const std::string before = describe(*list);
  OdDgUndoFilerPtr image = takeImage();

  // Binding and instance are both removed, so whatever is there after the undo comes from the
  // image.
  list->setItemType(OdDgElementId(), OdString());
  list->setItemTypeInstance(OdDgECClassInstancePtr());
  putBack(*image);
  EXPECT_EQ(describe(*list), before);
  const OdDgECClassInstancePtr back = list->getItemTypeInstance();
  ASSERT_TRUE(back);
  // Value by value, in order (a kind outside the codes equals nothing, so
  // its kind alone is compared).
  ASSERT_EQ(back->getPropertyCount(), held->getPropertyCount());
  EXPECT_EQ(back->classKey(), held->classKey());
  EXPECT_EQ(back->getSchemaPrefix(), held->getSchemaPrefix());
  for (OdUInt32 i = 0; i < held->getPropertyCount(); ++i)
  {
    const OdDgECPropertyInstance was = held->getPropertyValueAt(i);
    const OdDgECPropertyInstance now = back->getPropertyValueAt(i);
    if (was.getType() > OdDgECPropertyInstance::kClassInstanceArray)
      EXPECT_TRUE(now.getName() == was.getName() && now.getType() == was.getType()) << narrow(was.getName());
    else
      EXPECT_TRUE(now.isEqual(was, true)) << narrow(was.getName());
  }
  EXPECT_EQ(back->getPropertyValue(OdString("Installed")).getDateTimeTicks(), OdUInt64(63776462461123ull));
  EXPECT_EQ(back->getPropertyValue(OdString("Unknown")).getType(), 99);
  EXPECT_EQ(back->getPropertyValue(OdString("Names")).getStringArray()[1], OdString(L"\U0001F600 y"));
  EXPECT_EQ(back->getPropertyValue(OdString("Tiny")).getDouble(), 4.9406564584124654e-324);
  const OdDgECClassInstancePtr frameBack = back->getPropertyValue(OdString("Frame")).getClassInstance();
  ASSERT_TRUE(frameBack);
  EXPECT_DOUBLE_EQ(frameBack->getPropertyValue(OdString("Depth")).getDouble(), 0.25);

  // Without a library the image holds no binding; reading it clears one.
  OdDgVariablesListPtr bare = OdDgVariablesList::createObject();
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  OdDgUndoFilerPtr bareImage = OdDgUndoFiler::createForReading(stream.get(), db.get());
  // Writes the undo block alone, without the other fields that writeAllFields() adds, and has to
  // be read with readUndoData() to match.
  bare->writeUndoData(bareImage.get());
  bareImage->rewind();
  // The image of another, empty list is applied to this one. Having no library in it is a
  // statement too: the binding and the instance are cleared, not left as they were.
  list->readUndoData(bareImage.get());
  EXPECT_TRUE(list->getItemTypeLibraryId().isNull());
  EXPECT_TRUE(list->getItemTypeName().isEmpty());
  EXPECT_FALSE(list->getItemTypeInstance());
}

TEST_F(VariablesListUndo, AShortImageFailsAtEveryCutWithTheListAsItWas)
{
  OdDgVariablePtr a = local("a", OdDgVariableType::kDistance, 2.5);
  OdDgVariablePtr c = local("c", OdDgVariableType::kDistance, 0.0);
  OdDgExpressionVariablePtr forC = expressionOf(byName("a"));
  ASSERT_TRUE(c->setExpression(forC));
  bound("Width", OdDgVariableType::kDistance, 28, 1.5);
  list->addVariationSet(OdString("High"));
  OdDgUndoFilerPtr image = takeImage();
  // A copy of the bytes, from which the loop takes its prefixes, so no read disturbs the image
  // itself.
  const OdDgByteArray whole = bytesOf(*image);
  // The list changes after the image, so that a half-applied one shows.
  ASSERT_EQ(a->erase(true), eOk);
  local("new", OdDgVariableType::kInteger, 3);
  list->setModifiedFlag(false);
  const std::string now = describe(*list);
  // Every cut, the X-attributes behind the image (8 bytes of size, none)
  // included.
  for (std::size_t cut = 0; cut < whole.size(); ++cut)
  {
    // Holds the first `cut` bytes, from none at all up to all but the last one. The ids of the
    // writer are trusted, so the failure is due to the missing bytes and not to unknown children.
    OdDgUndoFilerPtr cutShort = readerOver(OdDgByteArray(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)),
                                       image.get());
    EXPECT_NE(errorOf([&] { list->readAllFields(cutShort.get()); }), eOk) << "cut at " << cut;
    // Stops at the first difference: once the list has changed, the comparison would fail for all
    // later cuts as well and hide where it began.
    ASSERT_EQ(describe(*list), now) << "cut at " << cut;
  }
  // The counterpart to the loop: the same bytes uncut are accepted, and the list does change.
  OdDgUndoFilerPtr full = readerOver(whole, image.get());
  ASSERT_EQ(list->readAllFields(full.get()), eOk);
  EXPECT_NE(describe(*list), now);
}

TEST_F(VariablesListUndo, DamagedImagesAreRefusedBeforeTheListChanges)
{
  local("a", OdDgVariableType::kDistance, 2.5);
  const std::string now = describe(*list);
  // Each block is sound up to one fault. The first two have a wrong length prefix, the next two a
  // wrong count of children. In the name cases a run of zeros follows, so the reader does not
  // simply run out of data: a length of 0 is an empty name, and 3 cannot be the byte length of
  // two-byte units. The last block is complete but has one byte too many.
  const struct
  {
    const char* what;
    OdDgByteArray bytes;
    OdResult expected;
  } cases[] = {
    {"a block longer than the stream", Block().i32(0).framed(1000), eEndOfFile},
    {"a negative length", Block().framed(-1), eEndOfFile},
    {"a count the block cannot hold", Block().i32(0x7FFFFFFF).framed(4), eEndOfFile},
    {"a negative count", Block().i32(-1).framed(4), eInvalidInput},
    {"an empty name", Block().i32(1).i32(0).zeros(200).framed(), eEmptyRecordName},
    {"an odd text length", Block().i32(1).i32(3).zeros(200).framed(), eInvalidInput},
    {"bytes left over", Block().i32(0).zeros(24).i32(0).u8(0).i32(0).i32(0).u8(0).i32(0).i32(0).u8(9).framed(), eInvalidInput},
  };
  for (const auto& c : cases)
  {
    OdDgUndoFilerPtr filer = readerOver(c.bytes, nullptr);
    // Block makes the undo block alone, so it is read with readUndoData(). Through readAllFields()
    // the bytes would be taken for other fields first.
    EXPECT_EQ(errorOf([&] { list->readUndoData(filer.get()); }), c.expected) << c.what;
    // The variable "a" is absent from all these blocks. If one were applied halfway, "a" would be
    // erased and the description would differ.
    EXPECT_EQ(describe(*list), now) << c.what;
  }
  // Two local variables of one name cannot come from a list: the name of
  // the second ("b", its byte count 2 then one unit) is patched to "a".
  local("b", OdDgVariableType::kDistance, 1.0);
  // The list has gained "b" since `now` was taken, so the last case needs a description of its
  // own.
  const std::string withB = describe(*list);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  OdDgUndoFilerPtr image = OdDgUndoFiler::createForReading(stream.get(), db.get());
  list->writeUndoData(image.get());
  OdDgByteArray bytes = bytesOf(*image);
  // The name as the image stores it: a byte count of 2 in four bytes, then the letter as a
  // two-byte unit, low byte first.
  const OdDgByteArray nameB = {2, 0, 0, 0, 'b', 0};
  const auto at = std::search(bytes.begin(), bytes.end(), nameB.begin(), nameB.end());
  ASSERT_NE(at, bytes.end());
  // Four bytes on from the start of the count lies the low byte of the letter. The length stays
  // the same, so all that follows keeps its place and the repeated name is the one fault.
  at[4] = 'a';
  OdDgUndoFilerPtr patched = readerOver(bytes, image.get());
  // A repeated name is reported as a damaged image here, while adding a variable under a used name
  // gives eDuplicateRecordName.
  EXPECT_EQ(errorOf([&] { list->readUndoData(patched.get()); }), eInvalidInput);
  EXPECT_EQ(describe(*list), withB);
}

// ---------------------------------------------------------------------------
// The sample drawings' lists

namespace
{
// Works on drawings from the test data and not on a list made by the test, so it has to cope with
// a drawing that is not there.
class VariablesListUndoFiles : public DgnV8FilesFixture
{
protected:
  static std::string pathOf(const char* file) { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + file; }
  // Tries to open the file for reading, so a file that exists but cannot be read counts as missing
  // as well.
  static bool have(const char* file)
  {
    FILE* f = std::fopen(pathOf(file).c_str(), "rb");
    if (!f)
      return false;
    std::fclose(f);
    return true;
  }
};
} // namespace

// Each list of the drawing has the eight bytes behind its head as its own,
// and writes its record back as it was read.
TEST_F(VariablesListUndoFiles, TheSampleListsKeepTheirEightBytes)
{
  // The macro leaves the test at once and reports it as skipped, so a checkout without the sample
  // does not fail.
  if (!have("CellsCountSample.dgn"))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(pathOf("CellsCountSample.dgn").c_str()));
  std::vector<OdDgVariablesListPtr> lists;
  // Goes through all elements of the database, wherever they are kept. The cast gives null for an
  // element that is not a list, and the smart pointers collected here hold the lists for the
  // checks below.
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgVariablesListPtr l = OdDgVariablesList::cast(OdDgElementId(&stub).openObject().get());
    if (!l.isNull())
      lists.push_back(l);
  });
  // The number is fixed by the sample drawing. It also keeps the loop below from passing without a
  // single list to look at.
  ASSERT_EQ(lists.size(), 2u);
  for (const OdDgVariablesListPtr& list : lists)
  {
    const OdDgByteArray& record = list->recordBytes();
    const OdDgRecordView view(record);
    // Must hold before the slice below, which takes eight bytes behind the head without checking
    // the size itself.
    ASSERT_GE(record.size(), view.headSize() + 8);
    EXPECT_EQ(view.attributeStart(), view.headSize() + 8);
    EXPECT_EQ(list->rawElementData(),
              OdDgByteArray(record.begin() + static_cast<std::ptrdiff_t>(view.headSize()),
                            record.begin() + static_cast<std::ptrdiff_t>(view.headSize() + 8)));
    OdDgByteArray back;
    list->writeRecord(back);
    // The whole record is compared, head and attributes included, and not just the eight own
    // bytes.
    EXPECT_EQ(back, record);
  }
}
