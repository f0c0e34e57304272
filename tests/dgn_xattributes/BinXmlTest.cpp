// Binary XML documents: the tree, the byte form and the X-attributes that
// keep them, by hand-made documents and over the drawings' item types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "xml/DgBinXml.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"
#include "extensions/DgXAttributesBinXml.h"
#include "elements/DgRecordOnlyElements.h"
#include "extensions/DgItemTypeBinXmlCodec.h"

namespace
{
// These short names carry the tests below. A is the class whose static functions set a variant's
// value and kind, and V is the variant itself, which answers with flags() and typed getters.
typedef std::vector<OdUInt8> Bytes;
typedef OdDgBinXMLVariantAccess A;
typedef OdDgBECXMLVariant V;

// The 18 bytes that stand before a document's own data. Offsets and sizes below count on this
// length: an empty document is 18 + 5 = 23 bytes, and an X-attribute's document header spans bytes
// 14 to 32.
const Bytes kHeader = {0x01, 'B', 'E', 'C', 'X', 'M', 'L', 0x00, 0xFF, 0x0A, 0x0D, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x30};

// Lets a test spell out just the part after the header, so that it can feed the reader streams the
// writer would not produce.
Bytes withHeader(const Bytes& body)
{
  Bytes out = kHeader;
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes bytesOf(const OdDgBinXMLData& d)
{
  Bytes out;
  d.writeToBytes(out, {});
  return out;
}

// An OdError from the reader passes through to the caller, so this suits streams expected to be
// readable. Tests of failing input call readFromBytes themselves.
OdDgBinXMLData readBack(const Bytes& bytes)
{
  OdDgBinXMLData d;
  d.readFromBytes(bytes, {});
  return d;
}

// A document named A whose root holds one value B.
OdDgBinXMLData oneValue(const V& v)
{
  // The name A goes into the string table first and B second, so they have the indices 0 and 1.
  // itemBytes looks for B by that index, and a string value would follow as index 2.
  OdDgBinXMLData d;
  OdDgBinXMLNode root(OdString("A"));
  root.addChildCloneWithArg(OdDgBinXMLValue(OdString("B"), v));
  d.setRootNode(root);
  return d;
}

// The bytes of the one item of a oneValue document, between 06 and the
// closing 04.
Bytes itemBytes(const V& v)
{
  const Bytes all = bytesOf(oneValue(v));
  // The item opens 02 01 (B is the second string) right after 03 00 06.
  const Bytes mark = {0x03, 0x00, 0x06, 0x02, 0x01};
  // The search takes the last match, and the slice starts three bytes in, at the 02 that opens the
  // item. The last byte is left out because it is the 04 that closes the root, so the item's own
  // closing 04 stays. For the int32 5 this yields 02 01 10 F3 05 00 00 00 04. If nothing matches,
  // the test fails and the empty result keeps the iterators from running past the end.
  const auto at = std::find_end(all.begin(), all.end(), mark.begin(), mark.end());
  EXPECT_NE(at, all.end());
  return at == all.end() ? Bytes() : Bytes(at + 3, all.end() - 1);
}

V valueOf(const OdDgBinXMLData& d)
{
  // A node has no value to cast to, so the kind is checked before the static_cast. In the failing
  // case a default variant with flags 0 comes back, and the caller's own expectations still run.
  const OdDgBinXMLItemPtr item = d.getRootNode()->getChild(0);
  EXPECT_TRUE(item && !item->isNode());
  return item && !item->isNode() ? static_cast<const OdDgBinXMLValue&>(*item).value() : V();
}

// The module scope lives as long as one test, because gtest builds a new fixture for each. Tests
// that create X-attribute objects use it; the tree and byte-form tests work on plain values and do
// without.
class DgBinXml : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

class DgBinXmlFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Drawings may be absent on a machine, which is no failure of the code. Skipping in SetUp also
    // keeps the test body from running, so its minimum counts are not checked against nothing.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  void forEachXAttribute(const std::string& path,
                         const std::function<void(const OdDgElementPtr&, const OdDgXAttributeEntry&)>& visit)
  {
    // Each call reads its drawing into a new database and drops it on return, so a visitor that
    // needs an element's data afterwards must copy it.
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
        visit(e, x);
    });
  }
  // The order of these two members matters. Members are built in the order of declaration and
  // destroyed in reverse, so the module scope is there before the services are created and is
  // still there when they go.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

std::string narrow(const OdString& s)
{
  // Characters from 128 up become '?', so two different texts can give the same result. It serves
  // for comparing and showing ASCII names, not for checking wide text.
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(s.getAt(i));
    out += c < 128 ? static_cast<char>(c) : '?';
  }
  return out;
}

// A tree as one line: names, kinds and the scalar values.
std::string print(const OdDgBinXMLItemPtr& item)
{
  // A node prints as its name with the children in braces, a value as its name, its flags in
  // hexadecimal and its content. A root A with an int32 5 named C and a small 1 named B gives
  // A{C=10:5,B=4:1}.
  std::string out = narrow(item->getName());
  if (item->isNode())
  {
    const OdDgBinXMLNode& n = static_cast<const OdDgBinXMLNode&>(*item);
    out += "{";
    for (OdUInt32 i = 0; i < n.getChildCount(); ++i)
      out += (i ? "," : "") + print(n.getChild(i));
    return out + "}";
  }
  const V& v = static_cast<const OdDgBinXMLValue&>(*item).value();
  char buf[64];
  // The flags are part of the text so that two values with equal numbers but different kinds do
  // not compare equal: a small 5 prints =4:5 and an int32 5 prints =10:5. Kinds without a branch
  // below, such as arrays and points, show their flags alone.
  std::snprintf(buf, sizeof buf, "=%X:", v.flags());
  out += buf;
  if (v.flags() & V::kString)
    out += "'" + narrow(v.stringValue()) + "'";
  else if (v.flags() & (V::kBool | V::kByte))
    out += std::to_string(v.smallValue());
  else if (v.flags() & V::kInt32)
    out += std::to_string(v.int32Value());
  else if (v.flags() & V::kInt64)
    out += std::to_string(v.int64Value());
  else if (v.flags() & V::kDouble)
    out += std::to_string(v.doubleValue());
  else if (v.flags() & kDgBinXmlBooleanKind)
    out += A::boolean(v) ? "true" : "false";
  return out;
}
} // namespace

