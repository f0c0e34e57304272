// Element templates: items and values, their colour blobs and binary-XML
// tree, the two X-attributes a template is kept in, the tree of templates
// and the table, by hand-made templates and over the drawings' templates.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "database/DgHostAppServices.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "levels/DgTemplateItems.h"
#include "extensions/DgXAttributesBinXml.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLinkSetElement.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgBinXMLVariantAccess A;
typedef OdDgBECXMLVariant V;

// Runs the call and turns a thrown OdError into its code, with eOk for a call that returns. An
// exception of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// The temporary OdAnsiString lives to the end of the full expression, so the std::string has
// copied the characters before their buffer goes.
std::string text(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// Path names are given from the outermost inwards: {"A", "B"} is the path A/B. The value list may
// be empty, which everyKindOfItem uses to fill an item step by step.
OdDgTemplateItem item(std::initializer_list<const char*> path, std::initializer_list<OdDgTemplateValue> values)
{
  OdDgTemplateItem i;
  for (const char* name : path)
    i.addPathName(OdString(name));
  for (const OdDgTemplateValue& v : values)
    i.addValue(v);
  return i;
}

// Type and payload are two separate settings, here and in the builders below. The type decides
// what a value is written as, so setting a payload without it would not be enough.
OdDgTemplateValue boolValue(OdUInt8 b)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kBoolean);
  v.setBoolValue(b);
  return v;
}
OdDgTemplateValue byteValue(OdUInt8 b)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kByte);
  v.setByteValue(b);
  return v;
}
OdDgTemplateValue shortValue(OdUInt16 s)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kShort);
  v.setShortValue(s);
  return v;
}
OdDgTemplateValue doubleValue(double d)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kDouble);
  v.setDoubleValue(d);
  return v;
}
OdDgTemplateValue pointValue(double x, double y, double z)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kPoint);
  v.setPointValue(OdGePoint3d(x, y, z));
  return v;
}
OdDgTemplateValue stringValue(const char* s)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kString);
  v.setStringValue(OdString(s));
  return v;
}
OdDgTemplateValue colorValue(const OdDgTemplateColor& c)
{
  OdDgTemplateValue v;
  v.setType(OdDgTemplateValue::kColor);
  v.setColorValue(c);
  return v;
}
// Sets just the parts that the given kind carries; kinds 0 and 1 have none. A part set beyond
// these would be lost in the blob, and the comparison after a reload would fail.
OdDgTemplateColor colorOfKind(OdUInt32 kind)
{
  OdDgTemplateColor c;
  c.setKind(kind);
  if (kind == 2)
    c.setColorIndex(42);
  if (kind == 3)
  {
    // The reader drops the stored index of an RGB colour and answers 0, so 0 is the one index that
    // compares equal after a reload.
    c.setColorIndex(0);
    c.setRgb(0x123456);
  }
  if (kind == 4)
  {
    c.setColorIndex(9);
    c.setRgb(0xA0B0C0);
    c.setBookValue1(0x01020304);
    c.setBookValue2(0xFFFFFFF0u);
    c.setBookName(OdString("Pantone 123"));
    c.setExtraBytes({7, 8, 9});
  }
  return c;
}

// Every value type and every colour kind, in items of two, three and four
// names.
std::vector<OdDgTemplateItem> everyKindOfItem()
{
  // The eight paths all differ, because the reader merges items of equal path and the count after
  // a reload would shrink. The order matters as well: tests expect the colours last and take the
  // second item as the first one left after a removal.
  std::vector<OdDgTemplateItem> items;
  items.push_back(item({"General", "Visible"}, {boolValue(1)}));
  items.push_back(item({"General", "Weight"}, {byteValue(200)}));
  // 0xFFFE has its top bit set. The file holds it as the signed short -2, so a mistake in going
  // between signed and unsigned would show.
  items.push_back(item({"General", "Style"}, {shortValue(0xFFFE)}));
  items.push_back(item({"General", "Pattern", "Scale"}, {doubleValue(2.5), doubleValue(-0.125)}));
  items.push_back(item({"Text", "Placement", "Origin", "Offset"}, {pointValue(1, -2, 3.5)}));
  items.push_back(item({"Text", "Font"}, {stringValue("Arial")}));
  items.push_back(item({"General", "Unset"}, {OdDgTemplateValue()}));
  // Values are added in the order of their kinds, so the value at position 3 is the colour of kind
  // 3. The reload test looks them up that way.
  OdDgTemplateItem colours = item({"General", "Colour", "Choices"}, {});
  for (OdUInt32 kind = 0; kind <= 4; ++kind)
    colours.addValue(colorValue(colorOfKind(kind)));
  items.push_back(colours);
  return items;
}

// Copies the items out one by one. getItem throws on a group, so a group may be passed only when
// its item count is 0 and the loop does not run.
std::vector<OdDgTemplateItem> itemsOf(const OdDgElementTemplate& t)
{
  std::vector<OdDgTemplateItem> out;
  for (OdUInt32 i = 0; i < t.getItemCount(); ++i)
    out.push_back(t.getItem(i));
  return out;
}

// A template that reads the X-attributes of `from`, as a loaded copy would.
OdDgElementTemplatePtr readBack(const OdDgElement& from)
{
  // Nothing but the X-attribute bytes is handed over, so whatever the new template answers must
  // have been decoded from them. Changes still held in memory by the source are missing unless
  // prepareForSave ran on it first.
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  t->setXAttributeSet(from.xAttributeSet());
  return t;
}

// Items written into the items X-attribute of a fresh template.
OdDgElementTemplatePtr carrying(const OdDgBinXMLNode& root, const char* name = "Ustn_ElementParams")
{
  OdDgBinXMLXAttributePtr x = OdDgBinXMLXAttribute::cast(OdDgBinXMLXAttribute::desc()->create().get());
  x->setName(OdString(name));
  x->setRootNode(root);
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  // A new template is a group and would refuse the item calls that callers make on the result.
  t->setGroup(false);
  const std::vector<OdUInt8>& data = x->getData();
  t->addXAttribute(OdDgElementTemplate::kItemsHandlerId, 1, OdDgByteArray(data.begin(), data.end()));
  return t;
}

OdDgBinXMLValue named(const char* name, const V& v)
{
  return OdDgBinXMLValue(OdString(name), v);
}

