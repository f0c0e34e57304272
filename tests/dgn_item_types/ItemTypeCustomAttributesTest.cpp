// The custom-attribute fragments of item types and their properties: how
// each reads its values and defaults, and what it writes back.
#include <gtest/gtest.h>

#include <functional>

#include "ecschemas/DgECSchemaXmlReader.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
#include "ItemTypeXmlFixtures.h"

using namespace OdDgItemTypeXml;
using namespace itemTypeTests;

namespace
{
// The single fragment a writer appended to a fresh ECCustomAttributes list.
OdDgProcessedXmlItemList written(const std::function<void(OdDgProcessedXmlItemList&)>& write)
{
  // The list starts empty, so its size after the call is what the writer appended, and one call
  // must append exactly one fragment.
  OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
  write(attributes);
  EXPECT_EQ(attributes.size(), 1u);
  // EXPECT_EQ does not end the function, so a writer that appended nothing still gets here; at(0)
  // is reached only when there is an item. The fragment goes back without its wrapper, so
  // printed() shows its element alone.
  return attributes.size() ? attributes.at(0).childList() : OdDgProcessedXmlItemList();
}
} // namespace

TEST(ItemTypeCustomAttributes, CategoryReadsItsDefaultsAndFlagWords)
{
  // The default priority 100000 stands only for an absent Priority; a text that is no number, such
  // as abc, reads as 0. An absent Expand is true, but a present one is true only for the word
  // "true" in any case, so "1" gives false.
  struct Case
  {
    const char* xml;
    OdInt32 priority;
    bool expand;
  } cases[] = {
    {"<Category xmlns=\"E.01.03\"><Priority>abc</Priority></Category>", 0, true},
    {"<Category xmlns=\"E.01.03\"/>", 100000, true},
    {"<Category xmlns=\"E.01.03\"><Priority>-7</Priority><Expand>TRUE</Expand></Category>", -7, true},
    {"<Category xmlns=\"E.01.03\"><Expand>1</Expand></Category>", 100000, false},
    {"<Category xmlns=\"E.01.03\"><Expand>False</Expand></Category>", 100000, false},
    {"<Category xmlns=\"E.01.03\"><Expand>tRuE</Expand></Category>", 100000, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.xml);
    CategoryAttribute record;
    readFragment(parsed(c.xml), record);
    EXPECT_EQ(record.namespaceText, OdString(L"E.01.03"));
    EXPECT_EQ(record.priority, c.priority);
    EXPECT_EQ(record.expand, c.expand);
  }
}

TEST(ItemTypeCustomAttributes, CategoryWritesTheOwnersName)
{
  // The fields are namespace, name, display label, priority and expand. The name "old" is there to
  // be seen replaced.
  CategoryAttribute record{L"EditorCustomAttributes.01.03", L"old", L"Label", 12, false};
  const OdDgProcessedXmlItemList e =
    written([&](OdDgProcessedXmlItemList& a) { writeFragment(a, record, L"Lib:Type"); });
  // The Name comes from the third argument, not from the record, so a fragment taken from another
  // item type is written with its new owner's name.
  EXPECT_EQ(printed(e), "<Category xmlns=\"EditorCustomAttributes.01.03\"><Name>Lib:Type</Name>"
                        "<DisplayLabel>Label</DisplayLabel><Priority>12</Priority><Expand>False</Expand>"
                        "</Category>");
  // Expand has to be written even when false: the reader takes an absent one as true, and the flag
  // would flip on the way back.
  CategoryAttribute back;
  readFragment(e, back);
  EXPECT_EQ(back.name, OdString(L"Lib:Type"));
  EXPECT_EQ(back.displayLabel, record.displayLabel);
  EXPECT_EQ(back.priority, 12);
  EXPECT_FALSE(back.expand);
}