TEST(DgBinXmlTree, NodesHoldClonesAndIgnoreIndicesPastTheEnd)
{
  V five;
  A::setInt32(five, 5);
  OdDgBinXMLValue value(OdString("v"), five);
  OdDgBinXMLNode node(OdString("n"));
  node.addChildCloneWithArg(value);
  // The node took a clone when the value was added, so renaming the source must leave the child
  // named v.
  value.setName(OdString("changed"));
  ASSERT_EQ(node.getChildCount(), 1u);
  EXPECT_EQ(node.getChild(0)->getName(), OdString("v"));
  EXPECT_FALSE(node.getChild(1));

  // The node has one child, so index 1 is the first one past the end. Removing there does nothing,
  // and neither setter appends: a caller who wants to grow the node has to use one of the add
  // methods.
  node.removeChild(1);
  node.setChildValue(1, value);
  node.setChild(1, value.clone());
  EXPECT_EQ(node.getChildCount(), 1u);
  node.setChildValue(0, value);
  EXPECT_EQ(node.getChild(0)->getName(), OdString("changed"));

  // A deep copy shares no item with its source.
  OdDgBinXMLNode inner(OdString("inner"));
  inner.addChildCloneWithArg(value);
  node.addChildClone(inner);
  const OdDgBinXMLItemPtr copy = node.clone();
  const OdDgBinXMLNode& c = static_cast<const OdDgBinXMLNode&>(*copy);
  ASSERT_EQ(c.getChildCount(), 2u);
  // These compare pointers, not contents. The check goes down to the grandchild because a copy
  // that cloned just the top level would still share the items below it, and an edit in one tree
  // would show in the other.
  EXPECT_NE(c.getChild(0), node.getChild(0));
  EXPECT_NE(c.getChild(1), node.getChild(1));
  const OdDgBinXMLNode& ci = static_cast<const OdDgBinXMLNode&>(*c.getChild(1));
  const OdDgBinXMLNode& ni = static_cast<const OdDgBinXMLNode&>(*node.getChild(1));
  ASSERT_EQ(ci.getChildCount(), 1u);
  EXPECT_NE(ci.getChild(0), ni.getChild(0));
  EXPECT_EQ(ci.getChild(0)->getName(), OdString("changed"));

  // Removing child 0 moves the later ones down, so inner answers at index 0 from here on.
  node.removeChild(0);
  EXPECT_EQ(node.getChild(0)->getName(), OdString("inner"));
}

TEST(DgBinXmlTree, DocumentsTakeTheNameOfANamedRootAndKeepAttributesByIndex)
{
  OdDgBinXMLData d;
  d.setName(OdString("Doc"));
  // A root without a name leaves the document's name alone, while a named one replaces it. The
  // X-attributes below follow the same rule when they are given a root.
  d.setRootNode(OdDgBinXMLNode());
  EXPECT_EQ(d.getName(), OdString("Doc"));
  d.setRootNode(OdDgBinXMLNode(OdString("Root")));
  EXPECT_EQ(d.getName(), OdString("Root"));

  d.addAttribute({OdString("a"), OdString("1")});
  // The pair is filled with x and y beforehand to show that reading past the end leaves the
  // caller's value untouched instead of clearing it.
  OdDgBinXMLData::Attribute out(OdString("x"), OdString("y"));
  d.getAttribute(1, out);
  EXPECT_EQ(out.first, OdString("x"));
  // With one attribute present, index 1 is past the end: setting there must not append and
  // removing there must not take the last one, so the count stays 1.
  d.setAttribute(1, {OdString("b"), OdString("2")});
  d.removeAttribute(1);
  ASSERT_EQ(d.getAttributeCount(), 1u);
  d.getAttribute(0, out);
  EXPECT_EQ(out.second, OdString("1"));

  // A copy of a document owns its own tree.
  OdDgBinXMLData copy(d);
  EXPECT_NE(copy.getRootNode(), d.getRootNode());
  EXPECT_EQ(copy.getName(), OdString("Root"));

  // A default variant holds nothing; copies of string arrays are equal.
  EXPECT_EQ(V().flags(), 0u);
  V strings;
  A::setStringArray(strings, OdArray<OdString>{OdString("p"), OdString("q")});
  const V same = strings;
  EXPECT_EQ(same.flags(), static_cast<OdUInt32>(V::kStringArray));
  EXPECT_EQ(same.stringArray(), strings.stringArray());
}

TEST(DgBinXmlForm, FixedDocumentsWriteTheirExactBytesAndReadBack)
{
  // No name, attributes or root: header, 00, 03 00, 06 04.
  const Bytes empty = bytesOf(OdDgBinXMLData());
  // The body reads as a string count of 00, the header byte 00 behind its marker 03, then 06 to
  // open the root and 04 to close it.
  EXPECT_EQ(empty, withHeader({0x00, 0x03, 0x00, 0x06, 0x04}));
  EXPECT_EQ(empty.size(), 23u);
  const OdDgBinXMLData e = readBack(empty);
  // Reading makes a root even where the written document had none, so a document read from bytes
  // can be walked without a null check while a newly made one cannot.
  ASSERT_TRUE(e.getRootNode());
  EXPECT_EQ(e.getRootNode()->getChildCount(), 0u);
  EXPECT_TRUE(e.getRootNode()->getName().isEmpty());
  EXPECT_EQ(e.getHeaderByte(), 0);

  V five;
  A::setInt32(five, 5);
  const Bytes one = bytesOf(oneValue(five));
  // The whole form on one value: 02 strings, each as FA, length and characters; 03 00 for the
  // header byte; 06 opens the root. Then 02 01 opens the item named by string 1, 10 announces a
  // value, F3 is an int32 with four bytes, low byte first, and the two 04 close the item and the
  // root.
  EXPECT_EQ(one, withHeader({0x02, 0xFA, 0x01, 'A', 0xFA, 0x01, 'B', 0x03, 0x00, 0x06, 0x02, 0x01, 0x10, 0xF3, 0x05,
                             0x00, 0x00, 0x00, 0x04, 0x04}));
  const OdDgBinXMLData back = readBack(one);
  EXPECT_EQ(back.getName(), OdString("A"));
  EXPECT_EQ(back.getRootNode()->getName(), OdString("A"));
  EXPECT_EQ(valueOf(back).flags(), static_cast<OdUInt32>(V::kInt32));
  EXPECT_EQ(valueOf(back).int32Value(), 5);
  EXPECT_EQ(bytesOf(back), one);

  V small;
  A::setSmall(small, 5);
  // A small number is its own tag: after 10 the byte 05 is the value 5. This works up to EF; the
  // bytes above serve as type tags. That is why 250, which is FA, the tag of a narrow string,
  // needs F1 in front below.
  EXPECT_EQ(itemBytes(small), Bytes({0x02, 0x01, 0x10, 0x05, 0x04}));
  // A value no tag byte can hold goes as a byte value.
  A::setSmall(small, 250);
  EXPECT_EQ(itemBytes(small), Bytes({0x02, 0x01, 0x10, 0xF1, 0xFA, 0x04}));
  EXPECT_EQ(valueOf(readBack(bytesOf(oneValue(small)))).smallValue(), 250);
  // No value at all: an empty byte array.
  EXPECT_EQ(itemBytes(V()), Bytes({0x02, 0x01, 0x10, 0xFD, 0xF1, 0x00, 0x04}));

  // An empty name with root attributes: the first stored string names it.
  OdDgBinXMLData attrs;
  attrs.addAttribute({OdString("instanceId"), OdString()});
  attrs.addAttribute({OdString("xmlns"), OdString("S.01.00")});
  EXPECT_EQ(readBack(bytesOf(attrs)).getName(), OdString("instanceId"));
}

