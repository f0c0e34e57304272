// Item type properties: their XML element read and written back, names,
// types and default values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdAnsiString.h"
#include "ec/DgECProperty.h"
#include "itemtypes/DgItemTypeProperty.h"
#include "storage/DgFiler.h"
#include "ItemTypeXmlFixtures.h"

using namespace itemTypeTests;

namespace
{
typedef OdDgItemTypeProperty P;

OdDgItemTypePropertyPtr read(const std::string& xml)
{
  return readProperty<P>(xml);
}

// Library and type names are fixed, so a written Category names Lib:Type. The default id 5 agrees
// with the ID 3145733 used below, which is 3 * 1048576 + 5, so that number comes back unchanged.
std::string write(P& p, OdUInt32 itemTypeEntryId = 5)
{
  OdDgProcessedXmlItemList e;
  p.writeXml(e, L"Lib", L"Type", itemTypeEntryId);
  return printed(e);
}

// Records what a property tells its item type.
struct Owner : OdDgItemTypePropertyOwner
{
  // Counts the requests for write access, whether or not a change follows.
  int opened = 0;
  std::vector<std::string> renames;
  std::vector<std::string> conversions;
  void assertLibraryWriteEnabled() override { ++opened; }
  void renamePropertyValues(const OdString& oldName, const OdString& newName) override
  {
    // Logged as old>new, so one string shows both names and their direction.
    renames.push_back(narrow(oldName) + ">" + narrow(newName));
  }
  void convertPropertyValues(const OdString& name, const OdDgItemTypeProperty& p) override
  {
    // The type name is taken from the property itself, so the log also shows that it already has
    // its new type when the conversion is asked for.
    conversions.push_back(narrow(name) + ":" + narrow(p.getTypeName()));
  }
};
} // namespace

TEST(ItemTypeProperty, KeepsWhatItDoesNotUnderstandInPlace)
{
  // Known fragments stand here out of the writer's order, among an unknown one, a second Category,
  // an unknown attribute and an unknown child element. None of them may be lost.
  const std::string xml =
    "<ECProperty propertyName=\"Width\" typeName=\"double\" extra=\"1\" displayLabel=\"W\\U+0020x\">"
    "<ECCustomAttributes>"
    "<Mystery xmlns=\"X.01.00\"><A>1</A></Mystery>"
    "<ItemTypeLibraryComponentAttributes xmlns=\"DgnCustomItemTypes.01.00\"><ID>3145733</ID>"
    "</ItemTypeLibraryComponentAttributes>"
    "<Category xmlns=\"EditorCustomAttributes.01.03\"><Name>x</Name><DisplayLabel>Size</DisplayLabel>"
    "<Priority>4</Priority><Expand>False</Expand></Category>"
    "<PropertyPriority xmlns=\"EditorCustomAttributes.01.03\"><Priority>2147418110</Priority></PropertyPriority>"
    "<Category xmlns=\"Second\"/>"
    "</ECCustomAttributes><Note>kept</Note></ECProperty>";
  OdDgItemTypePropertyPtr p = read(xml);
  EXPECT_FALSE(p->isModified());
  EXPECT_EQ(p->getName(), OdString(L"Width"));
  EXPECT_EQ(p->getType(), P::kDouble);
  // The ID 3145733 is 3 * 1048576 + 5: property 3 of item type 5.
  EXPECT_EQ(p->getEntryId(), 3u);
  // The label holds the escape \U+0020 for a space. It is decoded on reading and put back on
  // writing.
  EXPECT_EQ(p->getDisplayLabel(), OdString(L"W x"));
  EXPECT_EQ(p->propertyPriority().priority, 2147418110u);
  // The first Category fills the property's own record. A second one has no place there and is
  // kept like an unknown fragment, so Mystery and Category are left in file order.
  ASSERT_EQ(p->customAttributeCount(), 2u);
  EXPECT_EQ(p->getCustomAttribute(0).getName(), OdString(L"Mystery"));
  EXPECT_EQ(p->getCustomAttribute(1).getName(), OdString(L"Category"));
  // Index 2 is one past the end and gives an item without a name instead of an exception.
  EXPECT_TRUE(p->getCustomAttribute(2).getName().isEmpty());
  // Unknown attributes and unknown child elements share one list; the writer puts each back as
  // what it was.
  ASSERT_EQ(p->extraItemCount(), 2u);
  EXPECT_EQ(p->getExtraItem(0).getName(), OdString(L"extra"));
  EXPECT_EQ(p->getExtraItem(1).getName(), OdString(L"Note"));

  // The writer has its own order: known attributes, then the unknown one; known fragments, then
  // the kept ones. Description and readOnly are written though the source had neither, and the
  // Category's name x is replaced by Lib:Type.
  EXPECT_EQ(write(*p), "<ECProperty description=\"\" typeName=\"double\" readOnly=\"false\" propertyName=\"Width\""
                       " displayLabel=\"W\\U+0020x\" extra=\"1\"><ECCustomAttributes>"
                       "<ItemTypeLibraryComponentAttributes xmlns=\"DgnCustomItemTypes.01.00\"><ID>3145733</ID>"
                       "</ItemTypeLibraryComponentAttributes>"
                       "<Category xmlns=\"EditorCustomAttributes.01.03\"><Name>Lib:Type</Name>"
                       "<DisplayLabel>Size</DisplayLabel><Priority>4</Priority><Expand>False</Expand></Category>"
                       "<PropertyPriority xmlns=\"EditorCustomAttributes.01.03\"><Priority>2147418110</Priority>"
                       "</PropertyPriority><Mystery xmlns=\"X.01.00\"><A>1</A></Mystery><Category xmlns=\"Second\"/>"
                       "</ECCustomAttributes><Note>kept</Note></ECProperty>");
  EXPECT_FALSE(p->isModified());
  // What was written reads back to the same element.
  OdDgItemTypePropertyPtr again = read(write(*p));
  // After one pass the text has the writer's form, so a second pass must not change it.
  EXPECT_EQ(write(*again), write(*p));
}

