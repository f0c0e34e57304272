// The X-attribute factory and the reading and writing every kind offers:
// objects made from stored records, proxies for unknown handlers, objects
// stored back on elements, and the database handed to the reading.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgXAttributeCreation.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// GoogleTest builds a new fixture object for each test, so the module scope opens before a test
// body runs and closes after it. Smart pointers local to the body are gone by then, so no object
// outlives the scope it was made in.
class DgXAttributeFactory : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdBinaryData binary(const Bytes& bytes)
{
  OdBinaryData out;
  for (OdUInt8 b : bytes)
    out.append(b);
  return out;
}

Bytes plain(const OdBinaryData& data) { return Bytes(data.begin(), data.end()); }

// Gives back what writeRawData leaves in the buffer. The buffer starts with one byte already in
// it, so a kind that appended instead of replacing would come back one byte longer, with 0xEE in
// front, and fail the comparison.
Bytes written(const OdDgXAttribute& x)
{
  OdBinaryData out;
  out.append(OdUInt8(0xEE)); // what was there before goes
  x.writeRawData(out);
  return plain(out);
}

// Appends the low byte first, whatever the host's own order: 0x56D2003D goes out as 3D 00 D2 56.
void putU32(Bytes& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// Two bytes for each wchar_t, low byte first, then a zero unit. L"abc" gives 8 bytes: 61 00 62 00
// 63 00 00 00. The callers' counts include that zero unit.
Bytes utf16z(const std::wstring& text)
{
  Bytes out;
  for (wchar_t c : text)
  {
    out.push_back(static_cast<OdUInt8>(c));
    out.push_back(static_cast<OdUInt8>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Writes statedSize as given instead of working it out, so a case can state a count that disagrees
// with its payload.
Bytes framed(OdUInt32 format, const Bytes& payload, OdUInt32 statedSize, bool deflate)
{
  Bytes body = payload;
  if (deflate)
  {
    // compressBound gives the worst-case length and compress puts the real one back into n.
    // Without the second resize the unused tail of the buffer would follow the stream into the
    // record.
    uLongf n = compressBound(payload.size());
    body.resize(n);
    // An ASSERT macro would not compile here, since it returns without a value from a function
    // that has to return Bytes.
    EXPECT_EQ(compress(body.data(), &n, payload.data(), payload.size()), Z_OK);
    body.resize(n);
  }
  Bytes out;
  putU32(out, format);
  putU32(out, statedSize);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

constexpr OdUInt32 kUnknownHandler = 0x7F7E0003;
constexpr OdUInt32 kItemLibName = 0x56D2003D;
constexpr OdUInt32 kPrintStyle = 0x571A0001;
} // namespace

TEST_F(DgXAttributeFactory, UnknownHandlersGiveProxiesThatWriteBackTheirBytes)
{
  // The four records are empty, one byte, a few mixed bytes and 300 equal ones. A proxy has no
  // layout to hold them against, so each has to come back at its full length and unchanged.
  const Bytes cases[] = {Bytes(), Bytes({1}), Bytes({0, 0, 0, 0, 0xFF, 3, 9}), Bytes(300, 0xA5)};
  for (const Bytes& raw : cases)
  {
    OdDgXAttributePtr x = OdDgXAttribute::createFromRawData(kUnknownHandler, 12, binary(raw));
    ASSERT_FALSE(x.isNull());
    EXPECT_FALSE(OdDgProxyXAttribute::cast(x.get()).isNull());
    EXPECT_EQ(x->getHandlerId(), kUnknownHandler);
    EXPECT_EQ(x->getXAttributeId(), 12u);
    EXPECT_EQ(written(*x), raw);
  }
}

TEST_F(DgXAttributeFactory, RegisteredHandlersGiveTheirClassReadFromTheBytes)
{
  // The string kind: version 1, the byte count, "abc" and a zero unit.
  Bytes raw;
  // Three characters and the zero unit are 4 units, hence the byte count 8 in the second word.
  putU32(raw, 1);
  putU32(raw, 8);
  const Bytes text = utf16z(L"abc");
  raw.insert(raw.end(), text.begin(), text.end());
  OdDgXAttributePtr x = OdDgXAttribute::createFromRawData(kItemLibName, 3, binary(raw));
  OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(x.get());
  ASSERT_FALSE(s.isNull());
  EXPECT_TRUE(OdDgProxyXAttribute::cast(x.get()).isNull());
  EXPECT_EQ(s->getString(), OdString(L"abc"));
  EXPECT_EQ(written(*s), raw);

  // readData again replaces what the object held.
  Bytes other;
  putU32(other, 1);
  putU32(other, 4);
  const Bytes q = utf16z(L"q");
  other.insert(other.end(), q.begin(), q.end());
  // Reads into the object that already holds "abc". Were anything left of it, the string or the
  // shorter record written below would show it.
  s->readRawData(binary(other), nullptr);
  EXPECT_EQ(s->getString(), OdString(L"q"));
  EXPECT_EQ(written(*s), other);
}

TEST_F(DgXAttributeFactory, ObjectsStoredOnAnElementComeBackAsTheyWere)
{
  OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  ASSERT_FALSE(e.isNull());
  const Bytes raw = {5, 6, 7, 8, 9};
  OdDgXAttributePtr proxy = OdDgXAttribute::createFromRawData(kUnknownHandler, 4, binary(raw));
  EXPECT_EQ(e->addXAttribute(*proxy), 4u);

  // An empty record is enough to get an object of the string class. The cast result keeps the
  // object alive after the temporary pointer is gone.
  OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(
      OdDgXAttribute::createFromRawData(kItemLibName, 0, OdBinaryData()).get());
  ASSERT_FALSE(s.isNull());
  s->setString(L"Library");
  // Id 0 takes the handler's next free id.
  const OdUInt32 id = e->addXAttribute(*s);

  // The proxy is checked through the stored entries and the string through getXAttributeObjects,
  // so both ways of getting attributes back from an element are covered.
  const std::vector<OdDgXAttributeEntry> stored = e->getXAttributes(kUnknownHandler);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].xAttributeId, 4u);
  EXPECT_EQ(Bytes(stored[0].data.begin(), stored[0].data.end()), raw);

  const std::vector<OdDgXAttributePtr> back = e->getXAttributeObjects(kItemLibName);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->getXAttributeId(), id);
  OdSmartPtr<OdDgStringXAttribute> name = OdDgStringXAttribute::cast(back[0].get());
  ASSERT_FALSE(name.isNull());
  EXPECT_EQ(name->getString(), OdString(L"Library"));
  EXPECT_EQ(written(*name), written(*s));
}

TEST_F(DgXAttributeFactory, XmlTextIsInflatedUnlessItIsPlainWithAMatchingCount)
{
  // 22 characters and the zero unit make 23 units, so n is 46 and the cases that are off state 48.
  const Bytes units = utf16z(L"<PrintStyle Name=\"A\"/>");
  const OdUInt32 n = static_cast<OdUInt32>(units.size());
  struct Case
  {
    Bytes raw;
    bool readsText;
  } cases[] = {
      {framed(2, units, n, false), true},      // plain, count matches
      {framed(3, units, n, true), true},       // as written
      {framed(2, units, n, true), true},       // format 2, count of the plain text: inflated
      {framed(9, units, n, true), true},       // any other format: inflated
      {framed(3, units, n + 2, false), false}, // no zlib stream: no text
      {framed(2, units, n + 2, false), true},  // plain, count off: still its units
  };
  // The last two cases differ in their format word alone: the same 46 plain bytes under a count of
  // 48 give no text with format 3, but are still read as units with format 2. In both, the record
  // written back is the one read.
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgXmlXAttribute> x = OdDgXmlXAttribute::cast(
        OdDgXAttribute::createFromRawData(kPrintStyle, 1, binary(c.raw)).get());
    ASSERT_FALSE(x.isNull());
    EXPECT_EQ(x->getXmlString(), c.readsText ? OdString(L"<PrintStyle Name=\"A\"/>") : OdString());
    EXPECT_EQ(written(*x), c.raw);
  }
}

