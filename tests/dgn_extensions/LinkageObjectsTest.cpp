// Linkage kinds with fields of their own that code builds or reads: the
// embedded B-rep linkage and new string linkages. Raw bytes read into their class and write back unchanged; what
// the class cannot hold stays a proxy with its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

void put16(Bytes& b, unsigned v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
void put32(Bytes& b, OdUInt32 v)
{
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putDouble(Bytes& b, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, sizeof d);
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
}

Bytes linkage(OdUInt16 id, const Bytes& data)
{
  Bytes b;
  put16(b, OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true));
  put16(b, id);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::string nameOf(const OdRxObject* o)
{
  return o ? std::string(OdAnsiString(o->isA()->name()).c_str()) : std::string("(null)");
}

} // namespace

TEST(DgLinkageObjects, BrepLinkagesReadTheirValuesAndWriteBackTheBytesAsStored)
{
  OdDgModuleScope module;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case
  {
    double stored;
    double answered;
  };
  const Case cases[] = {{2.5, 2.5}, {0.0, 0.0}, {std::numeric_limits<double>::infinity(), 0.0}, {nan, 0.0},
                        {std::numeric_limits<double>::denorm_min(), 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    Bytes data;
    put16(data, 9);
    put16(data, 3);
    putDouble(data, c.stored);
    const Bytes raw = linkage(0x522E, data);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdDgBrepLinkagePtr b = OdDgBrepLinkage::cast(l.get());
    ASSERT_FALSE(b.isNull()) << nameOf(l.get());
    EXPECT_EQ(b->getKind(), 9);
    EXPECT_EQ(b->getBodyMode(), 3);
    EXPECT_EQ(b->getValue(), c.answered);
    EXPECT_EQ(b->toRawData(), raw);
  }
  Bytes shortData;
  put16(shortData, 9);
  put16(shortData, 3);
  // Too short for its values: a B-rep linkage of the new values, which
  // writes its bytes back as read until a value is set.
  const Bytes shortRaw = linkage(0x522E, shortData);
  OdDgAttributeLinkagePtr shortRead = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
  OdDgBrepLinkagePtr defaults = OdDgBrepLinkage::cast(shortRead.get());
  ASSERT_FALSE(defaults.isNull()) << nameOf(shortRead.get());
  EXPECT_EQ(defaults->getKind(), 4);
  EXPECT_EQ(defaults->getBodyMode(), 0);
  EXPECT_EQ(defaults->getValue(), 0.0);
  EXPECT_EQ(defaults->toRawData(), shortRaw);
  defaults->setBodyMode(2);
  Bytes newValues;
  put16(newValues, 4);
  put16(newValues, 2);
  putDouble(newValues, 0.0);
  OdDgLinkageBytes shortBack;
  defaults->getData(shortBack);
  EXPECT_EQ(shortBack, newValues);
  EXPECT_EQ(defaults->getHeader(true).getSizeInBytes(), 16u);

  OdDgBrepLinkagePtr made = OdDgBrepLinkage::createObject(4, 1, 0.5);
  ASSERT_FALSE(made.isNull());
  // Body modes 0 and 1 are surfaces, 2 a solid, others nothing to draw.
  const std::pair<OdUInt16, OdUInt32> bodies[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0x7FFFFFFF}, {0xFFFF, 0x7FFFFFFF}};
  for (const auto& b : bodies)
  {
    made->setBodyMode(b.first);
    EXPECT_EQ(made->getBodyType(), b.second) << b.first;
  }
  made->setBodyMode(1);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->getPrimaryId(), 0x522E);
  Bytes expected;
  put16(expected, 4);
  put16(expected, 1);
  putDouble(expected, 0.5);
  OdDgLinkageBytes data;
  made->getData(data);
  EXPECT_EQ(data, expected);
  EXPECT_EQ(made->getHeader(true).getSizeInBytes(), 16u);
}