TEST(ItemTypeProperty, ElementNamesAndBounds)
{
  // Absent bounds become 0 and unbounded, while a given maxOccurs of 0 or -5 goes out as it came.
  // An array of structs stays an ECArrayProperty but gets isStruct and no bounds. Flags are read
  // in any case and written in lower case.
  struct Case
  {
    std::string xml;
    std::string written;
  } cases[] = {
    {"<ECProperty propertyName=\"a\" typeName=\"int\"/>",
     "<ECProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"a\"/>"},
    {"<ECArrayProperty propertyName=\"a\" typeName=\"int\"/>",
     "<ECArrayProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"a\" minOccurs=\"0\""
     " maxOccurs=\"unbounded\"/>"},
    {"<ECArrayProperty propertyName=\"a\" typeName=\"int\" minOccurs=\"2\" maxOccurs=\"0\"/>",
     "<ECArrayProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"a\" minOccurs=\"2\""
     " maxOccurs=\"0\"/>"},
    {"<ECArrayProperty propertyName=\"a\" typeName=\"int\" maxOccurs=\"-5\"/>",
     "<ECArrayProperty description=\"\" typeName=\"int\" readOnly=\"false\" propertyName=\"a\" minOccurs=\"0\""
     " maxOccurs=\"-5\"/>"},
    {"<ECArrayProperty propertyName=\"a\" typeName=\"S\" isStruct=\"True\" minOccurs=\"1\" maxOccurs=\"3\"/>",
     "<ECArrayProperty description=\"\" typeName=\"S\" readOnly=\"false\" isStruct=\"true\" propertyName=\"a\"/>"},
    {"<ECStructProperty propertyName=\"a\" typeName=\"S\" readOnly=\"TRUE\"/>",
     "<ECStructProperty description=\"\" typeName=\"S\" readOnly=\"true\" propertyName=\"a\"/>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.xml);
    OdDgItemTypePropertyPtr p = read(c.xml);
    EXPECT_EQ(write(*p), c.written);
  }
  // The bounds of a struct array are still read and held; it is the writer that leaves them out.
  OdDgItemTypePropertyPtr bounds = read("<ECArrayProperty propertyName=\"a\" typeName=\"S\" isStruct=\"true\""
                                        " minOccurs=\"1\" maxOccurs=\"3\"/>");
  EXPECT_EQ(bounds->getMinOccurs(), 1u);
  EXPECT_EQ(bounds->getMaxOccurs(), 3u);
  // 4294967295, the largest unsigned 32-bit number, stands for no upper bound. The writer turns it
  // into the word unbounded.
  EXPECT_EQ(read("<ECProperty propertyName=\"a\"/>")->getMaxOccurs(), 4294967295u);
}

TEST(ItemTypeProperty, ArrayBehaviourAndAlwaysExpandBelongToTheirKinds)
{
  // Read without ArrayBehaviorAttributes: none comes back.
  OdDgItemTypePropertyPtr array = read("<ECArrayProperty propertyName=\"a\" typeName=\"int\"/>");
  EXPECT_EQ(write(*array).find("ArrayBehavior"), std::string::npos);
  // Made by hand, an array gets the editor's behaviour.
  OdDgItemTypePropertyPtr made = P::createObject();
  made->setTypeName(L"int");
  // Turning the array flag on is what brings the default behaviour with it, here with all three
  // flags True.
  made->setArrayFlag(true);
  const std::string out = write(*made);
  EXPECT_NE(out.find("<ArrayBehaviorAttributes xmlns=\"EditorCustomAttributes.01.03\"><OneElementAsArray>True"
                     "</OneElementAsArray><ShowEmpty>True</ShowEmpty><SupportsAddAndRemove>True"
                     "</SupportsAddAndRemove></ArrayBehaviorAttributes>"),
            std::string::npos);
  // AlwaysExpand is written again only on a property that is no array.
  const std::string expand = "<ECCustomAttributes><AlwaysExpand xmlns=\"E.01.03\"/></ECCustomAttributes>";
  // The same fragment is read on a single property and on an array; the kind of property decides
  // whether it is written.
  OdDgItemTypePropertyPtr single = read("<ECProperty propertyName=\"a\" typeName=\"S\">" + expand + "</ECProperty>");
  EXPECT_NE(write(*single).find(expand), std::string::npos);
  OdDgItemTypePropertyPtr many =
    read("<ECArrayProperty propertyName=\"a\" typeName=\"int\">" + expand + "</ECArrayProperty>");
  EXPECT_EQ(write(*many).find("AlwaysExpand"), std::string::npos);
  // Nothing to say: no ECCustomAttributes at all.
  EXPECT_EQ(write(*read("<ECProperty propertyName=\"a\" typeName=\"int\"/>")).find("ECCustomAttributes"),
            std::string::npos);
}

TEST(ItemTypeProperty, NamesAndLabels)
{
  OdDgItemTypePropertyPtr p = P::createObject();
  // False means the name could not be taken as it was: the space is encoded in the name, while the
  // label keeps the text as typed.
  EXPECT_FALSE(p->setName(L"my name"));
  EXPECT_EQ(p->getName(), OdString(L"my__x0020__name"));
  EXPECT_EQ(p->getDisplayLabel(), OdString(L"my name"));
  // A name that needs no encoding returns true, and the label follows it instead of keeping the
  // earlier text.
  EXPECT_TRUE(p->setName(L"plain"));
  EXPECT_EQ(p->getDisplayLabel(), OdString(L"plain"));

  // Held by an item type, a rename opens the library and reaches the
  // stored values; the first name does not.
  Owner owner;
  OdDgItemTypePropertyPtr held = P::createObject();
  held->setOwner(&owner);
  held->setName(L"first");
  // The same name again is no rename, so no stored value has to move.
  held->setName(L"first");
  held->setName(L"Second Name");
  // The owner gets both names in their encoded form, the one the property holds.
  EXPECT_EQ(owner.renames, (std::vector<std::string>{"first>Second__x0020__Name"}));
  // Each of the three setName calls asked for write access, even the one that changed nothing.
  EXPECT_EQ(owner.opened, 3);
}

TEST(ItemTypeProperty, TypeCodesAndNames)
{
  // Names are matched by case, so Int is not int but the name of a struct. Setting the type name
  // also sets or clears the struct flag.
  struct Case
  {
    const wchar_t* name;
    P::ItemTypeValueType code;
    bool isStruct;
  } cases[] = {{L"string", P::kString, false},   {L"double", P::kDouble, false}, {L"int", P::kInteger, false},
               {L"long", P::kLong, false},       {L"boolean", P::kBoolean, false}, {L"dateTime", P::kDateTime, false},
               {L"point3d", P::kPoint3d, false}, {L"Int", P::kCustom, true},    {L"MyStruct", P::kCustom, true}};
  for (const Case& c : cases)
  {
    OdDgItemTypePropertyPtr p = P::createObject();
    p->setTypeName(c.name);
    EXPECT_EQ(p->getType(), c.code) << narrow(c.name);
    EXPECT_EQ(p->getStructFlag(), c.isStruct) << narrow(c.name);
    // A custom type has no name of its own that could be derived from its code, so it is left out
    // here.
    if (c.code != P::kCustom)
    {
      EXPECT_EQ(P::typeNameFromCode(c.code, L"keep"), OdString(c.name));
    }
  }
  OdDgItemTypePropertyPtr p = P::createObject();
  p->setTypeName(L"double");
  // A custom code names no type, so the old name double stays and the property is marked as a
  // struct. From then on getType answers custom whatever the name says.
  p->setType(P::kCustom);
  EXPECT_EQ(p->getType(), P::kCustom);
  EXPECT_EQ(p->getTypeName(), OdString(L"double"));
  EXPECT_TRUE(p->getStructFlag());

  Owner owner;
  p->setOwner(&owner);
  p->setName(L"v");
  // The type changes from custom to int, and the owner is told once. The repeated code and the
  // name int mean the type already set and start no conversion; long starts the second.
  p->setType(P::kInteger);
  p->setType(P::kInteger);
  p->setTypeName(L"int");
  p->setTypeName(L"long");
  EXPECT_EQ(owner.conversions, (std::vector<std::string>{"v:int", "v:long"}));
}

TEST(ItemTypeProperty, DefaultValueTexts)
{
  // Text may lack its opening quote, and a quote inside it is doubled. An int keeps the low 32
  // bits: 4294967297 is 2 to the 32nd plus 1 and gives 1. A boolean is true only for that word in
  // any case. Doubles get a decimal point or an exponent, and a point's absent third coordinate is
  // 0.
  struct Case
  {
    const char* type;
    const char* expression;
    const char* writtenBack;
  } cases[] = {
    {"string", "\"abc\"", "\"abc\""},
    {"string", "abc\"", "\"abc\""},
    {"string", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
    {"double", "0.1234567", "0.1234567"},
    {"double", "1e-7", "1e-07"},
    {"double", "0.1", "0.1"},
    {"int", "-12", "-12"},
    {"int", "4294967297", "1"},
    {"long", "-9000000000", "-9000000000"},
    {"boolean", "yes", "False"},
    {"boolean", "true", "True"},
    {"boolean", "TRUE", "True"},
    {"dateTime", "@630822816000000000", "@630822816000000000"},
    {"double", "0.0", "0.0"},
    {"double", "-3", "-3.0"},
    {"point3d", "{1,2,3}", "{1.0,2.0,3.0}"},
    {"point3d", "1,2,3", "{1.0,2.0,3.0}"},
    {"point3d", "{0.5,-2.25}", "{0.5,-2.25,0.0}"},
    // Round numbers stay in fixed form; points read as every EC point does.
    {"double", "10000000", "10000000.0"},
    {"double", "0.0001", "0.0001"},
    {"point3d", "{1, 2 3}", "{1.0,2.0,3.0}"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expression);
    const std::string xml = std::string("<ECProperty propertyName=\"d\" typeName=\"") + c.type +
                            "\"><ECCustomAttributes><CalculatedECPropertySpecification xmlns=\"S.01.13\">"
                            "<ECExpression>" + c.expression + "</ECExpression></CalculatedECPropertySpecification>"
                            "</ECCustomAttributes></ECProperty>";
    OdDgProcessedXmlItemList e = parsed(xml);
    // The parser decodes entities; hand the text in as the file holds it.
    OdDgItemTypePropertyPtr p = read(xml);
    // The fragment does not say whether it is a default value only, and it is then taken as one.
    // An explicit False makes it a calculated property instead.
    ASSERT_TRUE(p->hasDefaultValue());
    EXPECT_EQ(narrow(p->formatDefaultValue()), c.writtenBack);
    const std::string out = write(*p);
    EXPECT_NE(out.find("<CalculatedECPropertySpecification xmlns=\"S.01.13\"><ECExpression>"), std::string::npos);
    // Both flags are written though the fragment read above had neither.
    EXPECT_NE(out.find("<IsDefaultValueOnly>True</IsDefaultValueOnly><EnforceUnits>True</EnforceUnits>"),
              std::string::npos);
  }
  OdDgItemTypePropertyPtr s = read("<ECProperty propertyName=\"d\" typeName=\"string\"><ECCustomAttributes>"
                                   "<CalculatedECPropertySpecification><ECExpression>\"a\"\"b\"</ECExpression>"
                                   "</CalculatedECPropertySpecification></ECCustomAttributes></ECProperty>");
  // The stored value is the bare text: the outer quotes are gone and the doubled quote is one
  // again.
  EXPECT_EQ(s->getDefaultValue().getStringValue(), OdString(L"a\"b"));
  s->removeDefaultValue();
  EXPECT_EQ(write(*s).find("CalculatedECPropertySpecification"), std::string::npos);
  // Once removed, the value is undefined, which differs from an empty string or a zero.
  EXPECT_EQ(s->getDefaultValue().getType(), OdDgItemTypePropertyValue::kUndefined);
}

TEST(ItemTypeProperty, UnitsFragmentsFollowTheKind)
{
  // A UnitName that spells a fixed kind is read as that kind, so Square Working Units gives 3 and
  // not the custom 1. Standards 7 and 8 both mean working units. Standard 12 is kept as a kind but
  // has no name.
  struct Case
  {
    const char* attributes;
    const char* type;
    OdInt32 kind;
    const char* name;
  } cases[] = {
    {"<UnitSpecification xmlns=\"U\"><UnitName>METRE</UnitName></UnitSpecification>", "double", 1, "METRE"},
    {"<UnitSpecification xmlns=\"U\"><UnitName>Square Working Units</UnitName></UnitSpecification>", "double", 3,
     "Square Working Units"},
    {"<MemberExtendedType xmlns=\"E\"><Standard>8</Standard></MemberExtendedType>", "double", 2, "Working Units"},
    {"<ExtendType xmlns=\"E\"><Standard>7</Standard></ExtendType>", "point3d", 2, "Working Units"},
    {"<ExtendType xmlns=\"E\"><Standard>11</Standard></ExtendType>", "double", 5, "Angular Working Units"},
    {"<ExtendType xmlns=\"E\"><Standard>12</Standard></ExtendType>", "double", 12, ""},
    // The later fragment wins.
    {"<UnitSpecification xmlns=\"U\"><UnitName>METRE</UnitName></UnitSpecification>"
     "<ExtendType xmlns=\"E\"><Standard>10</Standard></ExtendType>",
     "double", 4, "Cubic Working Units"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    OdDgItemTypePropertyPtr p = read(std::string("<ECProperty propertyName=\"u\" typeName=\"") + c.type +
                                     "\"><ECCustomAttributes>" + c.attributes + "</ECCustomAttributes></ECProperty>");
    EXPECT_EQ(p->getUnits().getUnitsType(), c.kind);
    EXPECT_EQ(narrow(p->getUnits().getUnitsName()), c.name);
    OdDgItemTypePropertyPtr again = read(write(*p));
    // Kind 12 is the exception: it is written as Standard 8, which reads back as working units,
    // kind 2.
    EXPECT_EQ(again->getUnits().getUnitsType(), c.kind == 12 ? 2 : c.kind);
  }
  OdDgItemTypePropertyPtr w = read("<ECProperty propertyName=\"u\" typeName=\"double\"/>");
  OdDgItemTypePropertyUnits working;
  working.setUnitsType(OdDgItemTypePropertyUnits::kWorkingUnits);
  w->setUnits(working);
  EXPECT_NE(write(*w).find("<MemberExtendedType xmlns=\"EditorCustomAttributes.01.03\"><Standard>8</Standard>"),
            std::string::npos);
  // The units stay as they were, yet the fragment changes: the writer picks it from the type at
  // the time of writing, MemberExtendedType with 8 for a double and ExtendType with 7 for a point.
  w->setTypeName(L"point3d");
  EXPECT_NE(write(*w).find("<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>7</Standard>"),
            std::string::npos);
}

TEST(ItemTypeProperty, ClonesAreFreeOfTheirItemType)
{
  // A clone has the content but not the ties: owner and runtime id are dropped, and it counts as
  // modified from the start.
  Owner owner;
  OdDgItemTypePropertyPtr p = read("<ECProperty propertyName=\"a\" typeName=\"int\"><ECCustomAttributes>"
                                   "<Mystery/></ECCustomAttributes></ECProperty>");
  p->setOwner(&owner);
  p->setRuntimeId(9);
  OdDgItemTypePropertyPtr c = p->clone();
  EXPECT_EQ(c->getOwner(), nullptr);
  EXPECT_EQ(c->getRuntimeId(), 0u);
  EXPECT_TRUE(c->isModified());
  // Equal output also shows that the kept Mystery fragment was copied along.
  EXPECT_EQ(write(*c), write(*p));
  c->setName(L"b");
  // The rename of the clone reached no owner; had it kept the pointer, this count would be 1.
  EXPECT_EQ(owner.opened, 0);
  EXPECT_EQ(p->getName(), OdString(L"a"));
}

TEST(ItemTypeProperty, ReferencesFollowRenames)
{
  typedef OdDgECClassReference C;
  OdDgItemTypePropertyPtr p = P::createObject();
  p->setTypeName(L"Inner");
  p->setClassReference(C(L"Inner", L"Lib", L"01.00", L"p"));
  // The class name matches but the schema is Other and not Lib, so nothing may change.
  p->updateClassReference(C(L"Inner", L"Other", L"", L""), C(L"Moved", L"Other", L"", L""));
  EXPECT_EQ(p->getTypeName(), OdString(L"Inner"));
  // The old reference has neither version nor prefix and still matches, so class and schema name
  // decide. The new one replaces all four parts, and the type name follows the class.
  p->updateClassReference(C(L"Inner", L"Lib", L"", L""), C(L"Outer", L"Lib2", L"02.00", L"q"));
  EXPECT_EQ(p->getTypeName(), OdString(L"Outer"));
  EXPECT_EQ(p->getClassReference(), C(L"Outer", L"Lib2", L"02.00", L"q"));
  // A schema rename is matched by the schema's name. It brings the new version and prefix and
  // leaves the class name Outer alone.
  p->updateSchemaReference(OdDgECSchemaReference(L"Lib2", L"", L""), OdDgECSchemaReference(L"Lib3", L"03.00", L"r"));
  EXPECT_EQ(p->getClassReference(), C(L"Outer", L"Lib3", L"03.00", L"r"));
  // Another schema's rename passes it by.
  p->updateSchemaReference(OdDgECSchemaReference(L"Lib2", L"", L""), OdDgECSchemaReference(L"X", L"", L""));
  EXPECT_EQ(p->getClassReference().getSchemaName(), OdString(L"Lib3"));
}

TEST(ItemTypeProperty, ACalculatedPropertyKeepsItsExpressionAsRead)
{
  // IsDefaultValueOnly is False, so the expression is a formula and not a value to be parsed. The
  // whole fragment is kept as a custom attribute, including the symbol sets.
  const std::string calculated = "<CalculatedECPropertySpecification xmlns=\"S.01.13\"><ECExpression>this[\"A\"]"
                           "</ECExpression><IsDefaultValueOnly>False</IsDefaultValueOnly><RequiredSymbolSets>"
                           "<string>Items</string></RequiredSymbolSets></CalculatedECPropertySpecification>";
  OdDgItemTypePropertyPtr p = read("<ECProperty propertyName=\"c\" typeName=\"string\"><ECCustomAttributes>" + calculated +
                                   "</ECCustomAttributes></ECProperty>");
  EXPECT_FALSE(p->hasDefaultValue());
  ASSERT_EQ(p->customAttributeCount(), 1u);
  const std::string out = write(*p);
  // The source is parsed and printed first, so both sides have the printer's form and only the
  // content is compared.
  EXPECT_NE(out.find(printed(parsed(calculated))), std::string::npos) << out;
}

namespace
{
std::vector<OdUInt8> imageOf(const P& p)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  p.writeToFiler(out.get());
  // After writing, the position is the length of the image. It has to be taken before seeking back
  // to the start.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), bytes.size());
  return bytes;
}

// The bytes are taken by value: this copy lives until the function returns, longer than the stream
// that reads from it, and the caller's image stays as it was.
void readImage(P& p, std::vector<OdUInt8> bytes)
{
  OdStreamBufPtr in = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  p.readFromFiler(reader.get());
}
} // namespace

TEST(ItemTypeProperty, TheInMemoryImageCarriesEverything)
{
  // The first case puts together bounds, listed values, a default, unit kind 12, and nested
  // unknown items. The second has a date as its default and a custom unit.
  const char* cases[] = {
    "<ECArrayProperty propertyName=\"a\" typeName=\"double\" minOccurs=\"2\" maxOccurs=\"9\" odd=\"x\">"
    "<ECCustomAttributes><StandardValues xmlns=\"E\"><ValueMap><ValueMap><DisplayString>One</DisplayString>"
    "<Value>1</Value></ValueMap></ValueMap></StandardValues><Category xmlns=\"E\"><DisplayLabel>L</DisplayLabel>"
    "</Category><CalculatedECPropertySpecification xmlns=\"S\"><ECExpression>2.5</ECExpression>"
    "</CalculatedECPropertySpecification><ExtendType xmlns=\"E\"><Standard>12</Standard></ExtendType>"
    "<Mystery><Deep><Deeper>t</Deeper></Deep></Mystery></ECCustomAttributes><Kept>k</Kept></ECArrayProperty>",
    "<ECProperty propertyName=\"When\" typeName=\"dateTime\"><ECCustomAttributes>"
    "<CalculatedECPropertySpecification><ECExpression>@630822816000000000</ECExpression>"
    "</CalculatedECPropertySpecification><UnitSpecification><UnitName>METRE</UnitName></UnitSpecification>"
    "</ECCustomAttributes></ECProperty>",
  };
  for (const char* xml : cases)
  {
    SCOPED_TRACE(xml);
    OdDgItemTypePropertyPtr p = read(xml);
    // These two are set by hand because the XML above gives neither; only the image can carry them
    // over.
    p->setClassReference(OdDgECClassReference(L"T", L"Lib", L"01.00", L"l"));
    p->setRuntimeId(77);
    OdDgItemTypePropertyPtr back = P::createObject();
    readImage(*back, imageOf(*p));
    EXPECT_EQ(back->getClassReference(), p->getClassReference());
    EXPECT_EQ(back->getRuntimeId(), 77u);
    EXPECT_EQ(back->getUnits().getUnitsType(), p->getUnits().getUnitsType());
    // Equal bytes cover state that the XML does not show, such as the runtime id. The XML is
    // compared as well.
    EXPECT_EQ(imageOf(*back), imageOf(*p));
    EXPECT_EQ(write(*back), write(*p));
  }
}

TEST(ItemTypeProperty, AShortOrHostileImageChangesNothing)
{
  OdDgItemTypePropertyPtr p = read("<ECProperty propertyName=\"a\" typeName=\"int\"><ECCustomAttributes>"
                                   "<Mystery/></ECCustomAttributes></ECProperty>");
  std::vector<OdUInt8> image = imageOf(*p);
  // The target has a name and type of its own, so any part taken over from a broken image would
  // show in its output.
  OdDgItemTypePropertyPtr target = read("<ECProperty propertyName=\"keep\" typeName=\"string\"/>");
  const std::string before = write(*target);
  // Half the image ends in the middle of the data, so reading fails after some parts have already
  // been read.
  std::vector<OdUInt8> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2));
  EXPECT_THROW(readImage(*target, cut), OdError);
  // Nothing read before the failure may have reached the property: its values can be set only once
  // the whole image has been read.
  EXPECT_EQ(write(*target), before);
  // A count of kept items no image of this size can hold.
  std::vector<OdUInt8> hostile = image;
  // This property has no extra items, so its image ends with their count, a four-byte zero.
  const std::size_t at = hostile.size() - 4;  // the extra items' count, last in the image
  hostile[at] = hostile[at + 1] = hostile[at + 2] = 0xFF;
  // The low byte comes first, so the four bytes make 0x7FFFFFFF, or 2147483647, the largest
  // positive signed count.
  hostile[at + 3] = 0x7F;
  // Everything before the count is intact here, so the failure comes at the very end of the image,
  // the latest point at which the target could have been touched.
  EXPECT_THROW(readImage(*target, hostile), OdError);
  EXPECT_EQ(write(*target), before);
}