TEST_F(DgXAttributeFactory, TheDefaultTextStyleIsReadForTheDatabaseItIsGiven)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTextStyleTablePtr table = db->getTextStyleTable();
  ASSERT_FALSE(table.isNull());
  const std::vector<OdDgXAttributeEntry> stored =
      table->getXAttributes(OdDgDefaultTextStyleXAttribute::kHandlerId);
  ASSERT_EQ(stored.size(), 1u);
  const Bytes raw(stored[0].data.begin(), stored[0].data.end());

  // The same bytes are read once for a database and once for none. The style has to report the
  // database handed to the reading, and its null element id shows that it is not the table's own
  // record.
  OdDgDatabase* const databases[] = {db.get(), nullptr};
  for (OdDgDatabase* target : databases)
  {
    OdDgDefaultTextStyleXAttributePtr x = OdDgDefaultTextStyleXAttribute::cast(
        OdDgXAttribute::createFromRawData(OdDgDefaultTextStyleXAttribute::kHandlerId, stored[0].xAttributeId,
                                          binary(raw), target)
            .get());
    ASSERT_FALSE(x.isNull());
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::cast(x->getDefaultTextStyle().get());
    ASSERT_FALSE(style.isNull());
    EXPECT_TRUE(style->elementId().isNull());
    EXPECT_EQ(style->recordDatabase(), target);
    EXPECT_EQ(written(*x), raw);
  }

  // Bytes that make no text style keep the style read before.
  OdDgDefaultTextStyleXAttributePtr x = OdDgDefaultTextStyleXAttribute::createObject();
  x->readRawData(binary(raw), db.get());
  // Kept as a plain address and compared by identity, so a new style with equal contents would
  // fail the test. It is not dereferenced, which matters because it owns nothing.
  const OdDgElement* before = x->getDefaultTextStyle().get();
  ASSERT_NE(before, nullptr);
  x->readRawData(binary(Bytes({1, 2, 3})), db.get());
  EXPECT_EQ(x->getDefaultTextStyle().get(), before);
}