// Variants hold shorts as signed numbers while template values answer them unsigned; for the small
// numbers used with this helper both agree.
V shortVariant(OdInt16 s)
{
  V v;
  A::setShort(v, s);
  return v;
}

// Joins the names with slashes, so a path of A and B gives "A/B" and an empty path gives an empty
// string.
std::string pathOf(const OdDgTemplateItem& i)
{
  std::string s;
  for (OdUInt32 k = 0; k < i.getPathCount(); ++k)
    s += (k ? "/" : "") + text(i.getPathName(k));
  return s;
}

// The tree as text: nodes with their children in brackets, values by name.
std::string shape(const OdDgBinXMLItemPtr& item)
{
  // Works recursively, depth first. A node A holding the values X and Y gives "A[X Y]", a value
  // gives its bare name, and a node without a name starts with its bracket. The values' contents
  // are left out, so two trees of equal shape may still differ in them.
  std::string s = text(item->getName());
  if (item->isNode())
  {
    const OdDgBinXMLNode& n = static_cast<const OdDgBinXMLNode&>(*item);
    s += "[";
    for (OdUInt32 i = 0; i < n.getChildCount(); ++i)
      s += (i ? " " : "") + shape(n.getChild(i));
    s += "]";
  }
  return s;
}

class ElementTemplate : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  // Writes the fixture's current database, so a test that wants to save another one has to assign
  // it to db first. The process id in the path keeps parallel runs apart. The file is deleted
  // before the caller opens any element, so the returned database has to work without it.
  OdDgDatabasePtr saveAndRead(const char* tag)
  {
    const std::string path = "/tmp/vt_dgn_templates_" + std::string(tag) + "_" + std::to_string(getpid()) + ".dgn";
    db->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    return back;
  }
  // Builds a template and files it under the parent, or in the table when there is none. Number 0
  // asks for the next free number, while another number is kept. Name, group flag and number are
  // set before filing, because filing is where the number is given out. A parent has to be a
  // group.
  OdDgElementTemplatePtr filed(const char* name, bool group, OdDgElementTemplate* parent = nullptr,
                               OdUInt32 number = 0)
  {
    OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
    t->setName(OdString(name));
    t->setGroup(group);
    t->setNumber(number);
    if (parent)
      parent->addChild(t.get());
    else
      EXPECT_TRUE(db->getElementTemplateTable(kDgOpenForWrite)->add(t.get()));
    return t;
  }
  // The order of these members counts: the module must be up before the services are created, and
  // it must outlive the services and the database.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace

TEST_F(ElementTemplate, ANewTemplateIsAnEmptyUnnamedGroup)
{
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  EXPECT_EQ(t->getElementType(), 66);
  EXPECT_EQ(t->getSignature(), 0x583B);
  EXPECT_TRUE(t->isGroup());
  EXPECT_EQ(t->getName(), OdString());
  EXPECT_EQ(t->getNumber(), 0u);
  EXPECT_EQ(t->getParentHandle(), 0u);
  EXPECT_EQ(t->getItemCount(), 0u);
  EXPECT_FALSE(t->hasXAttribute(OdDgElementTemplate::kHeaderHandlerId));
  // A group holds no items; the template is unchanged.
  const OdDgTemplateItem one = item({"A", "B"}, {byteValue(1)});
  // The group check comes before the index check: getItem(0) on this empty group reports the wrong
  // object type, and the same call reports an invalid index once the template is no group.
  EXPECT_EQ(codeOf([&] { t->addItem(one); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { t->getItem(0); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { t->setItem(0, one); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { t->removeItem(0); }), eWrongObjectType);
  t->setGroup(false);
  EXPECT_EQ(codeOf([&] { t->getItem(0); }), eInvalidIndex);
  t->addItem(one);
  // With one item held, index 1 is the first one out of range. Setting there does not append, and
  // both refused calls leave the count at 1.
  EXPECT_EQ(codeOf([&] { t->setItem(1, one); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { t->removeItem(1); }), eInvalidIndex);
  EXPECT_EQ(t->getItemCount(), 1u);
  // A template that is no group gives a null iterator rather than an empty one, so callers must
  // test for null before asking whether it is done.
  EXPECT_TRUE(t->createChildIterator().isNull());
  // Read without a header X-attribute: still a group without a name.
  OdDgElementTemplatePtr bare = readBack(*OdDgElementTemplate::createObject());
  EXPECT_TRUE(bare->isGroup());
  EXPECT_EQ(bare->getName(), OdString());
}

TEST_F(ElementTemplate, WritesNeedATemplateOpenForWrite)
{
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  t->setGroup(false);
  // Comes after setGroup(false), since that call is itself a write and would be refused from here
  // on.
  t->setOpenMode(kDgForRead);
  const std::vector<std::function<void()>> writes = {
      [&] { t->setName(OdString("x")); },  [&] { t->setNumber(3); },
      [&] { t->setParentHandle(5); },      [&] { t->setGroup(true); },
      [&] { t->addItem(item({"A", "B"}, {byteValue(1)})); }};
  for (std::size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ(codeOf(writes[i]), eNotOpenForWrite) << i;
  // Still the state from before the refused calls: setGroup(true) and setName("x") left no trace.
  EXPECT_FALSE(t->isGroup());
  EXPECT_EQ(t->getName(), OdString());
}

TEST_F(ElementTemplate, ItemCopiesShareTheirListsUntilOneChanges)
{
  OdDgTemplateItem a = item({"A", "B"}, {byteValue(1)});
  OdDgTemplateItem b = a;
  EXPECT_TRUE(a.sharesListsWith(b));
  // The first change gives b lists of its own. From here b holds the values 1 and 2 under Z/B
  // while a keeps the single value 1 under A/B.
  b.addValue(byteValue(2));
  b.setPathName(0, OdString("Z"));
  EXPECT_FALSE(a.sharesListsWith(b));
  EXPECT_EQ(a.getValueCount(), 1u);
  EXPECT_EQ(pathOf(a), "A/B");
  EXPECT_EQ(pathOf(b), "Z/B");
  // Out of range: empty answers, nothing changed.
  EXPECT_EQ(a.getPathName(2), OdString());
  // Type 0 is the value without a type, the same as a default-constructed one.
  EXPECT_EQ(a.getValue(5).getType(), 0u);
  a.setPathName(7, OdString("no"));
  a.removePathName(7);
  a.setValue(3, byteValue(9));
  a.removeValue(3);
  EXPECT_EQ(pathOf(a), "A/B");
  EXPECT_EQ(a.getValueCount(), 1u);
  // Removing at position 0 moves the rest forward: Z/B becomes B, and of the values 1 and 2 the 2
  // is now first.
  b.removePathName(0);
  b.removeValue(0);
  EXPECT_EQ(pathOf(b), "B");
  EXPECT_EQ(b.getValue(0).getByteValue(), 2);
  // A template hands out copies that share with what it holds.
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  t->setGroup(false);
  t->addItem(a);
  OdDgTemplateItem got = t->getItem(0);
  EXPECT_TRUE(got.sharesListsWith(t->getItem(0)));
  // Changing a fetched item does not reach the template, which still holds one value. To change
  // the template, the item has to be put back with setItem.
  got.addValue(byteValue(3));
  EXPECT_EQ(t->getItem(0).getValueCount(), 1u);
}

TEST_F(ElementTemplate, EveryValueKindSurvivesASaveAndReload)
{
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  t->setName(OdString("Walls"));
  t->setGroup(false);
  const std::vector<OdDgTemplateItem> items = everyKindOfItem();
  for (const OdDgTemplateItem& i : items)
    t->addItem(i);
  ASSERT_TRUE(db->getElementTemplateTable(kDgOpenForWrite)->add(t.get()));
  EXPECT_EQ(t->getNumber(), 1u);                         // the first at top level

  OdDgDatabasePtr back = saveAndRead("values");
  const OdDgElementId id = back->getElementTemplateTable()->getAt(OdString("Walls"));
  ASSERT_FALSE(id.isNull());
  OdDgElementTemplatePtr read = OdDgElementTemplate::cast(id.openObject().get());
  ASSERT_FALSE(read.isNull());
  // A failed read does not throw here; it leaves the template without items. The status is what
  // tells damaged items from a template that has none.
  EXPECT_EQ(read->itemsReadStatus(), eOk);
  EXPECT_FALSE(read->isGroup());
  EXPECT_EQ(read->getNumber(), 1u);
  EXPECT_EQ(read->getParentHandle(), 0u);
  // The two X-attributes the template is kept in.
  EXPECT_EQ(read->getXAttributes(OdDgElementTemplate::kHeaderHandlerId).size(), 1u);
  const std::vector<OdSmartPtr<OdDgXAttribute>> xs = read->getXAttributeObjects(OdDgElementTemplate::kItemsHandlerId);
  ASSERT_EQ(xs.size(), 1u);
  OdDgBinXMLXAttributePtr x = OdDgBinXMLXAttribute::cast(xs[0].get());
  ASSERT_FALSE(x.isNull());
  EXPECT_EQ(x->getName(), OdString("Ustn_ElementParams"));

  const std::vector<OdDgTemplateItem> got = itemsOf(*read);
  ASSERT_EQ(got.size(), items.size());
  // Equality is checked item by item and in order, so the order of the items has to survive the
  // file too.
  for (std::size_t i = 0; i < items.size(); ++i)
    EXPECT_TRUE(got[i] == items[i]) << pathOf(items[i]);
  // The colours one by one: the parts each kind carries.
  const OdDgTemplateItem& colours = got.back();
  ASSERT_EQ(colours.getValueCount(), 5u);
  for (OdUInt32 kind = 0; kind <= 4; ++kind)
  {
    SCOPED_TRACE(kind);
    const OdDgTemplateColor c = colours.getValue(kind).getColorValue();
    EXPECT_EQ(c.getKind(), kind);
    // Indexed by kind. Each richer form keeps the bits of the one before: 0x01 for kind 2, one
    // more bit for kind 3, and three more for kind 4.
    const OdUInt16 flags[] = {0, 0, 0x01, 0x03, 0x1F};
    EXPECT_EQ(c.getPresenceFlags(), flags[kind]);
  }
  const OdDgTemplateColor book = colours.getValue(4).getColorValue();
  EXPECT_EQ(book.getColorIndex(), 9u);
  EXPECT_EQ(book.getRgb(), 0xA0B0C0u);
  EXPECT_EQ(book.getBookValue2(), 0xFFFFFFF0u);
  EXPECT_EQ(book.getBookName(), OdString("Pantone 123"));
  EXPECT_EQ(book.getExtraBytes(), (Bytes{7, 8, 9}));
  // Read and unchanged: a save leaves the X-attributes byte for byte.
  const OdDgByteArray before = read->xAttributeSet();
  read->prepareForSave();
  EXPECT_EQ(read->xAttributeSet(), before);

  // Changed after reading: the next save writes the items anew.
  read->removeItem(0);
  read->setName(OdString("Doors"));
  // The changed template lives in the reloaded database. Without this assignment saveAndRead would
  // write the first database again, which still has the template as Walls with all its items.
  db = back;
  OdDgDatabasePtr again = saveAndRead("values2");
  OdDgElementTemplatePtr second =
      OdDgElementTemplate::cast(again->getElementTemplateTable()->getAt(OdString("Doors")).openObject().get());
  ASSERT_FALSE(second.isNull());
  const std::vector<OdDgTemplateItem> left = itemsOf(*second);
  ASSERT_EQ(left.size(), items.size() - 1);
  EXPECT_TRUE(left.front() == items[1]);
}

TEST_F(ElementTemplate, ColourBlobsHaveTheirFixedLayout)
{
  struct Case
  {
    OdUInt32 kind;
    Bytes blob;
  };
  // Each blob starts with 14 fixed bytes: a lead byte, a form byte, the index, three RGB bytes and
  // two 32-bit values, numbers with their low byte first. RGB 0x123456 is thus stored as 0x56,
  // 0x34, 0x12. Kinds 0 and 1 are told by the lead bytes 1 and 2, kinds 2 to 4 by lead 0 and the
  // forms 1 to 3. A book colour goes on with its name in two-byte units, a zero unit and the extra
  // bytes: 14 + 24 + 3 = 41 for "Pantone 123".
  const Case cases[] = {
      {0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {2, {0, 1, 42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, {0, 2, 0, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0}},
      {4, {0, 3, 9, 0xC0, 0xB0, 0xA0, 4, 3, 2, 1, 0xF0, 0xFF, 0xFF, 0xFF, 'P', 0, 'a', 0, 'n', 0, 't', 0, 'o', 0,
           'n', 0, 'e', 0, ' ', 0, '1', 0, '2', 0, '3', 0, 0, 0, 7, 8, 9}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(odDgWriteTemplateColorBlob(colorOfKind(c.kind)), c.blob);
  }
  // A book colour without a name still ends its name.
  OdDgTemplateColor plain;
  plain.setKind(4);
  // 14 fixed bytes and the two-byte zero that ends the empty name.
  EXPECT_EQ(odDgWriteTemplateColorBlob(plain).size(), 16u);
  OdDgTemplateColor odd;
  odd.setKind(5);
  // Kind 5 has no blob form, so the writer throws instead of storing something that would read
  // back as another kind.
  EXPECT_EQ(codeOf([&] { odDgWriteTemplateColorBlob(odd); }), eInvalidInput);
}

TEST_F(ElementTemplate, ColourBlobsOfEveryShapeReadSafely)
{
  struct Case
  {
    const char* what;
    Bytes blob;
    OdUInt32 type;     // of the value read
    OdUInt32 kind;
    OdUInt32 index, rgb, book1, book2;
    const char* name;
    Bytes extra;
    OdResult error;
  };
  // A lead byte other than 0 settles the kind without a form: 1 gives kind 0, and 7 gives kind 1.
  // With lead 0 the form decides, and forms 0 and 9 give a value without a type. A part cut short
  // reads as 0 while the parts before it stay: the book colour with one byte of its second value
  // left keeps 0x030201 and 4. After an odd byte count a stray 'B' is dropped, but a stray zero is
  // an error.
  const Case cases[] = {
      {"empty", {}, 0, 0, 0, 0, 0, 0, "", {}, eOk},
      {"lead only", {1}, 6, 0, 0, 0, 0, 0, "", {}, eOk},
      {"another lead byte", {7, 1}, 6, 1, 0, 0, 0, 0, "", {}, eOk},
      {"form without index", {0, 1}, 6, 2, 0, 0, 0, 0, "", {}, eOk},
      {"index form", {0, 1, 5}, 6, 2, 5, 0, 0, 0, "", {}, eOk},
      {"unknown form", {0, 9, 5}, 0, 0, 0, 0, 0, 0, "", {}, eOk},
      {"no form", {0, 0, 5}, 0, 0, 0, 0, 0, 0, "", {}, eOk},
      {"rgb cut short", {0, 2, 5, 1, 2}, 6, 3, 0, 0, 0, 0, "", {}, eOk},
      {"rgb drops its index", {0, 2, 5, 1, 2, 3}, 6, 3, 0, 0x030201, 0, 0, "", {}, eOk},
      {"book cut in its values", {0, 3, 1, 1, 2, 3, 4, 0, 0, 0, 9}, 6, 4, 1, 0x030201, 4, 0, "", {}, eOk},
      {"book without a name area", {0, 3, 1, 1, 2, 3, 4, 0, 0, 0, 9, 0, 0, 0}, 6, 4, 1, 0x030201, 4, 9, "", {}, eOk},
      {"name without its end", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 'B', 0}, 6, 4, 0, 0, 0, 0, "AB", {},
       eOk},
      {"name and a stray byte", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 'B'}, 6, 4, 0, 0, 0, 0, "A", {},
       eOk},
      {"name ending in a lone zero", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 0}, 0, 0, 0, 0, 0, 0, "", {},
       eInvalidIndex},
      {"extra bytes", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}, 6, 4, 0, 0, 0, 0, "", {1, 2, 3},
       eOk},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    V v;
    OdBinaryData data;
    for (OdUInt8 b : c.blob)
      data.append(b);
    A::setBinary(v, data);
    OdDgTemplateValue value;
    const OdResult error = codeOf([&] { value.setFromVariant(v); });
    // A refused blob ends the case here, because the tables say nothing about the value that a
    // throwing call leaves behind.
    EXPECT_EQ(error, c.error);
    if (error != eOk)
      continue;
    EXPECT_EQ(value.getType(), c.type);
    // The colour columns have a meaning for type 6 alone; the other rows hold zeros there that are
    // not compared.
    if (c.type != OdDgTemplateValue::kColor)
      continue;
    const OdDgTemplateColor col = value.getColorValue();
    EXPECT_EQ(col.getKind(), c.kind);
    EXPECT_EQ(col.getColorIndex(), c.index);
    EXPECT_EQ(col.getRgb(), c.rgb);
    EXPECT_EQ(col.getBookValue1(), c.book1);
    EXPECT_EQ(col.getBookValue2(), c.book2);
    EXPECT_EQ(text(col.getBookName()), c.name);
    EXPECT_EQ(col.getExtraBytes(), c.extra);
  }
}

TEST_F(ElementTemplate, VariantsOfEveryKindBecomeValuesAndBack)
{
  struct Case
  {
    const char* what;
    std::function<void(V&)> make;
    OdUInt32 type;
    OdUInt32 writtenFlags;
  };
  // Not every kind returns as it came. A stored boolean becomes a byte value and is written as a
  // byte, while the small value is the one read as a boolean. The 32-bit, 64-bit and date variants
  // have no template type, so they turn into type 0 and are written as empty variants with no
  // flags.
  const Case cases[] = {
      {"small value", [](V& v) { A::setSmall(v, 1); }, 1, V::kBool},
      {"byte", [](V& v) { A::setByte(v, 250); }, 2, V::kByte},
      {"stored boolean", [](V& v) { A::setBoolean(v, true); }, 2, V::kByte},
      {"short", [](V& v) { A::setShort(v, -2); }, 3, V::kShort},
      {"double", [](V& v) { A::setDouble(v, 0.5); }, 4, V::kDouble},
      {"point", [](V& v) { A::setPoint(v, OdGePoint3d(1, 2, 3)); }, 5, V::kPoint},
      {"string", [](V& v) { A::setString(v, OdString("s")); }, 7, V::kString},
      {"32-bit", [](V& v) { A::setInt32(v, 7); }, 0, 0},
      {"64-bit", [](V& v) { A::setInt64(v, 7); }, 0, 0},
      {"date", [](V& v) { A::setDateTime(v, 7); }, 0, 0},
      {"empty", [](V&) {}, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    V v;
    c.make(v);
    OdDgTemplateValue value;
    value.setFromVariant(v);
    EXPECT_EQ(value.getType(), c.type);
    EXPECT_EQ(value.toVariant().flags(), c.writtenFlags);
  }
  V b;
  A::setBoolean(b, true);
  OdDgTemplateValue fromBoolean;
  fromBoolean.setFromVariant(b);
  EXPECT_EQ(fromBoolean.getByteValue(), 1);
  V s;
  A::setShort(s, -2);
  OdDgTemplateValue fromShort;
  fromShort.setFromVariant(s);
  // The same 16 bits read without a sign: 65536 - 2 = 65534, which is 0xFFFE.
  EXPECT_EQ(fromShort.getShortValue(), 0xFFFE);
  // Payload getters answer what is stored whatever the type says.
  OdDgTemplateValue mixed = doubleValue(4.0);
  mixed.setStringValue(OdString("kept"));
  EXPECT_EQ(mixed.getStringValue(), OdString("kept"));
  // The type is still double, so the string is kept in memory but plays no part in what is
  // written.
  EXPECT_EQ(mixed.toVariant().flags(), OdUInt32(V::kDouble));
}

TEST_F(ElementTemplate, ValuesOfOnePathCollectInOneItem)
{
  // root{ A{ X=1 } B{ X=2 } A{ X=3 } Y=4 A{ C{ X=5 } } }
  OdDgBinXMLNode root(OdString("Root"));
  OdDgBinXMLNode a1(OdString("A")), b(OdString("B")), a2(OdString("A")), a3(OdString("A")), c(OdString("C"));
  // Every node gets its own children before it is put under a parent, so the tree is complete
  // whether a parent copies the node or refers to it.
  a1.addChildCloneWithArg(named("X", shortVariant(1)));
  b.addChildCloneWithArg(named("X", shortVariant(2)));
  a2.addChildCloneWithArg(named("X", shortVariant(3)));
  c.addChildCloneWithArg(named("X", shortVariant(5)));
  a3.addChildClone(c);
  V i32;
  A::setInt32(i32, 9);
  a3.addChildCloneWithArg(named("Wide", i32));
  root.addChildClone(a1);
  root.addChildClone(b);
  root.addChildClone(a2);
  root.addChildCloneWithArg(named("Y", shortVariant(4)));
  root.addChildClone(a3);

  std::vector<OdDgTemplateItem> items;
  // Items are found by their full path and stay in the order in which each path is first met. The
  // third child of the root, again A, adds its 3 to the item A/X made by the first, giving {1, 3}.
  // The last A holds other paths, C/X and Wide, and so makes two new items.
  odDgParseTemplateItems(root, items);
  ASSERT_EQ(items.size(), 5u);
  const char* paths[] = {"A/X", "B/X", "Y", "A/C/X", "A/Wide"};
  // The 0 in the last row is the short payload of a value that was given no type.
  const std::vector<std::vector<OdUInt16>> values = {{1, 3}, {2}, {4}, {5}, {0}};
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(pathOf(items[i]), paths[i]);
    ASSERT_EQ(items[i].getValueCount(), values[i].size());
    for (OdUInt32 k = 0; k < values[i].size(); ++k)
      EXPECT_EQ(items[i].getValue(k).getShortValue(), values[i][k]);
  }
  EXPECT_EQ(items[4].getValue(0).getType(), 0u);          // a 32-bit integer is no template value
  // A value straight under the root has a path of one name: not writable.
  EXPECT_EQ(codeOf([&] { odDgBuildTemplateItemsNode(items); }), eInvalidIndex);
  // Drops Y, the one path with a single name. The writer needs a parent name for the node around a
  // value, and one such item makes it refuse the whole list.
  items.erase(items.begin() + 2);
  const OdDgBinXMLNode written = odDgBuildTemplateItemsNode(items);
  // Two names: a node of the parent name per value.
  EXPECT_EQ(shape(std::make_shared<OdDgBinXMLNode>(written)), "[A[X] A[X] B[X] A[C[X]] A[Wide]]");
  // The 32-bit value goes back as an empty variant.
  const OdDgBinXMLNode& wide = static_cast<const OdDgBinXMLNode&>(*written.getChild(4));
  EXPECT_EQ(static_cast<const OdDgBinXMLValue&>(*wide.getChild(0)).value().flags(), 0u);
}

TEST_F(ElementTemplate, LongPathsWriteAChainAndANodePerValue)
{
  const std::vector<OdDgTemplateItem> items = {
      item({"A", "B", "C"}, {shortValue(1), shortValue(2)}),
      item({"P", "Q", "R", "S", "T"}, {shortValue(3)}),
      item({"A", "B", "C"}, {shortValue(4)}),
  };
  // Names before the last two form one chain for each item, and the second-last name is repeated
  // for each value. A/B/C with 1 and 2 gives one A with two B nodes. The third item has the same
  // path but gets an A of its own, because the writer does not merge items.
  const OdDgBinXMLNode root = odDgBuildTemplateItemsNode(items);
  EXPECT_EQ(root.getName(), OdString());
  EXPECT_EQ(shape(std::make_shared<OdDgBinXMLNode>(root)), "[A[B[C] B[C]] P[Q[R[S[T]]]] A[B[C]]]");
  std::vector<OdDgTemplateItem> back;
  odDgParseTemplateItems(root, back);
  // Reading merges what writing kept apart: both A branches have the path A/B/C, so their values
  // 1, 2 and 4 end up in one item, with the 4 at position 2.
  ASSERT_EQ(back.size(), 2u);                             // one path, one item
  EXPECT_EQ(pathOf(back[0]), "A/B/C");
  EXPECT_EQ(back[0].getValueCount(), 3u);
  EXPECT_EQ(back[0].getValue(2).getShortValue(), 4);
  EXPECT_TRUE(back[1] == items[1]);
}

TEST_F(ElementTemplate, TheItemsXAttributeIsFoundByNameInAnyCase)
{
  OdDgBinXMLNode root;
  OdDgBinXMLNode n(OdString("General"));
  n.addChildCloneWithArg(named("Weight", shortVariant(3)));
  root.addChildClone(n);
  // An X-attribute of another name is passed over, not treated as damage: the count is 0 and the
  // status stays eOk.
  const struct
  {
    const char* name;
    OdUInt32 items;
  } cases[] = {{"Ustn_ElementParams", 1}, {"USTN_ELEMENTPARAMS", 1}, {"ustn_elementparams", 1}, {"Other", 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementTemplatePtr t = carrying(root, c.name);
    EXPECT_EQ(t->getItemCount(), c.items);
    EXPECT_EQ(t->itemsReadStatus(), eOk);
  }
  // An unchanged template keeps the stored X-attribute as it is; a change
  // writes it under the proper name.
  OdDgElementTemplatePtr t = carrying(root, "USTN_ELEMENTPARAMS");
  const OdDgByteArray before = t->xAttributeSet();
  t->prepareForSave();
  EXPECT_EQ(t->xAttributeSet(), before);
  // The new item joins the stored one instead of replacing it, so the rewritten X-attribute holds
  // two items.
  t->addItem(item({"General", "Style"}, {shortValue(4)}));
  t->prepareForSave();
  OdDgElementTemplatePtr back = readBack(*t);
  EXPECT_EQ(back->getItemCount(), 2u);
  OdDgBinXMLXAttributePtr x =
      OdDgBinXMLXAttribute::cast(back->getXAttributeObjects(OdDgElementTemplate::kItemsHandlerId)[0].get());
  EXPECT_EQ(x->getName(), OdString("Ustn_ElementParams"));
  // A group writes no items.
  OdDgElementTemplatePtr g = carrying(root);
  // Has to come before setGroup(true), since a group refuses items. The template then has an
  // unsaved item while it is a group.
  g->addItem(item({"X", "Y"}, {shortValue(1)}));
  g->setGroup(true);
  // Taken after both changes, so the comparison shows what prepareForSave does by itself: the
  // unsaved item is left out and the stored bytes stay.
  const OdDgByteArray groupBefore = g->xAttributeSet();
  g->prepareForSave();
  EXPECT_EQ(g->xAttributeSet(), groupBefore);
}

TEST_F(ElementTemplate, DamagedItemsLoadAsAnErrorWithoutItems)
{
  OdDgElementTemplatePtr good = OdDgElementTemplate::createObject();
  good->setGroup(false);
  for (const OdDgTemplateItem& i : everyKindOfItem())
    good->addItem(i);
  good->prepareForSave();
  // Items added in memory reach the X-attributes through prepareForSave, so the bytes can be taken
  // only after that call.
  const Bytes whole = good->getXAttributes(OdDgElementTemplate::kItemsHandlerId).at(0).data;
  const std::size_t full = everyKindOfItem().size();

  // Stores the given bytes as the items X-attribute and reads them with a second template, giving
  // the status and the item count. The two arguments of make_pair may be evaluated in either
  // order, so neither call may count on the other having loaded the items.
  auto load = [&](const Bytes& data) {
    OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
    t->setGroup(false);
    t->addXAttribute(OdDgElementTemplate::kItemsHandlerId, 1, OdDgByteArray(data.begin(), data.end()));
    OdDgElementTemplatePtr read = readBack(*t);
    return std::make_pair(read->itemsReadStatus(), read->getItemCount());
  };
  EXPECT_EQ(load(whole), std::make_pair(eOk, OdUInt32(full)));
  // Cut anywhere: an error or fewer items, never a crash.
  for (std::size_t n = 0; n < whole.size(); ++n)
  {
    SCOPED_TRACE(n);
    const auto r = load(Bytes(whole.begin(), whole.begin() + n));
    // A cut may leave a shorter document that is still readable, so eOk is accepted as long as
    // items are missing. With an error the count has to be 0; items read before the damage must
    // not be kept.
    EXPECT_TRUE(r.first != eOk || r.second < full);
    if (r.first != eOk)
      EXPECT_EQ(r.second, 0u);
  }
  struct Case
  {
    const char* what;
    std::function<void(Bytes&)> damage;
    OdResult error;
  };
  const Case cases[] = {
      {"name without its end", [](Bytes& b) { b.resize(20); }, eInvalidInput},
      {"a string count past the end", [&](Bytes& b) {
         // The first stored string of the document: its count grows past
         // every byte there is.
         for (std::size_t i = 0; i + 1 < b.size(); ++i)
           if (b[i] == 0xFA || b[i] == 0xFB)
           {
             // The count becomes 127, and the cut leaves 38 bytes after it, so the string cannot
             // fit in what remains.
             b[i + 1] = 0x7F;
             b.resize(i + 40);
             return;
           }
         ADD_FAILURE() << "no stored string";
       },
       eInvalidInput},
      {"a lone zero ending a colour name", [&](Bytes& b) {
         // The book colour's name, cut by one byte: its blob keeps its
         // stored size, so the name area now ends in half a unit.
         const Bytes name = {'P', 0, 'a', 0, 'n', 0, 't', 0, 'o', 0, 'n', 0, 'e', 0, ' ', 0, '1', 0, '2', 0, '3', 0, 0, 0};
         // The name is searched in its stored form with its end mark, 24 bytes, because its offset
         // depends on everything written before it.
         auto at = std::search(b.begin(), b.end(), name.begin(), name.end());
         // A failed assertion leaves the lambda alone. The unchanged bytes would then load well
         // and fail the checks in the loop below too.
         ASSERT_TRUE(at != b.end());
         // Blob size: it precedes the blob's 14 fixed bytes.
         const std::size_t blobStart = static_cast<std::size_t>(at - b.begin()) - 14;
         // 41 is the length of the whole blob, 14 + 24 + 3, and fits in one byte. Checking it
         // first makes sure that the next line changes a size and not some other byte.
         ASSERT_EQ(b[blobStart - 1], 41);
         b[blobStart - 1] = 17;                        // 14 fixed, 'P', 0 and a zero byte
         // Offset 14 holds 'P' and 15 its zero high byte; 16 held the 'a' and is now the last byte
         // of the shortened blob. The name area reads 'P', 0, 0, the same pattern that the colour
         // blob test expects to fail.
         b[blobStart + 16] = 0;
       },
       eInvalidIndex},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, so one case does not build on the damage of another.
    Bytes bad = whole;
    c.damage(bad);
    const auto r = load(bad);
    EXPECT_EQ(r.first, c.error);
    EXPECT_EQ(r.second, 0u);
  }
}

TEST_F(ElementTemplate, GroupsNumberTheirChildrenAndKeepThemAfterAReload)
{
  // Numbering goes on from the numbers in use and does not fill gaps. One gets 1, Five brings its
  // own 5, and Six gets 6 rather than 2. Each parent counts for itself: Deep is number 1 inside
  // Five, and Later is number 2 at the top after Group.
  OdDgElementTemplatePtr g = filed("Group", true);
  OdDgElementTemplatePtr c1 = filed("One", false, g.get());
  OdDgElementTemplatePtr c2 = filed("Five", true, g.get(), 5);
  OdDgElementTemplatePtr c3 = filed("Six", false, g.get());
  OdDgElementTemplatePtr grand = filed("Deep", false, c2.get());
  OdDgElementTemplatePtr later = filed("Later", false);
  EXPECT_EQ(g->getNumber(), 1u);
  EXPECT_EQ(later->getNumber(), 2u);
  const OdUInt32 numbers[] = {1, 5, 6};
  const OdDgElementTemplatePtr children[] = {c1, c2, c3};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(children[i]->getNumber(), numbers[i]);
    EXPECT_EQ(children[i]->getParentHandle(), g->elementId().getHandle());
  }
  EXPECT_EQ(grand->getNumber(), 1u);
  EXPECT_EQ(grand->getParentHandle(), c2->elementId().getHandle());
  // "Deep" is found inside "Five" before "Six", the later sibling.
  grand->setName(OdString("Six"));
  // The search goes through a child's descendants before its next sibling: One, Five, Deep, Six.
  // With two templates of the name, the one inside Five is met first.
  EXPECT_EQ(g->findByName(OdString("Six")), grand->elementId());
  EXPECT_EQ(db->getElementTemplateTable()->getAt(OdString("Six")), grand->elementId());
  // The old name is put back because the search after the reload looks for Deep.
  grand->setName(OdString("Deep"));
  EXPECT_TRUE(g->findByName(OdString("six")).isNull());   // exact case
  EXPECT_TRUE(g->findByName(OdString("Group")).isNull());  // descendants only

  // Children, then the parent.
  std::vector<OdDgElementId> refs;
  c2->collectReferences([&](const OdDgElementId& id) { refs.push_back(id); });
  // The parent is reported as well as the children, so code that follows these references can come
  // back to a template it has already seen.
  EXPECT_EQ(refs, (std::vector<OdDgElementId>{grand->elementId(), g->elementId()}));

  OdDgDatabasePtr back = saveAndRead("tree");
  OdDgElementTemplateTablePtr table = back->getElementTemplateTable();
  std::vector<std::string> top;
  // The iterator gives the templates at the top level; those inside Group are reached through its
  // child iterator.
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    top.push_back(text(OdDgElementTemplate::cast(it->item().openObject().get())->getName()));
  EXPECT_EQ(top, (std::vector<std::string>{"Group", "Later"}));
  OdDgElementTemplatePtr group = OdDgElementTemplate::cast(table->getAt(OdString("Group")).openObject().get());
  ASSERT_FALSE(group.isNull());
  std::vector<std::string> names;
  std::vector<OdUInt32> nums;
  for (OdDgElementIteratorPtr it = group->createChildIterator(); !it->done(); it->step())
  {
    OdDgElementTemplatePtr c = OdDgElementTemplate::cast(it->item().openObject().get());
    names.push_back(text(c->getName()));
    nums.push_back(c->getNumber());
    // Compared with the handle of the group as loaded, so the link between parent and child has to
    // hold within the new database.
    EXPECT_EQ(c->getParentHandle(), group->elementId().getHandle());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"One", "Five", "Six"}));
  EXPECT_EQ(nums, (std::vector<OdUInt32>{1, 5, 6}));
  // Deep lies two levels down, so finding it shows that Five kept its child as well.
  EXPECT_FALSE(group->findByName(OdString("Deep")).isNull());
}

TEST_F(ElementTemplate, FilingAndAddingChildrenRefuseWhatDoesNotFit)
{
  OdDgElementTemplateTablePtr table = db->getElementTemplateTable(kDgOpenForWrite);
  OdDgElementTemplatePtr g = filed("G", true);
  OdDgElementTemplatePtr leaf = filed("Leaf", false);
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  // No group, no template, another database, another owner.
  EXPECT_EQ(codeOf([&] { leaf->addChild(t.get()); }), eWrongObjectType);
  OdDgElementPtr other = OdDgElement::cast(OdDgLinkSet::desc()->create().get());
  EXPECT_EQ(codeOf([&] { g->addChild(other.get()); }), eWrongObjectType);
  // The table answers false for an element of another class and for null, where addChild throws.
  // Callers of the table have to look at the result.
  EXPECT_FALSE(table->add(other.get()));
  EXPECT_FALSE(table->add(nullptr));
  OdDgDatabasePtr foreign = services->createDatabase();
  foreign->initialize();
  OdDgElementTemplatePtr stranger = OdDgElementTemplate::createObject();
  foreign->addElement(stranger.get(), 0);
  EXPECT_EQ(codeOf([&] { g->addChild(stranger.get()); }), eWrongDatabase);
  OdDgElementTemplatePtr owned = OdDgElementTemplate::createObject();
  // Puts the template into the right database but under the leaf, so that its existing owner is
  // the reason for the refusal.
  db->addElement(owned.get(), 0, leaf->elementId());
  EXPECT_EQ(codeOf([&] { g->addChild(owned.get()); }), eInvalidOwnerObject);
  // The refusal comes before anything is changed: the template does not name the group as its
  // parent.
  EXPECT_EQ(owned->getParentHandle(), 0u);
  // A parent handle that names no template, or a template that is no
  // group: filed at top level as it is, unnumbered.
  for (OdUInt64 parent : {OdUInt64(0xFFFFF0), leaf->elementId().getHandle()})
  {
    OdDgElementTemplatePtr orphan = OdDgElementTemplate::createObject();
    orphan->setParentHandle(parent);
    // A parent that cannot be used is not a failure for the table: it files the template and
    // answers true. Number 0 shows that no number was given out.
    EXPECT_TRUE(table->add(orphan.get()));
    EXPECT_EQ(orphan->getNumber(), 0u);
    EXPECT_TRUE(table->has(orphan->elementId()));
  }
  // A parent handle naming a group: filed as its child.
  OdDgElementTemplatePtr child = OdDgElementTemplate::createObject();
  child->setParentHandle(g->elementId().getHandle());
  EXPECT_TRUE(table->add(child.get()));
  EXPECT_EQ(child->getNumber(), 1u);
  // The handle alone was set by the caller; that the iterator finds the child shows that filing
  // also entered it in the group.
  OdDgElementIteratorPtr it = g->createChildIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(it->item(), child->elementId());
  // The file keeps 32 bits of the parent handle: a larger one is refused.
  EXPECT_EQ(codeOf([&] { child->setParentHandle(0x100000000ull); }), eInvalidInput);
  EXPECT_EQ(child->getParentHandle(), g->elementId().getHandle());
  // Top-level numbering counts the top level only: G 1, Leaf 2.
  OdDgElementTemplatePtr third = filed("Third", false);
  // The two unnumbered templates are at the top level as well but do not count. The next number is
  // one past the highest in use, 2 + 1; counting entries would give 5.
  EXPECT_EQ(third->getNumber(), 3u);
}

// The templates of the sample drawings load as their class, their items
// read, and written anew they give X-attributes that decode to the same
// items.
TEST(ElementTemplateFiles, StoredTemplatesReadAndWriteBackTheSameItems)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int templates = 0, items = 0;
  // An assertion that fails inside this callback returns from the callback, not from the test, so
  // it ends the work on one drawing.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDgElementTemplateTablePtr table = db->getElementTemplateTable();
    for (const OdDgElementId& id : table->members())
    {
      // The member list can still hold ids of erased elements, and these are skipped before they
      // are opened.
      if (id.isErased())
        continue;
      OdDgElementTemplatePtr t = OdDgElementTemplate::cast(id.openObject().get());
      ASSERT_FALSE(t.isNull());
      ++templates;
      EXPECT_EQ(t->itemsReadStatus(), eOk);
      const std::vector<OdDgTemplateItem> read = itemsOf(*t);
      items += static_cast<int>(read.size());
      if (t->isGroup())
        EXPECT_TRUE(read.empty());
      // Unchanged, a save keeps the X-attributes as they are.
      const OdDgByteArray before = t->xAttributeSet();
      t->prepareForSave();
      EXPECT_EQ(t->xAttributeSet(), before);
      if (read.empty())
        continue;
      // A new template has no stored items to fall back on, so its X-attribute has to be encoded
      // from the items added here. Items that were read have distinct paths already, so the second
      // reading merges none and the counts can be compared.
      OdDgElementTemplatePtr copy = OdDgElementTemplate::createObject();
      copy->setGroup(false);
      for (const OdDgTemplateItem& i : read)
        copy->addItem(i);
      copy->prepareForSave();
      const std::vector<OdDgTemplateItem> again = itemsOf(*readBack(*copy));
      ASSERT_EQ(again.size(), read.size());
      for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(again[i] == read[i]) << pathOf(read[i]);
    }
    // Every top-level template is a member, and each child's parent a group.
    for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
      EXPECT_TRUE(table->has(it->item()));
  });
  // The test also passes when the drawings hold no templates, so the totals show how much was
  // covered.
  std::printf("element templates %d holding %d items\n", templates, items);
}