TEST(ItemTypeProperty, TypeNamesAreTheECTypeNames)
{
  typedef OdDgItemTypeProperty P;
  struct Case
  {
    // The EC types and the item types share one set of names and differ at binary, which is custom
    // to an item type. Matching is by case, so String is a struct's name, and so is the empty one.
    const wchar_t* name;
    OdDgECPropertyType ecType;
    P::ItemTypeValueType itemType;
  } cases[] = {
    {L"string", kECTypeString, P::kString},     {L"double", kECTypeDouble, P::kDouble},
    {L"int", kECTypeInt, P::kInteger},          {L"long", kECTypeLong, P::kLong},
    {L"boolean", kECTypeBoolean, P::kBoolean},  {L"dateTime", kECTypeDateTime, P::kDateTime},
    {L"point3d", kECTypePoint3d, P::kPoint3d},
    // Item types have no binary type: the name is a class's to them.
    {L"binary", kECTypeBinary, P::kCustom},
    {L"Door", kECTypeStruct, P::kCustom},       {L"String", kECTypeStruct, P::kCustom},
    {L"", kECTypeStruct, P::kCustom},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    EXPECT_EQ(odDgParseECTypeName(c.name), c.ecType);
    EXPECT_EQ(P::typeCodeFromName(c.name), c.itemType);
    // Struct is left out because it has no fixed name: odDgECTypeName returns null for it, as
    // checked after the loop.
    if (c.ecType != kECTypeStruct)
      EXPECT_EQ(OdString(odDgECTypeName(c.ecType)), OdString(c.name));
    if (c.itemType != P::kCustom)
      EXPECT_EQ(P::typeNameFromCode(c.itemType, L"kept"), OdString(c.name));
  }
  EXPECT_EQ(odDgECTypeName(kECTypeStruct), nullptr);
  // A code without a type name gives back the fallback, so a caller can pass the present name and
  // keep it.
  for (const OdInt32 code : {0, 8, -1})
    EXPECT_EQ(P::typeNameFromCode(code, L"kept"), OdString(L"kept"));
}