TEST(DgBinXmlForm, NodesWithoutANameKeepTheirPlaceAndChildrenOnEveryWrite)
{
  // A node with an empty name among named ones: its name must take a table
  // slot like any other, or the read names it after whatever stands first.
  V seven;
  A::setInt32(seven, 7);
  OdDgBinXMLNode unnamed;
  unnamed.addChildCloneWithArg(OdDgBinXMLValue(OdString("inner"), seven));
  OdDgBinXMLNode named(OdString("kept"));
  named.addChildCloneWithArg(OdDgBinXMLValue(OdString("x"), seven));
  OdDgBinXMLNode root(OdString("Root"));
  root.addChildClone(unnamed);
  root.addChildClone(named);
  OdDgBinXMLData d;
  d.setRootNode(root);

  // Comparing the printed trees shows whether names or children moved. The repeated writes show
  // that reading and writing reach a fixed point at once, so a document does not change a little
  // more with each save.
  const Bytes once = bytesOf(d);
  const OdDgBinXMLData back = readBack(once);
  EXPECT_EQ(print(back.getRootNode()), print(d.getRootNode()));
  EXPECT_EQ(bytesOf(back), once);
  EXPECT_EQ(bytesOf(readBack(bytesOf(back))), once);
}

TEST(DgBinXmlForm, CompactIntegersTakeTheShortestFormTheirRangeAllows)
{
  // The lengths stand on both sides of two limits. Up to 239 the length is one plain byte; 240 is
  // F0, which would read as a tag, so it becomes F1 F0. From the two-byte form F2 the writer goes
  // to the four-byte F3 at 4096 and not at 65536. The bytes are stored low first: 4095 is 0x0FFF,
  // so FF 0F.
  struct Case
  {
    std::size_t n;
    Bytes prefix;
  } cases[] = {{239, {0xEF}}, {240, {0xF1, 0xF0}}, {4095, {0xF2, 0xFF, 0x0F}}, {4096, {0xF3, 0x00, 0x10, 0x00, 0x00}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.n);
    OdBinaryData data;
    data.resize(static_cast<OdBinaryData::size_type>(c.n), 7);
    V v;
    A::setBinary(v, data);
    const Bytes item = itemBytes(v);
    ASSERT_GT(item.size(), 4 + c.prefix.size());
    // The first four bytes are the item 02 01, the value marker 10 and the tag F6 of binary data.
    // The length starts right after them.
    EXPECT_EQ(Bytes(item.begin() + 4, item.begin() + 4 + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix);
    EXPECT_EQ(valueOf(readBack(bytesOf(oneValue(v)))).binaryValue(), data);
  }
  // F1 05 and 05 both read as 5.
  for (const Bytes& length : {Bytes{0x05}, Bytes{0xF1, 0x05}})
  {
    // Put together by hand because the writer takes the short form for 5. The reader has to accept
    // the longer spelling too, which other writers may use.
    Bytes body = {0x02, 0xFA, 0x01, 'A', 0xFA, 0x01, 'B', 0x03, 0x00, 0x06, 0x02, 0x01, 0x10, 0xF6};
    body.insert(body.end(), length.begin(), length.end());
    body.insert(body.end(), {1, 2, 3, 4, 5, 0x04, 0x04});
    EXPECT_EQ(valueOf(readBack(withHeader(body))).binaryValue().size(), 5u);
  }
}

TEST(DgBinXmlForm, StringsAndStringArraysGoThroughTheTable)
{
  V text;
  A::setString(text, OdString(L"\u00e9t\u00e9"));
  const Bytes wide = bytesOf(oneValue(text));
  // One character above ASCII turns the whole string into the wide form: FB, the count of
  // characters, then two bytes for each with the low one first. Plain ASCII goes as FA with one
  // byte per character, as the names A and B do.
  const Bytes fb = {0xFB, 0x03, 0xE9, 0x00, 't', 0x00, 0xE9, 0x00};
  EXPECT_NE(std::search(wide.begin(), wide.end(), fb.begin(), fb.end()), wide.end());
  // The marker 11 says that a table index follows in place of an inline value. A and B hold 0 and
  // 1, so the text is string 2.
  EXPECT_EQ(itemBytes(text), Bytes({0x02, 0x01, 0x11, 0x02, 0x04}));
  EXPECT_EQ(valueOf(readBack(wide)).stringValue(), OdString(L"\u00e9t\u00e9"));

  for (std::size_t n : {250u, 300u})
  {
    SCOPED_TRACE(n);
    OdArray<OdString> strings;
    for (std::size_t i = 0; i < n; ++i)
      strings.push_back(OdString(std::to_string(i).c_str()));
    V v;
    A::setStringArray(v, strings);
    const Bytes item = itemBytes(v);
    // The count of a string array is a compact integer as well. 250 is FA and needs F1; 300 is
    // 0x12C and becomes F2 2C 01. The three bytes skipped below are 02 01 10, so the compared part
    // starts at the array's tag FE.
    const Bytes count = n == 250 ? Bytes{0xFE, 0xF1, 0xFA} : Bytes{0xFE, 0xF2, 0x2C, 0x01};
    EXPECT_EQ(Bytes(item.begin() + 3, item.begin() + 3 + static_cast<std::ptrdiff_t>(count.size())), count);
    const V back = valueOf(readBack(bytesOf(oneValue(v))));
    EXPECT_EQ(back.flags(), static_cast<OdUInt32>(V::kStringArray));
    EXPECT_EQ(back.stringArray(), strings);
  }
}

TEST(DgBinXmlForm, EveryKindTravelsAndArraysKeepEmptyElements)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<const char*, V>> values;
  // Each kind is set on a new variant, so its flags name that kind alone and nothing is left over
  // from the one before.
  auto add = [&](const char* name, const std::function<void(V&)>& set) {
    V v;
    set(v);
    values.emplace_back(name, v);
  };
  add("boolean", [](V& v) { A::setBoolean(v, true); });
  add("byte", [](V& v) { A::setByte(v, 200); });
  add("short", [](V& v) { A::setShort(v, -2); });
  // Minus five thousand million lies outside the 32-bit range, so a form that kept four bytes
  // would give another number.
  add("int64", [](V& v) { A::setInt64(v, -5000000000LL); });
  add("double", [](V& v) { A::setDouble(v, 2.5); });
  add("point", [](V& v) { A::setPoint(v, OdGePoint3d(1, 2, 3)); });
  add("binaryArray", [](V& v) {
    OdBinaryData one;
    one.push_back(9);
    A::setBinaryArray(v, OdArray<OdBinaryData>{OdBinaryData(), one});
  });
  // An array without elements still has to come back as an int32 array, since its kind is stored
  // apart from the count.
  add("emptyInts", [](V& v) { A::setInt32Array(v, OdArray<OdInt32>()); });
  add("doubles", [](V& v) { A::setDoubleArray(v, OdArray<double>{1.0, -0.5}); });
  add("points", [](V& v) { A::setPointArray(v, OdArray<OdGePoint3d>{OdGePoint3d(4, 5, 6)}); });
  add("bools", [](V& v) { A::setBoolArray(v, OdArray<OdUInt8>{1, 0, 1}); });
  add("shorts", [](V& v) { A::setShortArray(v, OdArray<OdInt16>{-1, 7}); });
  add("int64s", [](V& v) { A::setInt64Array(v, OdArray<OdInt64>{1LL << 40}); });
  add("times", [](V& v) { A::setDateTimeArray(v, OdArray<OdUInt64>{123456789ULL}); });

  OdDgBinXMLData d;
  OdDgBinXMLNode root(OdString("R"));
  // The values sit one level below the root, so this also covers a node inside a node, which the
  // single-value documents do not reach.
  OdDgBinXMLNode group(OdString("G"));
  for (const auto& nv : values)
    group.addChildCloneWithArg(OdDgBinXMLValue(OdString(nv.first), nv.second));
  root.addChildClone(group);
  d.setRootNode(root);
  // The form has one byte for this number, so 0x1234 comes back as 0x34. The second write still
  // matches the first, because the lost part was never in the bytes.
  d.setHeaderByte(0x1234);
  const Bytes bytes = bytesOf(d);
  const OdDgBinXMLData back = readBack(bytes);
  EXPECT_EQ(back.getHeaderByte(), 0x34);
  ASSERT_EQ(back.getRootNode()->getChildCount(), 1u);
  const OdDgBinXMLNode& g = static_cast<const OdDgBinXMLNode&>(*back.getRootNode()->getChild(0));
  ASSERT_TRUE(g.isNode());
  ASSERT_EQ(g.getChildCount(), values.size());
  for (OdUInt32 i = 0; i < values.size(); ++i)
  {
    SCOPED_TRACE(values[i].first);
    const V& want = values[i].second;
    const OdDgBinXMLItemPtr item = g.getChild(i);
    ASSERT_FALSE(item->isNode());
    const V& got = static_cast<const OdDgBinXMLValue&>(*item).value();
    EXPECT_EQ(item->getName(), OdString(values[i].first));
    EXPECT_EQ(got.flags(), want.flags());
    // The getters are compared whatever the kind of the value. A number that landed in the wrong
    // field, or a stale value beside the right one, fails here even when the flags agree.
    EXPECT_EQ(A::boolean(got), A::boolean(want));
    EXPECT_EQ(got.smallValue(), want.smallValue());
    EXPECT_EQ(got.shortValue(), want.shortValue());
    EXPECT_EQ(got.int64Value(), want.int64Value());
    EXPECT_EQ(got.doubleValue(), want.doubleValue());
    EXPECT_TRUE(got.pointValue().isEqualTo(want.pointValue()));
    EXPECT_EQ(got.binaryArray(), want.binaryArray());
    EXPECT_EQ(got.int32Array(), want.int32Array());
    EXPECT_EQ(got.doubleArray(), want.doubleArray());
    EXPECT_EQ(got.pointArray().size(), want.pointArray().size());
    EXPECT_EQ(got.boolArray(), want.boolArray());
    EXPECT_EQ(got.shortArray(), want.shortArray());
    EXPECT_EQ(got.int64Array(), want.int64Array());
    EXPECT_EQ(got.dateTimeArray(), want.dateTimeArray());
  }
  EXPECT_EQ(bytesOf(back), bytes);

  // A binary array's empty element is the single byte 00.
  V bin;
  A::setBinaryArray(bin, OdArray<OdBinaryData>{OdBinaryData()});
  EXPECT_EQ(itemBytes(bin), Bytes({0x02, 0x01, 0x10, 0xFD, 0xF6, 0x01, 0x00, 0x04}));
  EXPECT_EQ(valueOf(readBack(bytesOf(oneValue(bin)))).flags(), static_cast<OdUInt32>(V::kBinaryArray));

  // NaN, infinity and subnormal doubles read as 0.
  for (double bad : {nan, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()})
  {
    V v;
    A::setDouble(v, bad);
    const V got = valueOf(readBack(bytesOf(oneValue(v))));
    // What is lost is the number, not its kind: the value still reads as a double.
    EXPECT_EQ(got.flags(), static_cast<OdUInt32>(V::kDouble));
    EXPECT_EQ(got.doubleValue(), 0.0);
  }
}