TEST(ItemTypeCustomAttributes, StandardValuesEntriesComeFromTheOuterValueMapOnly)
{
  // The outer ValueMap is the container and each ValueMap inside it is one entry. The second entry
  // has no Value and reads as 0.
  StandardValuesAttribute nested;
  readFragment(parsed("<StandardValues xmlns=\"E.01.03\"><MustBeFromList>True</MustBeFromList><ValueMap>"
                      "<ValueMap><DisplayString>One</DisplayString><Value>1</Value></ValueMap>"
                      "<ValueMap><DisplayString>Two</DisplayString></ValueMap></ValueMap></StandardValues>"),
               nested);
  EXPECT_TRUE(nested.mustBeFromList);
  ASSERT_EQ(nested.entries.size(), 2u);
  EXPECT_EQ(nested.entries[0].displayString, OdString(L"One"));
  EXPECT_EQ(nested.entries[0].value, 1);
  EXPECT_EQ(nested.entries[1].displayString, OdString(L"Two"));
  EXPECT_EQ(nested.entries[1].value, 0);

  // The same two elements directly below StandardValues stand in no ValueMap, so they make no
  // entry.
  StandardValuesAttribute flat;
  readFragment(parsed("<StandardValues xmlns=\"E.01.03\"><DisplayString>One</DisplayString><Value>1</Value>"
                      "</StandardValues>"),
               flat);
  EXPECT_TRUE(flat.entries.empty());
  EXPECT_FALSE(flat.mustBeFromList);

  // A list that is not binding writes no MustBeFromList and reads back so.
  nested.mustBeFromList = false;
  const OdDgProcessedXmlItemList e = written([&](OdDgProcessedXmlItemList& a) { writeFragment(a, nested); });
  // Leaving the element out loses nothing, because the reader takes an absent MustBeFromList as
  // false.
  EXPECT_EQ(printed(e).find("MustBeFromList"), std::string::npos);
  StandardValuesAttribute back;
  readFragment(e, back);
  EXPECT_FALSE(back.mustBeFromList);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].displayString, OdString(L"Two"));

  StandardValuesAttribute empty;
  empty.namespaceText = L"E.01.03";
  // With no entries the outer ValueMap is still written, as an empty element.
  const OdDgProcessedXmlItemList none = written([&](OdDgProcessedXmlItemList& a) { writeFragment(a, empty); });
  EXPECT_EQ(printed(none), "<StandardValues xmlns=\"E.01.03\"><ValueMap/></StandardValues>");
}

TEST(ItemTypeCustomAttributes, FragmentsWithDefaultNamespacesAndTexts)
{
  // An element without xmlns takes the namespace of its kind: kStandardNamespace here,
  // kDgnNamespace for the tag definition below. All three absent monikers get the same literal
  // text.
  CustomImageAttribute image;
  readFragment(parsed("<CustomImageSpecification/>"), image);
  EXPECT_EQ(image.namespaceText, OdString(kStandardNamespace));
  const OdString moniker(L"ECLiteralImage://CircumventImageLookupBySpecifyingNonExistentImageName");
  EXPECT_EQ(image.monikerDefault, moniker);
  EXPECT_EQ(image.monikerExpanded, moniker);
  EXPECT_EQ(image.monikerCollapsed, moniker);
  // The string is built from a range of wide characters, each cut to a char, which is right for
  // this plain ASCII moniker.
  const std::string out = printed(written([&](OdDgProcessedXmlItemList& a) { writeFragment(a, image); }));
  EXPECT_NE(out.find("<Moniker_Collapsed>" + std::string(moniker.c_str(), moniker.c_str() + moniker.getLength())),
            std::string::npos);

  UpgradedTagDefAttribute tagDef;
  readFragment(parsed("<UpgradedTagDefAttributes><ID>42</ID></UpgradedTagDefAttributes>"), tagDef);
  EXPECT_EQ(tagDef.namespaceText, OdString(kDgnNamespace));
  EXPECT_EQ(tagDef.id, 42);

  // Each flag has its own default: only ShowEmpty is given and turns false, the two absent ones
  // stay true.
  ArrayBehaviorAttribute array;
  readFragment(parsed("<ArrayBehaviorAttributes xmlns=\"E\"><ShowEmpty>False</ShowEmpty>"
                      "</ArrayBehaviorAttributes>"),
               array);
  EXPECT_TRUE(array.oneElementAsArray);
  EXPECT_FALSE(array.showEmpty);
  EXPECT_TRUE(array.supportsAddAndRemove);

  // Hidden is given in lower case and accepted; hideInstances is true though the fragment does not
  // mention it.
  DisplayOptionsAttribute display;
  readFragment(parsed("<DisplayOptions xmlns=\"E\"><Hidden>true</Hidden></DisplayOptions>"), display);
  EXPECT_TRUE(display.hidden);
  EXPECT_TRUE(display.hideInstances);
}