// The units come back from the image as the kind they were: a fixed kind
// set after a custom unit name stays that kind, a custom name stays
// custom, a kind no name tells stays as read.
TEST(ItemTypeProperty, TheInMemoryImageKeepsTheUnitsKind)
{
  // In the third and fourth rows a fixed kind follows a custom name. The kind must win and mm must
  // be gone; an image that let the old name decide would bring back kind 1.
  struct Case
  {
    const char* attributes;
    OdInt32 kind;
    const char* name;
  } cases[] = {
    {"", 0, ""},
    {"<UnitSpecification xmlns=\"U\"><UnitName>mm</UnitName></UnitSpecification>", 1, "mm"},
    {"<UnitSpecification xmlns=\"U\"><UnitName>mm</UnitName></UnitSpecification>"
     "<ExtendType xmlns=\"E\"><Standard>9</Standard></ExtendType>",
     3, "Square Working Units"},
    {"<UnitSpecification xmlns=\"U\"><UnitName>mm</UnitName></UnitSpecification>"
     "<ExtendType xmlns=\"E\"><Standard>11</Standard></ExtendType>",
     5, "Angular Working Units"},
    {"<ExtendType xmlns=\"E\"><Standard>12</Standard></ExtendType>", 12, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    OdDgItemTypePropertyPtr p = read(std::string("<ECProperty propertyName=\"u\" typeName=\"double\">"
                                                 "<ECCustomAttributes>") +
                                     c.attributes + "</ECCustomAttributes></ECProperty>");
    // Makes sure the XML gave the expected kind, so a failure further down is one of the image.
    ASSERT_EQ(p->getUnits().getUnitsType(), c.kind);
    // Read into a property that had custom units of its own.
    OdDgItemTypePropertyPtr back = read("<ECProperty propertyName=\"t\" typeName=\"double\"><ECCustomAttributes>"
                                        "<UnitSpecification><UnitName>inch</UnitName></UnitSpecification>"
                                        "</ECCustomAttributes></ECProperty>");
    // The target starts with the custom unit inch. Even an image without units, as in the first
    // row, has to clear that kind and its name.
    readImage(*back, imageOf(*p));
    EXPECT_EQ(back->getUnits().getUnitsType(), c.kind);
    EXPECT_EQ(narrow(back->getUnits().getUnitsName()), c.name);
    // The fragments are compared too, so the kind must also lead the writer to the same text on
    // both sides.
    EXPECT_EQ(write(*back), write(*p));
  }
}
