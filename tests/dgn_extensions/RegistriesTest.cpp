// The id registries: X-attribute classes by handler id and linkage creators
// by primary id, and the objects they make from raw bytes, well-formed and
// malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "linkages/DgLinkageKinds.h"
#include "module/DgExtensionTables.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
// Turns numeric ids into objects and checks what comes back. Small builders compose raw linkages,
// the factories look the id up in a registry, and the tests compare class, id and bytes. The
// fixture holds a module scope, so the class descriptors and both registries exist while a test
// body runs. Tests that stop the module start it again before they end, and tests that replace an
// entry put it back, because the counts 52 and 39 are compared exactly. Bad input shows itself as
// an OdError, a null pointer or a proxy, depending on the function called.
class DgRegistries : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::string nameOf(const OdRxObject* o)
{
  // The name is copied into the std::string before the temporary OdAnsiString is gone. A null
  // object gives "(null)", so a missing result fails a name comparison instead of crashing.
  return o ? std::string(OdAnsiString(o->isA()->name()).c_str()) : std::string("(null)");
}

typedef std::vector<OdUInt8> Bytes;

void put16(Bytes& b, unsigned v)
{
  // Low byte first: 10003 is 0x2713 and goes in as 13 27. Bits above the low 16 are dropped
  // without notice.
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
void put32(Bytes& b, OdUInt32 v)
{
  // The low half goes first, which makes the whole value little-endian: 0x3FF80000 becomes 00 00
  // F8 3F.
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A whole linkage: header word for its size (padded to words), the id,
// then the data.
Bytes linkage(OdUInt16 id, Bytes data)
{
  // Odd data gets a zero byte before the header word is made, so that the size covers the padding:
  // 3 data bytes become 4, and the linkage is 8 bytes long.
  if (data.size() % 2)
    data.push_back(0);
  Bytes b;
  put16(b, OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true));
  put16(b, id);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The declared count and the number of item bytes are independent, which lets a caller announce
// more items than the data holds.
Bytes dependencyData(unsigned rootType, unsigned count, std::size_t itemBytes)
{
  Bytes d;
  put16(d, 10003);
  put16(d, 7);
  // The root type starts at bit 10: type 5 gives 0x0100 | 0x1400 = 0x1500. No range is checked
  // here, so an unknown type such as 9 can be written as 0x2500.
  put16(d, 0x0100 | (rootType << 10));
  put16(d, count);
  // The item bytes run 1, 2, 3 and so on, so a byte lost or moved on the way through an object
  // shows up in the comparison.
  for (std::size_t i = 0; i < itemBytes; ++i)
    d.push_back(static_cast<OdUInt8>(i + 1));
  return d;
}

// The declared length is written as given and not taken from the text. "Default" with 8 counts its
// closing zero byte; 400 with "abc" claims far more than follows.
Bytes stringData(OdUInt32 id, const std::string& text, OdUInt32 declared)
{
  Bytes d;
  put32(d, id);
  put32(d, declared);
  d.insert(d.end(), text.begin(), text.end());
  d.push_back(0);
  return d;
}

// The subtype is the first word and the flags start at byte 4, so data of 4 bytes has a subtype
// but no flags.
Bytes dimensionData(unsigned subtype, OdUInt32 flags)
{
  Bytes d;
  put16(d, subtype);
  put16(d, 0);
  put32(d, flags);
  return d;
}

// The two words choose the class together: kind 8 with second word 0 is a fill colour, with 1 a
// gradient.
Bytes fillData(unsigned kind, unsigned second)
{
  Bytes d;
  put16(d, kind);
  put16(d, second);
  put32(d, 0x00FF00FF);
  return d;
}

// No setter runs between reading and writing, so the result must equal the input, header and
// padding included.
Bytes roundTrip(const OdDgAttributeLinkagePtr& l)
{
  return l->toRawData();
}
} // namespace

TEST_F(DgRegistries, BothRegistriesHoldTheirWholeTablesWhileTheModuleRuns)
{
  // These are ASSERTs because both pointers are dereferenced below; a null one has to end the test
  // here.
  ASSERT_NE(OdDgXAttributeHandlerRegistry::getInstance(), nullptr);
  ASSERT_NE(OdDgLinkageCreatorRegistry::getInstance(), nullptr);
  EXPECT_EQ(OdDgXAttributeHandlerRegistry::getInstance()->size(), 52u);
  EXPECT_EQ(odDgXAttributeHandlerTableSize(), 52u);
  EXPECT_EQ(OdDgLinkageCreatorRegistry::getInstance()->size(), 39u);
  // The module's own table and the typed linkage table together make up
  // the registry: no id is entered twice, so no creator is replaced unseen.
  EXPECT_EQ(odDgLinkageCreatorTableSize() + odDgTypedLinkageIds().size(), 39u);
}

TEST_F(DgRegistries, EveryRegisteredHandlerMakesItsClassWhichAnswersThatHandlerId)
{
  OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance();
  int seen = 0;
  // These 52 distinct ids are written out by hand. Since the registry also holds 52 entries and
  // each lookup must succeed, the loop covers the whole registry. A new handler needs its id here
  // and the counts raised.
  static const OdUInt32 ids[] = {0x57170001, 0x57020000, 0x57090000, 0x57040000, 0x56F50000, 0x57080000, 0x56DF0002,
                                 0x56FF0001, 0x583B0001, 0x583B0004, 0x570B0000, 0x570B0007, 0x57050000, 0x57000000,
                                 0x006D0000, 0x006D0001, 0x58750001, 0x58750000, 0x571A0001, 0x58660000, 0x58790000,
                                 0x58EA1000, 0x58EA1001, 0x586B0001, 0x58EA1003, 0x586A0000, 0x58620000, 0x58EC012E,
                                 0x58EC012F, 0x58EC0130, 0x587A0000, 0x58EC014E, 0x58EC012C, 0x58EC012D, 0x58EC0131,
                                 0x58EC0140, 0x56EC0000, 0x58EC0136, 0x58EC0001, 0x58EC0064, 0x58010001, 0x56D2003D,
                                 0x56D20050, 0x56D20054, 0x56FF0000, 0x57180000, 0xECDA0000, 0xEC5C0000, 0x570A0000,
                                 0x58E4000A, 0x56DA0001, 0x57160001};
  for (OdUInt32 id : ids)
  {
    SCOPED_TRACE(id);
    OdRxClass* cls = reg->lookup(id);
    ASSERT_NE(cls, nullptr);
    const OdUInt8 data[] = {1, 2, 3};
    std::size_t size = sizeof(data);
    // A geometry cache's read raises where its data breaks off: three bytes
    // end inside the first record's header. Its header word alone is whole.
    if (id == 0x57180000)
    {
      try
      {
        odDgCreateXAttribute(id, 5, data, size);
        // ADD_FAILURE records the failure and goes on, so the read of the header word alone still
        // runs below.
        ADD_FAILURE() << "a cache cut short was read without an error";
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eEndOfFile);
      }
      size = 2;
    }
    OdDgXAttributePtr x = odDgCreateXAttribute(id, 5, data, size);
    ASSERT_FALSE(x.isNull());
    EXPECT_EQ(x->isA(), cls);
    EXPECT_EQ(x->getHandlerId(), id);
    EXPECT_EQ(x->getXAttributeId(), 5u);
    EXPECT_EQ(x->getData(), Bytes(data, data + size));
    ++seen;
  }
  EXPECT_EQ(seen, 52);
}