TEST(DgLinkageObjects, NewStringLinkagesCarryTheirIdAndAnEmptyText)
{
  {
    OdDgModuleScope module;
    OdDgStringLinkagePtr s = OdDgStringLinkage::createObject(38);
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getStringId(), 38u);
    EXPECT_TRUE(s->getString().isEmpty());
    EXPECT_EQ(s->getPrimaryId(), 0x56D2);
    s->setString(OdString(L"abc"));
    const OdDgLinkageBytes raw = s->toRawData();
    OdDgAttributeLinkagePtr back = odDgCreateLinkage(raw.data(), raw.size());
    OdDgStringLinkagePtr read = OdDgStringLinkage::cast(back.get());
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->getStringId(), 38u);
    EXPECT_EQ(read->getString(), OdString(L"abc"));
  }
  // Without the module the classes are not there: nothing is made.
  EXPECT_TRUE(OdDgStringLinkage::createObject(1).isNull());
  EXPECT_TRUE(OdDgBrepLinkage::createObject(4, 0, 0.0).isNull());
}

TEST(DgLinkageObjects, StringAndBrepHeadersTakeTheGivenPrimaryIdAndFlags)
{
  OdDgModuleScope module;
  OdDgStringLinkagePtr s = OdDgStringLinkage::createObject(7);
  OdDgBrepLinkagePtr b = OdDgBrepLinkage::createObject(4, 2, 1.0);
  ASSERT_FALSE(s.isNull());
  ASSERT_FALSE(b.isNull());
  OdDgAttributeLinkage* linkages[] = {s.get(), b.get()};
  for (OdDgAttributeLinkage* l : linkages)
  {
    const OdUInt16 own = l->getPrimaryId();
    OdDgAttributeLinkageHeader given = l->getHeader(false);
    EXPECT_EQ(given.getPrimaryId(), own);
    EXPECT_FALSE(given.getFlag13());
    given.setPrimaryId(0x1234);
    given.setFlag13(true);
    given.setFlag15(true);
    l->setHeader(given);
    const OdDgAttributeLinkageHeader now = l->getHeader(true);
    EXPECT_EQ(now.getPrimaryId(), 0x1234) << own;
    EXPECT_TRUE(now.getFlag13());
    EXPECT_TRUE(now.getFlag15());
    // The class stays what it is.
    EXPECT_EQ(l->getPrimaryId(), own);
  }
}

TEST(DgLinkageObjects, HeaderOnlyFilterMemberAndByteArrayLinkagesAreRefused)
{
  OdDgModuleScope module;
  const OdUInt16 ids[] = {0x56DD, 0x5751};
  for (OdUInt16 id : ids)
  {
    SCOPED_TRACE(id);
    const Bytes headerOnly = linkage(id, Bytes());
    ASSERT_EQ(headerOnly.size(), 4u);
    try
    {
      odDgCreateLinkage(headerOnly.data(), headerOnly.size());
      ADD_FAILURE() << "a header-only linkage was read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
    // One that holds too little for its fields is kept as it was.
    Bytes few;
    put16(few, 1);
    put16(few, 2);
    const Bytes shortRaw = linkage(id, few);
    OdDgAttributeLinkagePtr kept = odDgCreateLinkage(shortRaw.data(), shortRaw.size());
    EXPECT_EQ(nameOf(kept.get()), "OdDgProxyLinkage");
    EXPECT_EQ(kept->toRawData(), shortRaw);
  }
}

TEST(DgLinkageObjects, NarrowStringTextsReadInTheHostsDefaultPage)
{
  OdDgModuleScope module;
  const struct
  {
    const char* name;
    Bytes text;
    const wchar_t* expected;
  } cases[] = {
      {"plain ASCII", {'a', 'b'}, L"ab"},
      {"UTF-8", {0xC3, 0xA9}, L"\u00E9"},
      {"Windows Latin", {'x', 0xE9}, L"x\u00E9"},
      // 0xFF then 0xF0 is no 16-bit mark: narrow bytes.
      {"0xFF 0xF0", {0xFF, 0xF0}, L"\u00FF\u00F0"},
      {"marked UTF-8", {0xFF, 0xFE, 0x01, 0x00, 0xC3, 0xA9}, L"\u00E9"},
      {"marked Windows Latin", {0xFF, 0xFE, 0x01, 0x00, 0xE9}, L"\u00E9"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes data;
    put32(data, 5);
    put32(data, static_cast<OdUInt32>(c.text.size()));
    data.insert(data.end(), c.text.begin(), c.text.end());
    while ((data.size() + 4) % 8)
      data.push_back(0);
    const Bytes raw = linkage(0x56D2, data);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(l.get());
    ASSERT_FALSE(s.isNull()) << nameOf(l.get());
    EXPECT_EQ(s->getStringId(), 5u);
    EXPECT_EQ(s->getString(), OdString(c.expected));
  }
}