TEST_F(ElementTemplate, MappingXAttributeReferencesTakesTheItemsAnew)
{
  OdDgElementTemplatePtr t = OdDgElementTemplate::createObject();
  t->setGroup(false);
  t->addItem(item({"A", "B"}, {shortValue(1)}));
  // Puts A/B into the stored X-attribute. Without this call there would be nothing stored to
  // return to after the mapping.
  t->prepareForSave();
  // Changed in memory only, then mapped: the stored items come back.
  t->addItem(item({"A", "C"}, {shortValue(2)}));
  t->setItem(0, item({"Z", "Z"}, {}));
  ASSERT_EQ(t->getItemCount(), 2u);
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject();
  // The mapping is empty, so no reference changes. The call still drops the items in memory and
  // reads them again from the X-attributes, so unsaved item changes have to be written before it.
  t->translateXAttributeReferences(*mapping);
  ASSERT_EQ(t->getItemCount(), 1u);
  EXPECT_TRUE(t->getItem(0) == item({"A", "B"}, {shortValue(1)}));
  // Nothing left to write.
  const OdDgByteArray before = t->xAttributeSet();
  // The items are as stored again and the template no longer counts as changed, so the save leaves
  // the bytes alone.
  t->prepareForSave();
  EXPECT_EQ(t->xAttributeSet(), before);
}