TEST(DgBinXmlForm, DatesTravelAsTickCountsFromTheFirstDay)
{
  const OdTimeStamp stamp(2, 3, 2001, 4, 5, 6, 789);
  const OdUInt64 ticks = odDgTimeStampToBinXmlTicks(stamp);
  // A tick is 100 ns, so a second has ten million of them and 789 ms are 7,890,000. The remainder
  // after whole seconds shows that the milliseconds were not dropped or scaled wrongly.
  EXPECT_EQ(ticks % 10000000ULL, 7890000ULL);
  const OdTimeStamp back = odDgBinXmlTicksToTimeStamp(ticks);
  short mo, d, y, h, mi, s, ms;
  back.getDate(mo, d, y);
  back.getTime(h, mi, s, ms);
  EXPECT_EQ(std::vector<short>({mo, d, y, h, mi, s, ms}), std::vector<short>({2, 3, 2001, 4, 5, 6, 789}));
  // Real 100-ns ticks from 0001-01-01 in the proleptic Gregorian calendar,
  // worked out in Python as (datetime(y, m, d, ...) - datetime(1, 1, 1)) in
  // ticks: (days * 86400 + seconds) * 10**7 + microseconds * 10.
  const struct
  {
    OdTimeStamp stamp;
    OdUInt64 ticks;
  } counts[] = {
    {OdTimeStamp(1, 1, 1), 0ULL},
    {stamp, 631167699067890000ULL},
    {OdTimeStamp(3, 1, 100), 31292352000000000ULL},
    {OdTimeStamp(2, 28, 1900), 599316192000000000ULL},
    {OdTimeStamp(1, 1, 2000), 630822816000000000ULL},
    {OdTimeStamp(2, 29, 2020), 637185312000000000ULL},
    {OdTimeStamp(2, 29, 2024, 23, 59, 59, 999), 638448479999990000ULL},
  };
  for (const auto& c : counts)
  {
    EXPECT_EQ(odDgTimeStampToBinXmlTicks(c.stamp), c.ticks) << c.ticks;
    EXPECT_EQ(odDgBinXmlTicksToTimeStamp(c.ticks), c.stamp) << c.ticks;
    V v;
    // The variant holds the tick count itself, so the byte form needs no calendar. A mismatch here
    // points to the bytes, one in the two lines above to the conversion.
    A::setDateTime(v, c.ticks);
    EXPECT_EQ(valueOf(readBack(bytesOf(oneValue(v)))).dateTimeValue(), c.ticks);
  }
  V v;
  A::setDateTime(v, ticks + 3); // sub-millisecond ticks stay as stored
  EXPECT_EQ(valueOf(readBack(bytesOf(oneValue(v)))).dateTimeValue(), ticks + 3);
}