TEST(ItemTypeCustomAttributes, ReferencePropertiesKeepTheirNamesInOrder)
{
  // The caller passes the name of the list element, since one record type serves both the class
  // and the property references. Only the string children count, so "other" is skipped, and b, a,
  // c stay in file order, unsorted.
  ReferencePropertiesAttribute record;
  readFragment(parsed("<ClassReferenceProperties xmlns=\"S.01.13\"><PropertiesThatReferenceAClass>"
                      "<string>b</string><string>a</string><other>x</other><string>c</string>"
                      "</PropertiesThatReferenceAClass></ClassReferenceProperties>"),
               record, L"PropertiesThatReferenceAClass");
  ASSERT_EQ(record.names.size(), 3u);
  EXPECT_EQ(record.names[0], OdString(L"b"));
  EXPECT_EQ(record.names[1], OdString(L"a"));
  EXPECT_EQ(record.names[2], OdString(L"c"));
  record.names.clear();
  // The same record goes out under the other pair of element names. The namespace it was read with
  // is kept, and the list element is written even when it holds no names.
  const OdDgProcessedXmlItemList empty = written([&](OdDgProcessedXmlItemList& a) {
    writeFragment(a, record, L"PropertyReferenceProperties", L"PropertiesThatReferenceAProperty");
  });
  EXPECT_EQ(printed(empty), "<PropertyReferenceProperties xmlns=\"S.01.13\"><PropertiesThatReferenceAProperty/>"
                            "</PropertyReferenceProperties>");
}

TEST(ItemTypeCustomAttributes, ComponentIdsPackThePropertyAboveTheItemType)
{
  // 1048576 is 2 to the 20th: the low 20 bits hold the item type's id and the 12 bits above them
  // the property's. Property 3 of item type 5 gives 3145733.
  EXPECT_EQ(componentPropertyId(3, 5), 3u * 1048576u + 5u);
  EXPECT_EQ(componentPropertyEntryId(componentPropertyId(3, 5)), 3u);
  // The corpus's first Title Block property and its ninth.
  EXPECT_EQ(componentPropertyEntryId(1048577), 1u);
  // 1048577 + 8 * 1048576 is 9437185, which is 9 * 1048576 + 1: property 9 of item type 1.
  EXPECT_EQ(componentPropertyEntryId(1048577 + 8 * 1048576), 9u);
  // With all 32 bits set the upper 12 give 4095. The shift must be done unsigned, as a signed one
  // would spread the sign and give -1.
  EXPECT_EQ(componentPropertyEntryId(-1), 4095u);
}