TEST_F(ElementTemplate, TheRecordKeepsItsSubtypeThroughSaveAndCloneWhileTheClassAnswersMinus17)
{
  OdDgElementTemplatePtr t = filed("Kept", false);
  EXPECT_EQ(t->getElementType(), 66);
  EXPECT_EQ(t->getElementSubType(), -17);
  // The same eight bits seen in two ways: as an unsigned byte 239, as a signed one 239 - 256 =
  // -17. Code that compares subtypes has to know which of the two calls it uses.
  EXPECT_EQ(t->recordSubType(), 239u);
  OdDgDatabasePtr back = saveAndRead("subtype");
  const OdDgElementId id = back->getElementTemplateTable()->getAt(OdString("Kept"));
  ASSERT_FALSE(id.isNull());
  OdDgElementPtr read = id.openObject();
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->isA(), OdDgElementTemplate::desc());
  EXPECT_EQ(read->recordSubType(), 239u);
  EXPECT_EQ(read->getElementSubType(), -17);
  ASSERT_GE(read->recordBytes().size(), 20u);
  // The subtype sits in byte 16 of the record; the length is asserted first because reading past a
  // shorter record would be undefined.
  EXPECT_EQ(read->recordBytes()[16], 239);

  // A clone into another database is a template with the same record.
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // Clones the one template out of the reloaded database, with the target's non-model collection
  // as its new owner. The mapping is filled on the way and is how the test finds the clone.
  target->wblockCloneObjects(back.get(), std::vector<OdDgElementId>(1, id),
                             target->getNonModelElementCollection().get(), mapping.get());
  // The pair is made with the source id as its key, and a successful lookup fills in the id of the
  // clone.
  OdDgIdPair pair(id);
  ASSERT_TRUE(mapping->lookup(pair));
  OdDgElementPtr clone = pair.value.openObject();
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(clone->isA(), OdDgElementTemplate::desc());
  EXPECT_EQ(clone->recordSubType(), 239u);
  EXPECT_EQ(clone->getElementSubType(), -17);
  ASSERT_GE(clone->recordBytes().size(), 20u);
  EXPECT_EQ(clone->recordBytes()[16], 239);
  EXPECT_EQ(OdDgElementTemplate::cast(clone.get())->getName(), OdString("Kept"));
}