TEST(DgBinXmlForm, DamagedStreamsFailCleanly)
{
  V five;
  A::setInt32(five, 5);
  const Bytes good = bytesOf(oneValue(five));
  // Cut anywhere inside the tree: the end-of-data error, never a crash.
  for (std::size_t n = 0; n < good.size(); ++n)
  {
    OdDgBinXMLData d;
    EXPECT_THROW(d.readFromBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), {}), OdError)
        << n;
  }
  // Counts far past the data are refused before anything is allocated.
  const Bytes huge[] = {
      withHeader({0x01, 0xFB, 0xF3, 0xFF, 0xFF, 0xFF, 0x7F}),
      withHeader({0x01, 0xFA, 0x01, 'A', 0x03, 0x00, 0x06, 0x02, 0x00, 0x10, 0xFD, 0xF9, 0xF3, 0xFF, 0xFF, 0xFF, 0xFF}),
      withHeader({0x01, 0xFA, 0x01, 'A', 0x03, 0x00, 0x06, 0x02, 0x00, 0x10, 0xFE, 0xF3, 0xFF, 0xFF, 0xFF, 0x0F}),
      withHeader({0x01, 0xFA, 0x01, 'A', 0x03, 0x00, 0x06, 0x02, 0x00, 0x10, 0xF6, 0xF3, 0xFF, 0xFF, 0xFF, 0xFF}),
  };
  // The streams claim, in order, a wide string of 0x7FFFFFFF characters, an array of 0xFFFFFFFF
  // elements, a string array of 0x0FFFFFFF and a binary of 0xFFFFFFFF bytes. Just OdError is
  // caught here, so a std::bad_alloc from reserving such a size would fail the test instead of
  // passing as an error.
  for (const Bytes& b : huge)
  {
    OdDgBinXMLData d;
    try
    {
      d.readFromBytes(b, {});
      ADD_FAILURE() << "read past the data";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
  }
  // Nesting past the bound is refused; a name index out of range adds
  // nothing and a value without a kind leaves its node empty.
  Bytes deep = {0x01, 0xFA, 0x01, 'A', 0x03, 0x00, 0x06};
  // Each 02 00 opens one more node named A inside the last and none is closed. The stream also
  // ends too early, so the code eInvalidInput below, and not eEndOfFile, shows that the depth
  // limit was met before the data ran out.
  for (int i = 0; i < 100000; ++i)
    deep.insert(deep.end(), {0x02, 0x00});
  {
    OdDgBinXMLData d;
    try
    {
      d.readFromBytes(withHeader(deep), {});
      ADD_FAILURE() << "no bound on nesting";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
  }
  const OdDgBinXMLData odd = readBack(withHeader(
      {0x01, 0xFA, 0x01, 'A', 0x03, 0x07, 0x06, 0x02, 0x09, 0x04, 0x02, 0x00, 0x10, 0xF5, 0x04, 0x02, 0x00, 0x11, 0x33,
       0x04, 0x04, 0xEE}));
  EXPECT_EQ(odd.getHeaderByte(), 7);
  // The 02 with index 9 added nothing, so its 04 closed the root: the rest
  // of the stream is not read.
  EXPECT_EQ(odd.getRootNode()->getChildCount(), 0u);
  // Two items that get no value: F5 after 10 names no kind, and 11 33 points to string 51 of a
  // table with one entry. Both names are good, so both items stay in the tree as empty nodes and
  // the reading goes on behind them.
  const OdDgBinXMLData kept = readBack(withHeader(
      {0x01, 0xFA, 0x01, 'A', 0x03, 0x00, 0x06, 0x02, 0x00, 0x10, 0xF5, 0x04, 0x02, 0x00, 0x11, 0x33, 0x04, 0x04}));
  ASSERT_EQ(kept.getRootNode()->getChildCount(), 2u);
  EXPECT_TRUE(kept.getRootNode()->getChild(0)->isNode());
  EXPECT_TRUE(kept.getRootNode()->getChild(1)->isNode());

  // Values one after the other inside one item: the last one stands, in the
  // item's place and under its name; a value after an item whose name was
  // out of range replaces no sibling.
  struct Repeat
  {
    // These bytes go between the opening 02 02 of item C and its closing 04.
    Bytes values;
    std::string tree;
  } repeats[] = {
      {{0x10, 0x07, 0x10, 0xF3, 0x05, 0x00, 0x00, 0x00}, "A{C=10:5,B=4:1}"},
      {{0x10, 0x07, 0x11, 0x00}, "A{C=80:'A',B=4:1}"},
      {{0x10, 0x07, 0x10, 0xF5}, "A{C=4:7,B=4:1}"},
      {{0x11, 0x09, 0x10, 0x08}, "A{C=4:8,B=4:1}"},
  };
  for (const Repeat& rep : repeats)
  {
    // In the first row the small 7 is replaced by the int32 5, in the second by string 0, which is
    // 'A'. In the third, F5 has no kind, so the 7 stands. In the fourth the string index 9 does
    // not exist, and the 8 after it still becomes the value.
    SCOPED_TRACE(rep.tree);
    Bytes body = {0x03, 0xFA, 0x01, 'A', 0xFA, 0x01, 'B', 0xFA, 0x01, 'C', 0x03, 0x00, 0x06, 0x02, 0x02};
    body.insert(body.end(), rep.values.begin(), rep.values.end());
    // This closes C, adds B with the small value 1, and then an item with the name index 9 that
    // carries the value 3. That item adds nothing, so its value must not fall on B, the last child
    // so far.
    body.insert(body.end(), {0x04, 0x02, 0x01, 0x10, 0x01, 0x04, 0x02, 0x09, 0x10, 0x03, 0x04, 0x04});
    EXPECT_EQ(print(readBack(withHeader(body)).getRootNode()), rep.tree);
  }
}

TEST_F(DgBinXml, ItemTypeXAttributesWriteTheirHandleFormAndSchemaNamespace)
{
  OdDgItemTypeXAttributePtr x = OdDgItemTypeXAttribute::createObject();
  x->setLibraryId(0x1234);
  x->setSchemaName(OdString("S"));
  x->setClassName(OdString("C"));
  const Bytes& data = x->getData();
  ASSERT_GE(data.size(), 9u);
  // After four leading bytes, 0x15 marks a library handle kept in four bytes, low byte first:
  // 0x1234 is 34 12 00 00. A handle that does not fit takes the mark 0x05 and eight bytes, as
  // checked further down.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 9), Bytes({0x00, 0x00, 0x01, 0x01, 0x15, 0x34, 0x12, 0x00, 0x00}));

  // The first handle needs more than 32 bits. The other two fit but have the top bit set, so
  // extending them as signed numbers would turn 0x80000000 into 0xFFFFFFFF80000000.
  for (OdUInt64 handle : {OdUInt64(0x100000000ULL), OdUInt64(0x80000000ULL), OdUInt64(0xFFFFFFFFULL)})
  {
    SCOPED_TRACE(handle);
    x->setLibraryId(handle);
    OdDgXAttributePtr back = odDgCreateXAttribute(OdDgItemTypeXAttribute::kHandlerId, 1, x->getData().data(),
                                                  x->getData().size());
    OdDgItemTypeXAttributePtr it = OdDgItemTypeXAttribute::cast(back.get());
    ASSERT_FALSE(it.isNull());
    EXPECT_TRUE(it->isReadable());
    EXPECT_EQ(it->getLibraryId(), handle);
    EXPECT_EQ(it->getSchemaName(), OdString("S"));
    // No version was set, so this is the default the object wrote. It comes back out of the
    // namespace S.01.00, which therefore must not be divided at its last dot: that would give the
    // schema S.01 and the version 00.
    EXPECT_EQ(it->getSchemaVersion(), OdString("01.00"));
    EXPECT_EQ(it->getClassName(), OdString("C"));
    ASSERT_EQ(it->document().getAttributeCount(), 2u);
    OdDgBinXMLData::Attribute a;
    it->document().getAttribute(1, a);
    EXPECT_EQ(a, OdDgBinXMLData::Attribute(OdString("xmlns"), OdString("S.01.00")));
  }
  x->setLibraryId(0x100000000ULL);
  EXPECT_EQ(Bytes(x->getData().begin() + 4, x->getData().begin() + 13),
            Bytes({0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));

  // A schema set after the first write still reaches the namespace.
  x->setSchemaName(OdString("T"));
  x->setSchemaVersion(OdString("02.01"));
  OdDgItemTypeXAttributeFields f;
  ASSERT_TRUE(odDgReadItemTypeXAttribute(x->getData(), f));
  EXPECT_EQ(f.schema, OdString("T"));
  EXPECT_EQ(f.version, OdString("02.01"));

  // A namespace without a dot is the schema name; the version stays.
  OdDgItemTypeXAttributeFields plain;
  plain.document.addAttribute({OdString("instanceId"), OdString()});
  plain.document.addAttribute({OdString("xmlns"), OdString("Bare")});
  OdDgItemTypeXAttributeFields read;
  // The version is filled in before the read to tell apart a reader that leaves it alone from one
  // that clears it or puts in a default.
  read.version = OdString("09.09");
  ASSERT_TRUE(odDgReadItemTypeXAttribute(odDgWriteItemTypeXAttribute(plain), read));
  EXPECT_EQ(read.schema, OdString("Bare"));
  EXPECT_EQ(read.version, OdString("09.09"));

  // Cut data leave the object as it was and say so.
  const Bytes cut(x->getData().begin(), x->getData().begin() + 20);
  // The handle is now 0x100000000, so the part before the document takes 4 + 1 + 8 = 13 bytes, and
  // 20 bytes end inside the 18-byte document header.
  x->setData(cut);
  EXPECT_FALSE(x->isReadable());
  EXPECT_EQ(x->getSchemaName(), OdString("T"));
}

TEST_F(DgBinXml, BinaryXmlXAttributesPlaceTheirDocumentAfterTheName)
{
  OdDgBinXMLXAttributePtr x = OdDgBinXMLXAttribute::createObject();
  const Bytes& data = x->getData();
  ASSERT_GE(data.size(), 14u + 18u);
  // A new object has an empty name, and its document header then starts at byte 14. The two checks
  // together leave no gap between the leading bytes and the document.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 14), Bytes({0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(data.begin() + 14, data.begin() + 32), kHeader);

  x->setName(OdString("Demo"));
  OdDgBinXMLNode root;
  V v;
  A::setString(v, OdString("x"));
  root.addChildCloneWithArg(OdDgBinXMLValue(OdString("Level"), v));
  // The root has no name, so the document keeps the name Demo that was given to the attribute. The
  // name also goes into the xmlns attribute, with .01.00 behind it.
  x->setRootNode(root);
  OdDgXAttributePtr back = odDgCreateXAttribute(OdDgBinXMLXAttribute::kHandlerId, 1, x->getData().data(),
                                                x->getData().size());
  OdDgBinXMLXAttributePtr b = OdDgBinXMLXAttribute::cast(back.get());
  ASSERT_FALSE(b.isNull());
  EXPECT_TRUE(b->isReadable());
  EXPECT_EQ(b->getName(), OdString("Demo"));
  EXPECT_EQ(b->document().getName(), OdString("Demo"));
  ASSERT_EQ(b->getRootNode()->getChildCount(), 1u);
  EXPECT_EQ(static_cast<const OdDgBinXMLValue&>(*b->getRootNode()->getChild(0)).value().stringValue(), OdString("x"));
  OdDgBinXMLData::Attribute a;
  b->document().getAttribute(1, a);
  EXPECT_EQ(a.second, OdString("Demo.01.00"));
}

TEST_F(DgBinXml, RootsGivenByPointerAreClonedAndNameTheDocumentLikeNodes)
{
  V v;
  A::setInt32(v, 3);
  OdDgBinXMLNodePtr root = std::make_shared<OdDgBinXMLNode>(OdString("Shelf"));
  root->addChildCloneWithArg(OdDgBinXMLValue(OdString("Count"), v));

  OdDgItemTypeXAttributePtr item = OdDgItemTypeXAttribute::createObject();
  item->setClassName(OdString("Cabinet"));
  const Bytes before = item->getData();
  // A null pointer is ignored: it neither makes an empty root nor touches the bytes.
  item->setRootNode(OdDgBinXMLNodePtr());
  EXPECT_EQ(item->getData(), before);
  EXPECT_FALSE(item->getRootNode());
  // An unnamed root keeps the class; a named one renames it.
  OdDgBinXMLNodePtr unnamed = std::make_shared<OdDgBinXMLNode>();
  unnamed->addChildCloneWithArg(OdDgBinXMLValue(OdString("Count"), v));
  item->setRootNode(unnamed);
  EXPECT_EQ(item->getClassName(), OdString("Cabinet"));
  item->setRootNode(root);
  EXPECT_EQ(item->getClassName(), OdString("Shelf"));
  ASSERT_TRUE(item->getRootNode());
  EXPECT_NE(item->getRootNode(), root);
  // The caller still holds the source tree. Taking its child away must not reach the attribute,
  // which has a clone of its own.
  root->removeChild(0);
  EXPECT_EQ(item->getRootNode()->getChildCount(), 1u);
  // The fields are read again from the bytes, because the getters above would also be right if the
  // new root had not been written.
  OdDgItemTypeXAttributeFields f;
  ASSERT_TRUE(odDgReadItemTypeXAttribute(item->getData(), f));
  EXPECT_EQ(f.document.getName(), OdString("Shelf"));
  ASSERT_EQ(f.document.getRootNode()->getChildCount(), 1u);
  EXPECT_EQ(f.document.getRootNode()->getChild(0)->getName(), OdString("Count"));

  OdDgBinXMLXAttributePtr bin = OdDgBinXMLXAttribute::createObject();
  bin->setName(OdString("Doc"));
  const Bytes empty = bin->getData();
  bin->setRootNode(OdDgBinXMLNodePtr());
  EXPECT_EQ(bin->getData(), empty);
  bin->setRootNode(unnamed);
  ASSERT_TRUE(bin->getRootNode());
  EXPECT_NE(bin->getRootNode(), unnamed);
  EXPECT_EQ(bin->getRootNode()->getChildCount(), 1u);
  EXPECT_NE(bin->getData(), empty);
}

TEST_F(DgBinXml, ItemLibraryTextsAreStringKindsOfTheirOwnHandlers)
{
  struct Case
  {
    OdUInt32 handler;
    OdRxClass* (*desc)();
  } cases[] = {{0x56D2003D, &OdDgItemLibNameXAttribute::desc},
               {0x56D20050, &OdDgItemLibVersionXAttribute::desc},
               {0x56D20054, &OdDgItemLibProviderXAttribute::desc}};
  for (const Case& c : cases)
  {
    // The text L with zeros behind it follows eight leading bytes. Setting the same text again
    // must give exactly these bytes, the trailing zeros included.
    Bytes data = {1, 0, 0, 0, 4, 0, 0, 0, 'L', 0, 0, 0};
    OdDgXAttributePtr x = odDgCreateXAttribute(c.handler, 1, data.data(), data.size());
    ASSERT_FALSE(x.isNull());
    // The cast to the string class below succeeds for derived classes too, so it could not tell
    // the three handlers apart. Comparing the object's own class does.
    EXPECT_TRUE(x->isA() == c.desc());
    EXPECT_EQ(x->getHandlerId(), c.handler);
    OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(x.get());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getString(), OdString("L"));
    s->setString(OdString("L"));
    EXPECT_EQ(s->getData(), data);
  }
}

TEST_F(DgBinXml, TheItemTypeCodecMapsPropertiesBothWays)
{
  // The codec goes between bytes and plain property lists without an X-attribute object. The
  // properties cover a boolean, a double, an empty string and an array, each of which could lose
  // its type on the way.
  const OdDgItemTypeXAttributeCodec& codec = odDgBinXmlItemTypeXAttributeCodec();
  OdDgItemTypeXAttributeData in;
  in.schemaName = OdString("Sch");
  in.className = OdString("Cls");
  in.libraryHandle = 77;
  OdDgECPropertyInstance p(OdString("flag"));
  p.setBool(true);
  in.properties.push_back(p);
  p = OdDgECPropertyInstance(OdString("n"));
  p.setDouble(1.5);
  in.properties.push_back(p);
  p = OdDgECPropertyInstance(OdString("empty"));
  p.setString(OdString());
  in.properties.push_back(p);
  p = OdDgECPropertyInstance(OdString("list"));
  p.setInt32Array(OdArray<OdInt32>{3, 4});
  in.properties.push_back(p);

  const Bytes data = codec.encode(in);
  OdDgItemTypeXAttributeData out;
  ASSERT_TRUE(codec.decode(data, out));
  EXPECT_EQ(out.schemaName, OdString("Sch"));
  // The codec adds no version of its own when none is given, unlike the X-attribute object, which
  // writes 01.00 by default.
  EXPECT_TRUE(out.schemaVersion.isEmpty());
  EXPECT_EQ(out.className, OdString("Cls"));
  EXPECT_EQ(out.libraryHandle, 77u);
  ASSERT_EQ(out.properties.size(), 4u);
  // A boolean goes as the small value 1 and, without its schema, reads as
  // that number.
  EXPECT_EQ(out.properties[0].getInt32(), 1);
  EXPECT_EQ(out.properties[1].getDouble(), 1.5);
  EXPECT_EQ(out.properties[2].getType(), OdDgECPropertyInstance::kString);
  EXPECT_EQ(out.properties[3].getInt32Array(), (OdArray<OdInt32>{3, 4}));
  // Decoding has turned the boolean into an int32, so it is now written as F3 01 00 00 00, five
  // bytes where one stood. Data with such a property therefore grow when they pass through the
  // codec without a change.
  const Bytes again = codec.encode(out);
  EXPECT_EQ(again.size(), data.size() + 4); // F3 and four bytes instead of the tag 01
  // The data stop right after the handle mark 0x15, so the four bytes of the handle are missing
  // and decoding has to report failure.
  EXPECT_FALSE(codec.decode(Bytes({0, 0, 1, 1, 0x15}), out));
}

// Every binary-XML and item-type X-attribute of the drawings reads whole
// and writes back the stored bytes from its fields.
TEST_F(DgBinXmlFiles, BinaryXmlXAttributesOfTheDrawingsWriteBackByteForByte)
{
  int seen = 0;
  for (const std::string& path : dgntest::v8TestFiles())
    forEachXAttribute(path, [&](const OdDgElementPtr&, const OdDgXAttributeEntry& x) {
      if (x.handlerId != OdDgItemTypeXAttribute::kHandlerId && x.handlerId != OdDgBinXMLXAttribute::kHandlerId)
        return;
      SCOPED_TRACE(path);
      ++seen;
      OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
      if (OdDgItemTypeXAttributePtr it = OdDgItemTypeXAttribute::cast(made.get()))
      {
        ASSERT_TRUE(it->isReadable());
        // An object left as it was read keeps its stored bytes, and comparing those would prove
        // nothing. Setting the root to its own value makes the data come from the fields; setName
        // does the same for the other class below.
        it->setRootNode(*it->getRootNode());
        EXPECT_EQ(it->getData(), x.data);
      }
      else
      {
        OdDgBinXMLXAttributePtr b = OdDgBinXMLXAttribute::cast(made.get());
        // An ASSERT inside the lambda leaves the lambda and not the test, so one bad attribute is
        // reported and the remaining ones are still visited.
        ASSERT_FALSE(b.isNull());
        ASSERT_TRUE(b->isReadable());
        b->setName(b->getName());
        EXPECT_EQ(b->getData(), x.data);
      }
    });
  // Guards against passing without having compared anything, as when the drawings load but their
  // attributes are not found.
  EXPECT_GT(seen, 150);
}

// The walls of GlassColor.dgn carry one IFC item type each, whose values
// the element's item-type cache answers by name.
TEST_F(DgBinXmlFiles, ItemTypesOfGlassColorYieldTheirClassAndValues)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(std::string(VT_TESTDATA) + "/dgn/v8/mspython/GlassColor.dgn"));
  int walls = 0;
  bool metalPanel = false;
  db->forEachStub([&](OdDgElementStub& stub) {
    // Elements that cannot be opened or carry no entry of this handler are passed over. Whatever
    // remains is taken for a wall, and the exact count at the end shows that none was lost.
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || e->getXAttributes(OdDgItemTypeCache::kHandlerId).empty())
      return;
    ASSERT_EQ(e->itemTypes().getItemTypeInstanceCount(), 1u);
    const OdDgECClassInstancePtr inst = e->itemTypes().getItemTypeInstanceAt(0);
    EXPECT_EQ(inst->getSchemaName(), OdString("IFC2x3"));
    EXPECT_EQ(inst->getSchemaVersion(), OdString("01.00"));
    EXPECT_EQ(inst->getClassName(), OdString("IfcWall"));
    EXPECT_NE(inst->libraryHandle(), 0u);
    std::vector<std::string> names;
    for (const OdDgECPropertyInstance& p : inst->properties())
    {
      names.push_back(narrow(p.getName()));
      EXPECT_EQ(p.getType(), OdDgECPropertyInstance::kString);
    }
    EXPECT_EQ(names, std::vector<std::string>({"GlobalId", "Name", "Description", "ObjectType", "Tag"}));
    // Index 1 is the property Name according to the order checked just above. One wall with this
    // text is enough to show that real values come through and not just empty strings.
    metalPanel = metalPanel || inst->properties()[1].getString() == OdString("Metal Panel");
    // Read and encoded again, an instance is the stored bytes.
    OdDgItemTypeXAttributeData data;
    const std::vector<OdDgXAttributeEntry> stored = e->getXAttributes(OdDgItemTypeCache::kHandlerId);
    ASSERT_TRUE(odDgBinXmlItemTypeXAttributeCodec().decode(stored[0].data, data));
    // Equal bytes can be asked for here because the values are strings, as checked above. A
    // boolean would come back as an int32 and take more room.
    EXPECT_EQ(odDgBinXmlItemTypeXAttributeCodec().encode(data), stored[0].data);
    ++walls;
  });
  EXPECT_EQ(walls, 154);
  EXPECT_TRUE(metalPanel);
}