TEST_F(DgRegistries, HandlerIdsPickTheirClassesAndUnknownOnesAProxyThatKeepsTheId)
{
  // 0x57170002 differs by one from the registered 0x57170001 and still misses, so near ids do not
  // share a class. The proxy made for it answers 0x57170002.
  struct Case
  {
    OdUInt32 handler;
    const char* cls;
  } cases[] = {{0x57170001, "OdDgAcsXAttribute"},
               {0x006D0001, "OdDgSectionClipDataExtXAttribute"},
               {0x57170002, "OdDgProxyXAttribute"},
               {0x58660000, "OdDgDisplayStyleExtXAttribute"},
               {0, "OdDgProxyXAttribute"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cls);
    // A null pointer with size 0 is valid input here and gives an attribute with empty data.
    OdDgXAttributePtr x = odDgCreateXAttribute(c.handler, 1, nullptr, 0);
    EXPECT_EQ(nameOf(x.get()), c.cls);
    EXPECT_EQ(x->getHandlerId(), c.handler);
    EXPECT_TRUE(x->getData().empty());
  }
}

TEST_F(DgRegistries, TheHandlerRegistryRefusesNonXAttributeClassesAndNullRemoves)
{
  OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance();
  try
  {
    // The class is checked before it is entered: after the error the id is still absent and the
    // count is still 52.
    reg->add(0x12340000, OdDgThicknessLinkage::desc());
    FAIL() << "a linkage class was accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(reg->lookup(0x12340000), nullptr);
  EXPECT_EQ(reg->size(), 52u);
  // Adding null removes the entry, and creation under that id then falls back to a proxy until the
  // class is added again.
  reg->add(0x57170001, nullptr);
  EXPECT_EQ(reg->lookup(0x57170001), nullptr);
  EXPECT_EQ(nameOf(odDgCreateXAttribute(0x57170001, 0, nullptr, 0).get()), "OdDgProxyXAttribute");
  reg->add(0x57170001, OdDgAcsXAttribute::desc());
  EXPECT_EQ(reg->lookup(0x57170001), OdDgAcsXAttribute::desc());
}

TEST_F(DgRegistries, WellFormedLinkagesBecomeTheirClassesAndWriteBackUnchanged)
{
  // The bytes serve as input and as expected output, so a class that reads them must also write
  // them back exactly.
  struct Case
  {
    const char* label;
    Bytes bytes;
    const char* cls;
  } cases[] = {
    {"db kind 0", linkage(0x0F81, {1, 2, 3, 4}), "OdDgDBLinkage"},
    {"db kind 1", linkage(0x0020, {1, 2, 3, 4}), "OdDgDBLinkage"},
    {"dmrs", linkage(0x0000, {9, 9, 9, 9}), "OdDgDMRSLinkage"},
    {"no creator", linkage(0x56D9, {5, 6, 7, 8}), "OdDgProxyLinkage"},
    {"string", linkage(0x56D2, stringData(1, "Default", 8)), "OdDgStringLinkage"},
    {"thickness", linkage(0x56D4, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), "OdDgThicknessLinkage"},
    {"dep element ids", linkage(0x56D0, dependencyData(0, 2, 16)), "OdDgDepLinkageElementId"},
    {"dep ids with value", linkage(0x56D0, dependencyData(1, 1, 16)), "OdDgDepLinkageElementIdV"},
    {"dep assoc points", linkage(0x56D0, dependencyData(2, 1, 20)), "OdDgDepLinkageAssocPoint"},
    {"dep far ids", linkage(0x56D0, dependencyData(4, 1, 16)), "OdDgDepLinkageFarElementId"},
    {"dep far ids v", linkage(0x56D0, dependencyData(5, 1, 24)), "OdDgDepLinkageFarElementIdV"},
    {"dep path", linkage(0x56D0, dependencyData(6, 1, 12)), "OdDgDepLinkagePath"},
    {"dim overall", linkage(0x56DE, dimensionData(0, 5)), "OdDgDimensionOverallLinkage"},
    {"dim point", linkage(0x56DE, dimensionData(2, 5)), "OdDgDimensionPointLinkage"},
    {"dim info", linkage(0x56DE, dimensionData(6, 5)), "OdDgDimensionInfoLinkage"},
    {"dim ref value", linkage(0x56DE, dimensionData(4, 5)), "OdDgDimensionRefValueLinkage"},
    {"display style", linkage(0x0041, fillData(16, 0)), "OdDgDisplayStyleLinkage"},
    {"fill colour", linkage(0x0041, fillData(8, 0)), "OdDgFillColorLinkage"},
    {"gradient", linkage(0x0041, fillData(8, 1)), "OdDgGradientFillLinkage"},
    {"transparency", linkage(0x0041, fillData(9, 0)), "OdDgTransparencyLinkage"},
    {"internal material", linkage(0x0041, fillData(3, 0)), "OdDgInternalMaterialLinkage"},
    {"ole short", linkage(0xB01E, Bytes(28, 0)), "OdDgOleLinkage"},
    {"ole long", linkage(0xB01E, Bytes(68, 0)), "OdDgOleLinkage"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(nameOf(l.get()), c.cls);
    EXPECT_EQ(roundTrip(l), c.bytes);
  }
  // Both database ids make the same class, so the name check above cannot tell them apart. The
  // kind does: 0x0F81 answers 0 and 0x0020 answers 1.
  const Bytes db = linkage(0x0F81, {1, 2, 3, 4});
  // The raw pointer from get() stays usable because the temporary smart pointer lives until the
  // full expression ends.
  EXPECT_EQ(OdDgDBLinkage::cast(odDgCreateLinkage(db.data(), db.size()).get())->getDatabaseKind(), 0);
  const Bytes db1 = linkage(0x0020, {1, 2, 3, 4});
  EXPECT_EQ(OdDgDBLinkage::cast(odDgCreateLinkage(db1.data(), db1.size()).get())->getDatabaseKind(), 1);
}

// Counts and lengths from the bytes that the bytes cannot hold: the
// linkage is kept as a proxy with its bytes, never read past its end.
TEST_F(DgRegistries, MalformedLinkagesBecomeProxiesThatKeepTheirBytes)
{
  // Two items of root type 0 fill 16 bytes, so a count of 3 needs 24 where 16 follow; 0xFFFF items
  // of 16 bytes would need 1,048,560. Root type 9 with count 0 overruns nothing and is refused for
  // its type alone.
  struct Case
  {
    const char* label;
    Bytes bytes;
  } cases[] = {
    {"dependency count past the end", linkage(0x56D0, dependencyData(0, 3, 16))},
    {"dependency count 0xFFFF", linkage(0x56D0, dependencyData(1, 0xFFFF, 16))},
    {"dependency without its words", linkage(0x56D0, {1, 0, 2, 0})},
    {"dependency root type 9", linkage(0x56D0, dependencyData(9, 0, 0))},
    {"string length past the end", linkage(0x56D2, stringData(1, "abc", 400))},
    {"string length 0xFFFFFFFF", linkage(0x56D2, stringData(1, "abc", 0xFFFFFFFF))},
    {"string without its length", linkage(0x56D2, {1, 0, 0, 0})},
    {"dimension subtype 9", linkage(0x56DE, dimensionData(9, 0))},
    {"dimension without flags", linkage(0x56DE, {0, 0, 0, 0})},
    {"dimension empty", linkage(0x56DE, {})},
    {"fill family empty", linkage(0x0041, {})},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(c.bytes.data(), c.bytes.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(nameOf(l.get()), "OdDgProxyLinkage");
    EXPECT_EQ(l->toRawData(), c.bytes);
  }
  // Three bytes do not hold the 4-byte header, so there is no whole id to name a proxy by and the
  // factory answers null.
  const OdUInt8 three[] = {0x02, 0x10, 0xD0};
  EXPECT_TRUE(odDgCreateLinkage(three, sizeof(three)).isNull());
  EXPECT_TRUE(odDgCreateLinkage(nullptr, 8).isNull());
}

TEST_F(DgRegistries, TheStringBrepAndArrayLinkagesAreMadeByTheirOwnCreators)
{
  // After two words comes a double as two halves, low half first. That makes 12 data bytes and a
  // linkage of 16.
  Bytes brep;
  put16(brep, 4);
  put16(brep, 2);
  put32(brep, 0);
  put32(brep, 0x3FF00000); // 1.0
  Bytes doubles;
  put32(doubles, 12);
  put32(doubles, 1);
  put32(doubles, 0);
  put32(doubles, 0x3FF80000); // 1.5
  put32(doubles, 0);          // the fill of a stored linkage
  // Five 4-byte values and 8 bytes of text and zeros make 28 data bytes, or 32 with the header.
  Bytes filter;
  put32(filter, 7);
  put32(filter, 0);
  put32(filter, 1);
  put32(filter, 1);
  put32(filter, 2);
  filter.insert(filter.end(), {'a', 'b', 0, 0, 0, 0, 0, 0});
  Bytes bytes;
  put16(bytes, 1);
  put16(bytes, 2);
  put32(bytes, 2);
  bytes.insert(bytes.end(), {5, 6, 0, 0});
  const struct
  {
    const char* label;
    OdUInt16 id;
    OdDgLinkageCreatorFn creator;
    Bytes data;
    const char* cls;
  } cases[] = {
    {"string", 0x56D2, &odDgCreateStringLinkage, stringData(1, "Default", 8), "OdDgStringLinkage"},
    {"brep", 0x522E, &odDgCreateBrepLinkage, brep, "OdDgBrepLinkage"},
    {"double array", 0x56D5, &odDgCreateDoubleArrayLinkage, doubles, "OdDgDoubleArrayLinkage"},
    {"filter member", 0x56DD, &odDgCreateFilterMemberLinkage, filter, "OdDgFilterMemberLinkage"},
    {"byte array", 0x5751, &odDgCreateByteArrayLinkage, bytes, "OdDgByteArrayLinkage"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(OdDgLinkageCreatorRegistry::getInstance()->lookup(c.id), c.creator);
    const Bytes whole = linkage(c.id, c.data);
    // The creator is called directly. Through the factory a refusal would come back as a proxy and
    // hide the null that the short read below looks for.
    OdDgAttributeLinkagePtr made = c.creator(c.id, whole.data(), whole.size());
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(nameOf(made.get()), c.cls);
    EXPECT_EQ(made->getPrimaryId(), c.id);
    EXPECT_EQ(roundTrip(made), whole);
    // Cut short to the header and two bytes, nothing of the class can be
    // read: the factory keeps such bytes as a proxy. A B-rep linkage that
    // short is one of the new values instead.
    OdDgAttributeLinkagePtr cut = c.creator(c.id, whole.data(), 6);
    if (c.id == 0x522E)
      EXPECT_EQ(nameOf(cut.get()), c.cls);
    else
      EXPECT_TRUE(cut.isNull());
  }
  // The same byte array linkage goes to all three creators, so the expected eNotInitializedYet
  // does not depend on the bytes having the layout a creator reads.
  const Bytes whole = linkage(0x5751, bytes);
  odDgUninitialize();
  for (OdDgLinkageCreatorFn creator :
       {&odDgCreateDoubleArrayLinkage, &odDgCreateFilterMemberLinkage, &odDgCreateByteArrayLinkage})
  {
    try
    {
      creator(0x5751, whole.data(), whole.size());
      ADD_FAILURE() << "made a linkage of an unregistered class";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
  }
  // The module is started again so that the fixture's scope ends with it running, as it began.
  odDgInitialize();
}

TEST_F(DgRegistries, AfterTheStopBothRegistriesAreGoneAndAStartFillsThemAgain)
{
  odDgUninitialize();
  EXPECT_EQ(OdDgXAttributeHandlerRegistry::getInstance(), nullptr);
  EXPECT_EQ(OdDgLinkageCreatorRegistry::getInstance(), nullptr);
  EXPECT_EQ(OdDgThicknessLinkage::desc(), nullptr);
  // The registries were gone in between, so they are fetched anew with getInstance() and no
  // pointer from before the stop is used.
  odDgInitialize();
  ASSERT_NE(OdDgLinkageCreatorRegistry::getInstance(), nullptr);
  EXPECT_EQ(OdDgLinkageCreatorRegistry::getInstance()->size(), 39u);
  EXPECT_EQ(OdDgXAttributeHandlerRegistry::getInstance()->size(), 52u);
}

TEST_F(DgRegistries, SettingAHandlerClassAnswersTheClassItReplaces)
{
  OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance();
  // Null for an id that is not registered: nothing to give back, nothing
  // changes.
  EXPECT_TRUE(reg->setClass(0x12345678, nullptr).isNull());
  EXPECT_EQ(reg->size(), 52u);
  // A second class replaces the first and answers it; a new id answers
  // null; null removes and answers the class removed.
  EXPECT_EQ(reg->setClass(0x57170001, OdDgProxyXAttribute::desc()).get(), OdDgAcsXAttribute::desc());
  EXPECT_EQ(reg->lookup(0x57170001), OdDgProxyXAttribute::desc());
  EXPECT_TRUE(reg->setClass(0x12345678, OdDgAcsXAttribute::desc()).isNull());
  EXPECT_EQ(reg->setClass(0x12345678, nullptr).get(), OdDgAcsXAttribute::desc());
  // The entry has held the proxy class since the replacement above, so that is the class answered
  // when the first one returns.
  EXPECT_EQ(reg->setClass(0x57170001, OdDgAcsXAttribute::desc()).get(), OdDgProxyXAttribute::desc());
  // A refused class changes nothing.
  EXPECT_THROW(reg->setClass(0x57170001, OdDgThicknessLinkage::desc()), OdError);
  // The refused call raised before touching the entry, so the class restored just above is still
  // there.
  EXPECT_EQ(reg->lookup(0x57170001), OdDgAcsXAttribute::desc());
  EXPECT_EQ(reg->size(), 52u);
}

namespace
{
// Serves as a replacement that can be told apart by its address; the test compares the pointer and
// does not call it.
OdDgAttributeLinkagePtr makeNothing(OdUInt16, const OdUInt8*, std::size_t)
{
  return OdDgAttributeLinkagePtr();
}
// A creator is a plain function pointer and carries no state, so the id it was called with gets
// out through this global. It is reset to 0 before use, so an old value cannot satisfy the check.
OdUInt16 g_askedFor = 0;
OdDgAttributeLinkagePtr noteAndRefuse(OdUInt16 id, const OdUInt8*, std::size_t)
{
  g_askedFor = id;
  return OdDgAttributeLinkagePtr();
}
} // namespace

TEST_F(DgRegistries, SettingACreatorAnswersTheCreatorItReplaces)
{
  OdDgLinkageCreatorRegistry& reg = OdDgLinkageCreatorRegistry::instance();
  EXPECT_EQ(&reg, OdDgLinkageCreatorRegistry::getInstance());
  // An absent id with null: nothing answered, nothing changed.
  EXPECT_EQ(reg.setCreator(0x1234, nullptr), nullptr);
  EXPECT_EQ(reg.size(), 39u);
  EXPECT_TRUE(reg.find(0x1234) == reg.end());
  // Kept so that the entry can be restored at the end. The static registerCreator must answer this
  // same pointer, which shows that it works on the same registry as reg.
  const OdDgLinkageCreatorFn thickness = reg.lookup(0x56D4);
  ASSERT_NE(thickness, nullptr);
  EXPECT_EQ(OdDgLinkageCreatorRegistry::registerCreator(0x56D4, &makeNothing), thickness);
  EXPECT_EQ(reg.find(0x56D4)->second, &makeNothing);
  EXPECT_EQ(reg.setCreator(0x56D4, nullptr), &makeNothing);
  EXPECT_TRUE(reg.find(0x56D4) == reg.end());
  // The answer is null because the entry was removed just before, not because the call failed.
  EXPECT_EQ(reg.setCreator(0x56D4, thickness), nullptr);
  EXPECT_EQ(reg.size(), 39u);
}

TEST_F(DgRegistries, WithoutAModuleTheRegistryIsRefused)
{
  // With the module stopped, getInstance() answers null, but instance() returns a reference and
  // has to raise; registerCreator raises too.
  odDgUninitialize();
  EXPECT_THROW(OdDgLinkageCreatorRegistry::instance(), OdError);
  EXPECT_THROW(OdDgLinkageCreatorRegistry::registerCreator(0x1234, &noteAndRefuse), OdError);
  odDgInitialize();
  EXPECT_NO_THROW(OdDgLinkageCreatorRegistry::instance());
}

TEST_F(DgRegistries, TheStoreKeyPicksTheClassAndShortLinkagesBecomeEmptyProxies)
{
  // Twelve bytes of an id without a creator: a proxy of that id holding
  // bytes 4-11, whose header is the first 4 bytes.
  const Bytes twelve = linkage(0x1234, {1, 2, 3, 4, 5, 6, 7, 8});
  OdDgAttributeLinkagePtr p = OdDgAttributeLinkage::createFromRawData(0x1234, twelve.data(), twelve.size());
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(nameOf(p.get()), "OdDgProxyLinkage");
  EXPECT_EQ(p->getPrimaryId(), 0x1234);
  OdDgLinkageBytes data;
  p->getData(data);
  EXPECT_EQ(data, Bytes(twelve.begin() + 4, twelve.end()));
  // The header bytes 05 10 34 12 read as one little-endian value, with the id in the upper half.
  // Twelve bytes are 6 words, and the 5 counts those after the first.
  EXPECT_EQ(p->getHeader(false).getHeaderWord(), 0x12341005u);

  // Just a header: no data, and the header kept, so that written again it
  // still says its own 4 bytes.
  const Bytes four = {0x01, 0x10, 0x34, 0x12};
  OdDgAttributeLinkagePtr h = OdDgAttributeLinkage::createFromRawData(0x1234, four.data(), four.size());
  ASSERT_FALSE(h.isNull());
  EXPECT_EQ(h->getPrimaryId(), 0x1234);
  // The buffer still holds the 8 bytes of the proxy before, so an empty result shows that getData
  // replaces the contents and does not append.
  h->getData(data);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(h->toRawData(), four);
  // Less than a header, or none: no data under the default header.
  for (std::size_t n : {std::size_t(0), std::size_t(3)})
  {
    // Here 0 bytes come with a null pointer and 3 bytes are a broken header. Unlike
    // odDgCreateLinkage, which answers null for such input, this call makes a proxy, since the key
    // already supplies the id.
    OdDgAttributeLinkagePtr s = OdDgAttributeLinkage::createFromRawData(0x1234, n ? four.data() : nullptr, n);
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getPrimaryId(), 0x1234);
    s->getData(data);
    EXPECT_TRUE(data.empty());
    // The mask leaves the lower half, the word with the size; the id is checked on its own above.
    EXPECT_EQ(s->getHeader(false).getHeaderWord() & 0xFFFF, 0x1000u);
  }

  // A creator is chosen by the key passed in, not by the bytes' own id.
  // A creator that refuses leaves a proxy named by that key too.
  g_askedFor = 0;
  // The bytes passed next carry id 0x1234, so 0x4321 in g_askedFor can come from the key alone.
  OdDgLinkageCreatorRegistry::registerCreator(0x4321, &noteAndRefuse);
  OdDgAttributeLinkagePtr byKey = OdDgAttributeLinkage::createFromRawData(0x4321, twelve.data(), twelve.size());
  EXPECT_EQ(g_askedFor, 0x4321);
  ASSERT_FALSE(byKey.isNull());
  EXPECT_EQ(byKey->getPrimaryId(), 0x4321);
  OdDgLinkageCreatorRegistry::registerCreator(0x4321, nullptr);
  // Under id 0 the creator of id 0 reads the bytes whatever their second
  // word holds.
  Bytes dmrs(8, 0);
  // D4 56 spells 0x56D4, the id of the thickness linkage, yet key 0 must still give the DMRS
  // class.
  dmrs[2] = 0xD4;
  dmrs[3] = 0x56;
  OdDgAttributeLinkagePtr zero = OdDgAttributeLinkage::createFromRawData(0, dmrs.data(), dmrs.size());
  EXPECT_EQ(nameOf(zero.get()), "OdDgDMRSLinkage");
}