TEST(ItemTypeCustomAttributes, UnitsKindsAndStandards)
{
  // Kind 1 is written by its unit name, the others by a Standard number. Kind 2 depends on the
  // point flag: 8 in MemberExtendedType without it, 7 in ExtendType with it. Kinds 3, 4 and 5
  // become 9, 10 and 11.
  struct Case
  {
    OdInt32 kind;
    bool point;
    const char* xml;
  } cases[] = {
    {0, false, ""},
    {1, false, "<UnitSpecification xmlns=\"Unit_Attributes.01.00\"><UnitName>METRE</UnitName></UnitSpecification>"},
    {2, false, "<MemberExtendedType xmlns=\"EditorCustomAttributes.01.03\"><Standard>8</Standard></MemberExtendedType>"},
    {2, true, "<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>7</Standard></ExtendType>"},
    {3, false, "<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>9</Standard></ExtendType>"},
    {4, true, "<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>10</Standard></ExtendType>"},
    {5, false, "<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>11</Standard></ExtendType>"},
    {12, false, "<ExtendType xmlns=\"EditorCustomAttributes.01.03\"><Standard>8</Standard></ExtendType>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"A");
    // The last two arguments are empty, and the fragments then carry the default namespaces seen
    // in the table.
    writeUnits(attributes, c.kind, L"METRE", c.point, OdString(), OdString());
    const std::string out = printed(attributes);
    EXPECT_EQ(out, c.kind == 0 ? std::string("<A/>") : "<A>" + std::string(c.xml) + "</A>");
  }
  // Both 7 and 8 lead back to kind 2. Standard 12 reads as kind 12, but that kind is written as 8
  // above, so it comes back as 2 after a round trip.
  const OdInt32 standards[] = {0, 7, 8, 9, 10, 11, 12};
  const OdInt32 kinds[] = {0, 2, 2, 3, 4, 5, 12};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(unitsKindFromStandard(standards[i]), kinds[i]) << standards[i];
}

TEST(ItemTypeCustomAttributes, MarkersKeepOnlyTheirNamespace)
{
  // A marker says all it has to say by being there, so its child x is ignored. Unlike the
  // fragments above, one without xmlns gets no default namespace.
  EXPECT_EQ(readMarker(parsed("<AlwaysExpand xmlns=\"E.01.03\"><x>1</x></AlwaysExpand>")), OdString(L"E.01.03"));
  EXPECT_TRUE(readMarker(parsed("<Localizable/>")).isEmpty());
  OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"A");
  writeMarker(attributes, L"ItemIdentifiesHost", L"D.01.00");
  EXPECT_EQ(printed(attributes), "<A><ItemIdentifiesHost xmlns=\"D.01.00\"/></A>");
}

TEST(ItemTypeCustomAttributes, SchemaReferencesReadTheirVersionDefault)
{
  // An absent version reads as 01.00. A space in the name or prefix becomes __x0020__.
  struct Case
  {
    const char* xml;
    const wchar_t* name;
    const wchar_t* version;
    const wchar_t* prefix;
  } cases[] = {
    {"<ECSchemaReference name=\"EditorCustomAttributes\" version=\"01.03\" prefix=\"beca\"/>",
     L"EditorCustomAttributes", L"01.03", L"beca"},
    {"<ECSchemaReference name=\"Units Schema\" prefix=\"u s\"/>", L"Units__x0020__Schema", L"01.00",
     L"u__x0020__s"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.xml);
    const OdDgECSchemaReference r = readECSchemaReference(parsed(c.xml));
    EXPECT_EQ(r.getSchemaName(), OdString(c.name));
    EXPECT_EQ(r.getVersion(), OdString(c.version));
    EXPECT_EQ(r.getPrefix(), OdString(c.prefix));
    // The name and prefix in r are already encoded, so writing and reading them once more must not
    // change them again.
    OdDgProcessedXmlItemList schema = OdDgProcessedXmlItemList::constructNamed(L"ECSchema");
    writeECSchemaReference(schema, r);
    ASSERT_EQ(schema.size(), 1u);
    EXPECT_EQ(readECSchemaReference(schema.at(0).childList()), r);
  }
  OdDgProcessedXmlItemList schema = OdDgProcessedXmlItemList::constructNamed(L"ECSchema");
  writeECSchemaReference(schema, OdDgECSchemaReference(L"A", L"01.02", L"a"));
  EXPECT_EQ(printed(schema), "<ECSchema><ECSchemaReference name=\"A\" version=\"01.02\" prefix=\"a\"/></ECSchema>");
}