TEST_F(DgBinXml, RootsEditedInPlaceReachWriteDataAndUnchangedOnesKeepTheirBytes)
{
  // Goes through writeRawData, the path by which an attribute hands out its data for writing, and
  // not through getData. The object is const here, so an edit of the tree has to be noticed during
  // the write itself.
  auto written = [](const OdDgXAttribute& x) {
    OdBinaryData data;
    x.writeRawData(data);
    return Bytes(data.begin(), data.end());
  };
  V one;
  A::setInt32(one, 1);
  OdDgBinXMLNode root;
  root.addChildCloneWithArg(OdDgBinXMLValue(OdString("First"), one));

  OdDgItemTypeXAttributePtr item = OdDgItemTypeXAttribute::createObject();
  item->setSchemaName(OdString("S"));
  item->setClassName(OdString("C"));
  item->setRootNode(root);
  OdDgBinXMLXAttributePtr bin = OdDgBinXMLXAttribute::createObject();
  bin->setName(OdString("Doc"));
  bin->setRootNode(root);
  const OdDgXAttributePtr sources[] = {item, bin};
  for (const OdDgXAttributePtr& source : sources)
  {
    SCOPED_TRACE(source->getHandlerId());
    // Bytes behind the document, which no write makes, stay while the
    // document is left as read.
    Bytes stored = source->getData();
    // The two extra bytes tell the two paths apart. Data built anew from the document would lack
    // them, so finding them in the output proves that the stored bytes were handed back.
    stored.insert(stored.end(), {0xEE, 0xEE});
    OdDgXAttributePtr x = odDgCreateXAttribute(source->getHandlerId(), 1, stored.data(), stored.size());
    ASSERT_FALSE(x.isNull());
    EXPECT_EQ(written(*x), stored);
    // One of these two casts gives null, depending on the handler. Later lines test which one, so
    // the same steps serve both classes.
    OdDgItemTypeXAttributePtr asItem = OdDgItemTypeXAttribute::cast(x.get());
    OdDgBinXMLXAttributePtr asBin = OdDgBinXMLXAttribute::cast(x.get());
    const OdDgBinXMLNodePtr held = asItem.isNull() ? asBin->getRootNode() : asItem->getRootNode();
    ASSERT_TRUE(held);
    // getRootNode gives out the tree the attribute holds, not a copy, so this edit calls no method
    // of the attribute. Writing has to find the change by looking at the document; otherwise the
    // new value would be lost without an error.
    held->addChildCloneWithArg(OdDgBinXMLValue(OdString("Second"), one));
    const Bytes edited = written(*x);
    EXPECT_NE(edited, stored);
    OdDgXAttributePtr back = odDgCreateXAttribute(source->getHandlerId(), 1, edited.data(), edited.size());
    OdDgItemTypeXAttributePtr backItem = OdDgItemTypeXAttribute::cast(back.get());
    OdDgBinXMLXAttributePtr backBin = OdDgBinXMLXAttribute::cast(back.get());
    const OdDgBinXMLNodePtr read = backItem.isNull() ? backBin->getRootNode() : backItem->getRootNode();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getChildCount(), 2u);
    EXPECT_EQ(read->getChild(1)->getName(), OdString("Second"));
    // Removed again: the document is the one read, and so are the bytes.
    held->removeChild(1);
    // A mere mark that the tree was handed out or once changed would fail here. The decision rests
    // on whether the document now equals the one read, and the two extra bytes are back with it.
    EXPECT_EQ(written(*x), stored);
  }
}
