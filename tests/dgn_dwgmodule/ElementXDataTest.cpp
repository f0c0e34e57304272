// Drawing-style XData on DGN elements through the module: the chain given
// comes back the same, the linkage 22244 holds it in the file's record
// form, applications merge by name, and stored payloads that are short,
// odd or hostile read as far as they are sound and never make records.
#include <cstring>

#include "DwgModuleTestKit.h"
#include "OdError.h"
#include "elements/DgElementXData.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"

using namespace dwgtest;

namespace
{
// The linkage number 22244 in hexadecimal.
constexpr OdUInt16 kXData = 0x56E4;

struct XData : public ModuleTest
{
  // Declared before the database and the line, so it is destroyed after both.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdSmartPtr<OdDgLine3d> line;

  void SetUp() override
  {
    // Loads the module first, because XData on elements is read and written through it.
    ModuleTest::SetUp();
    db = services->createDatabase();
    db->initialize();
    // These two are the only applications in the new database's table, which is why the tests can
    // count on 2 records. A chain that names any other is refused.
    db->addRegAppName(OdString("SURVEY"));
    db->addRegAppName(OdString("ROADS"));
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString("Walls"), 77);
    // The level joins the database under the table's element before it is appended to the table as
    // a record. Items of type 1003 are later matched against its name.
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    // The line must belong to a database, since application and level names are looked up in that
    // database's tables.
    db->models().front()->addElement(line.get());
  }

  OdUInt64 appHandle(const char* name) const
  {
    OdDgElementPtr table = db->getRegAppTable(kDgOpenForRead);
    return odDgTableGetAt(table.get(), OdString(name)).getHandle();
  }
  // Opens the table anew on each call, so a record made by a read in between is counted.
  std::size_t regAppCount() const
  {
    OdDgElementPtr table = db->getRegAppTable(kDgOpenForRead);
    return static_cast<OdDgTable*>(table.get())->getRecordCount();
  }
  // The payload of the first linkage 22244 (after the linkage's header).
  std::vector<OdUInt8> payload() const
  {
    // Only the first linkage of this number is looked at, and an element with none gives an empty
    // vector.
    const auto linkages = line->linkages().linkages(kXData);
    if (linkages.empty())
      return {};
    return std::vector<OdUInt8>(linkages.front()->begin() + 4, linkages.front()->end());
  }
  void storePayload(const std::vector<OdUInt8>& bytes)
  {
    // Older linkages go first, because payload() looks at the first one and the test means this
    // payload to be the only one.
    line->removeLinkages(kXData);
    ASSERT_EQ(line->addRawLinkage(kXData, bytes.data(), bytes.size()), eOk);
  }
};

// Links the items in the order given and returns the head, or null for an empty list. The links
// keep the later items alive, so the caller needs to hold only the head. In a call such as
// chain(...).get() the temporary lives until the whole statement ends, which covers the call that
// uses it.
OdResBufPtr chain(std::initializer_list<OdResBufPtr> items)
{
  OdResBufPtr head;
  OdResBuf* tail = nullptr;
  for (const OdResBufPtr& rb : items)
  {
    if (tail)
      tail = tail->setNext(rb.get());
    else
      tail = (head = rb).get();
  }
  return head;
}

OdResBufPtr text(int code, const wchar_t* value)
{
  return OdResBuf::newRb(code, OdString(value));
}

// Takes only the type and the string of each item. Numbers, points and handles show as an empty
// string, so tests must check those values on their own. A null chain gives an empty list, which
// is how "no XData" compares.
std::vector<std::pair<int, OdString>> groups(const OdResBuf* rb)
{
  std::vector<std::pair<int, OdString>> out;
  for (; rb; rb = rb->next())
    out.emplace_back(rb->restype(), rb->getString());
  return out;
}

// Record bytes of the file form: code, count, reserved, value.
void putRecord(std::vector<OdUInt8>& out, OdUInt16 code, const std::vector<OdUInt8>& value, int count = -1)
{
  // A negative count means the true size of the value. Any other count is written as it stands, so
  // a record can claim more bytes than it has. Code and count go low byte first: 1070 with {7, 0}
  // becomes 2E 04 02 00, four zeros, then 07 00.
  const OdUInt16 n = OdUInt16(count < 0 ? value.size() : std::size_t(count));
  out.push_back(OdUInt8(code));
  out.push_back(OdUInt8(code >> 8));
  out.push_back(OdUInt8(n));
  out.push_back(OdUInt8(n >> 8));
  out.insert(out.end(), 4, 0);
  out.insert(out.end(), value.begin(), value.end());
}

// Eight bytes, the highest first, by shifts of 56 down to 0. Handles of applications use this
// order, while codes, counts, the length word and 16-bit values have their low byte first.
std::vector<OdUInt8> bigEndian(OdUInt64 handle)
{
  std::vector<OdUInt8> b;
  for (int i = 7; i >= 0; --i)
    b.push_back(OdUInt8(handle >> (8 * i)));
  return b;
}

// Puts the length word, low byte first, before the records. It counts the records and not its own
// four bytes. A length of 0 or more replaces the true one, so that a test can store a word that
// disagrees with its data.
std::vector<OdUInt8> withLength(std::vector<OdUInt8> records, int length = -1)
{
  const OdUInt32 n = OdUInt32(length < 0 ? records.size() : std::size_t(length));
  std::vector<OdUInt8> out = {OdUInt8(n), OdUInt8(n >> 8), OdUInt8(n >> 16), OdUInt8(n >> 24)};
  out.insert(out.end(), records.begin(), records.end());
  return out;
}
} // namespace

TEST_F(XData, EveryItemTypeComesBackAsItWasGiven)
{
  OdResBufPtr point = OdResBuf::newRb(1010, OdGePoint3d(1, 2, 3));
  OdResBufPtr binary = OdResBuf::newRb(1004, std::vector<OdUInt8>{1, 2, 250});
  OdResBufPtr handle = OdResBuf::newRb(1005);
  handle->setHandle(0x1A2);
  // The closing 1002 item opens a brace that nothing closes. It must come back like the rest, so
  // the chain is not checked for balance.
  OdResBufPtr given = chain({text(1001, L"SURVEY"), text(1000, L"abc"), OdResBuf::newRb(1040, 2.5),
                             OdResBuf::newRb(1070, OdInt16(-3)), OdResBuf::newRb(1071, OdInt64(70000)), point,
                             binary, handle, text(1003, L"Walls"), text(1002, L"{")});
  ASSERT_TRUE(odDgElementSetXData(line.get(), given.get()));
  OdResBufPtr back = OdResBuf::cast(odDgElementXData(line.get(), OdString("SURVEY")).get());
  ASSERT_FALSE(back.isNull());
  // Covers types, order and strings, and with them the last two items, 1003 and 1002. The walk
  // below checks the values that groups() can't show.
  EXPECT_EQ(groups(back.get()), groups(given.get()));
  const OdResBuf* rb = back->next();
  EXPECT_EQ(rb->getString(), OdString("abc"));
  rb = rb->next();
  EXPECT_EQ(rb->getDouble(), 2.5);
  rb = rb->next();
  EXPECT_EQ(rb->getInt16(), -3);
  rb = rb->next();
  // 70000 does not fit in 16 bits: cut down it would read 4464, so this also shows that the full
  // 32-bit width is kept.
  EXPECT_EQ(rb->getInt32(), 70000);
  rb = rb->next();
  EXPECT_TRUE(rb->getPoint3d().isEqualTo(OdGePoint3d(1, 2, 3)));
  rb = rb->next();
  EXPECT_EQ(rb->getBinaryChunk(), (std::vector<OdUInt8>{1, 2, 250}));
  rb = rb->next();
  EXPECT_EQ(rb->getHandle(), 0x1A2u);

  // The file form: the application record with its handle most significant
  // byte first, then "abc" with its zero byte counted.
  const std::vector<OdUInt8> bytes = payload();
  // Four bytes of length word, 16 for the application record (8 of header, 8 of handle) and 12 for
  // the text record (8 of header, 4 of text).
  ASSERT_GE(bytes.size(), 4u + 16u + 12u);
  const OdUInt32 length = OdUInt32(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24));
  // The length word leaves out its own four bytes, so it must be smaller than the payload.
  EXPECT_LT(length, bytes.size());
  std::vector<OdUInt8> expected;
  putRecord(expected, 1001, bigEndian(appHandle("SURVEY")));
  putRecord(expected, 1000, {'a', 'b', 'c', 0});
  // Compares just the first two records after the length word. The later items are checked through
  // the chain read back.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 4));
}

// A 32-bit value closing the data is read from its own four bytes (it
// read eight, past the end of the items), with its sign.
TEST_F(XData, ALongIntegerLastInTheDataReadsFromItsOwnBytes)
{
  OdResBufPtr given = chain({text(1001, L"SURVEY"), OdResBuf::newRb(1071, OdInt64(-70000))});
  ASSERT_TRUE(odDgElementSetXData(line.get(), given.get()));
  OdResBufPtr back = OdResBuf::cast(odDgElementXData(line.get(), OdString("SURVEY")).get());
  ASSERT_FALSE(back.isNull());
  ASSERT_NE(back->next(), nullptr);
  EXPECT_EQ(back->next()->getInt32(), -70000);
  // The chain ends after the one value, so nothing past it was read as a further item.
  EXPECT_EQ(back->next()->next(), nullptr);
}

TEST_F(XData, TheApplicationHandleIsStoredMostSignificantByteFirst)
{
  // A handle of 0x1A2 read from a record is the application of that handle.
  const OdUInt64 survey = appHandle("SURVEY");
  std::vector<OdUInt8> records;
  putRecord(records, 1001, bigEndian(survey));
  putRecord(records, 1070, {7, 0});
  storePayload(withLength(records));
  // Asks in lower case. The match ignores case, and the answer carries the name as the table
  // spells it.
  OdResBufPtr back = dwg()->getXData(line.get(), OdString("survey"));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getString(), OdString("SURVEY"));
  EXPECT_EQ(back->next()->getInt16(), 7);
  // Checks the helper itself, since the stored record above was built with it and an error in its
  // byte order could hide there.
  EXPECT_EQ(bigEndian(0x1A2), (std::vector<OdUInt8>{0, 0, 0, 0, 0, 0, 0x01, 0xA2}));
}

TEST_F(XData, ALayerNameItemNamesALevelOrNothing)
{
  ASSERT_TRUE(odDgElementSetXData(line.get(), chain({text(1001, L"SURVEY"), text(1003, L"Walls"),
                                                     text(1003, L"Missing")}).get()));
  OdResBufPtr back = dwg()->getXData(line.get(), OdString("SURVEY"));
  ASSERT_FALSE(back.isNull());
  // The item for the missing level keeps its place with an empty string. It is neither dropped nor
  // a reason to refuse the chain.
  EXPECT_EQ(groups(back.get()), (std::vector<std::pair<int, OdString>>{
                                    {1001, OdString("SURVEY")}, {1003, OdString("Walls")}, {1003, OdString()}}));
  // The missing level's record holds nothing at all.
  std::vector<OdUInt8> expected;
  putRecord(expected, 1001, bigEndian(appHandle("SURVEY")));
  putRecord(expected, 1003, {'W', 'a', 'l', 'l', 's', 0});
  putRecord(expected, 1003, {});
  // Compares the whole payload with its length word: 16 + 14 + 8 makes 38 bytes of records and 42
  // in all. The name Walls takes six bytes because its closing zero is counted.
  EXPECT_EQ(payload(), withLength(expected));
}

TEST_F(XData, ApplicationsMergeByNameAndAnEmptyNameAsksForAll)
{
  ASSERT_TRUE(odDgElementSetXData(line.get(), chain({text(1001, L"SURVEY"), text(1000, L"north"),
                                                     text(1001, L"ROADS"), text(1000, L"A1")}).get()));
  // Applications come back in the order in which the chain gave them, each with its items behind
  // its own 1001 item.
  EXPECT_EQ(groups(dwg()->getXData(line.get(), OdString()).get()),
            (std::vector<std::pair<int, OdString>>{{1001, OdString("SURVEY")},
                                                   {1000, OdString("north")},
                                                   {1001, OdString("ROADS")},
                                                   {1000, OdString("A1")}}));
  // A group replaces its application's items in place; the element's own
  // setter stores through the same extension.
  line->setXData(chain({text(1001, L"survey"), text(1000, L"south"), text(1000, L"east")}).get());
  // The lower-case name met the stored SURVEY group, which keeps its first place and its spelling.
  // Its items are replaced as a whole, so "north" is gone and is not mixed with the new ones.
  EXPECT_EQ(groups(dwg()->getXData(line.get(), OdString()).get()),
            (std::vector<std::pair<int, OdString>>{{1001, OdString("SURVEY")},
                                                   {1000, OdString("south")},
                                                   {1000, OdString("east")},
                                                   {1001, OdString("ROADS")},
                                                   {1000, OdString("A1")}}));
  // Its 1001 item alone removes it and keeps the others.
  line->setXData(chain({text(1001, L"SURVEY")}).get());
  // A removed application reads as a null chain, not as a lone 1001 item.
  EXPECT_TRUE(dwg()->getXData(line.get(), OdString("SURVEY")).isNull());
  EXPECT_EQ(groups(dwg()->getXData(line.get(), OdString()).get()),
            (std::vector<std::pair<int, OdString>>{{1001, OdString("ROADS")}, {1000, OdString("A1")}}));
  // Removing the last one leaves no linkage; a null chain removes every one.
  ASSERT_TRUE(odDgElementSetXData(line.get(), chain({text(1001, L"ROADS")}).get()));
  EXPECT_FALSE(line->hasLinkage(kXData));
  // A length word of 1 and two loose bytes hold no application record, so the removal below can't
  // depend on the payload being readable.
  const OdUInt8 junk[6] = {1, 0, 0, 0, 9, 9};
  line->addRawLinkage(kXData, junk, sizeof junk);
  // The second copy is there to show that a null chain clears all linkages of this number and not
  // just the first.
  line->addRawLinkage(kXData, junk, sizeof junk);
  ASSERT_TRUE(odDgElementSetXData(line.get(), nullptr));
  EXPECT_FALSE(line->hasLinkage(kXData));
}

TEST_F(XData, OneApplicationTakesAtMost16383ItemBytes)
{
  // A text item takes its code, its count and its bytes.
  const auto items = [](std::size_t chars) { return chain({text(1001, L"SURVEY"), text(1000, OdString(std::wstring(chars, L'x').c_str()).c_str())}); };
  // 16379 characters and four bytes for code and count make exactly 16383. That this passes shows
  // that neither the text's closing zero nor the 1001 item counts towards the limit.
  EXPECT_NO_THROW(dwg()->setXData(line.get(), items(16383 - 4).get()));
  try
  {
    // One character more: 16380 + 4 = 16384, the smallest size over the limit.
    dwg()->setXData(line.get(), items(16384 - 4).get());
    // Reached only when nothing was thrown, since an exception jumps past it to the handler below.
    ADD_FAILURE() << "16384 item bytes were accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eXdataSizeExceeded);
  }
  // The refused chain left the accepted one in place.
  OdResBufPtr kept = dwg()->getXData(line.get(), OdString("SURVEY"));
  ASSERT_FALSE(kept.isNull());
  EXPECT_EQ(kept->next()->getString().getLength(), 16383 - 4);
}

TEST_F(XData, RefusedChainsLeaveTheLinkagesAsTheyWere)
{
  ASSERT_TRUE(odDgElementSetXData(line.get(), chain({text(1001, L"SURVEY"), text(1000, L"north")}).get()));
  // The stored bytes are kept so that each refusal can be compared with them exactly, and not just
  // by the items that read back.
  const std::vector<OdUInt8> before = payload();
  // One chain breaks the rule that items must follow a 1001 item, the other names an application
  // that is not registered. Each has its own error code.
  const struct
  {
    const char* what;
    OdResBufPtr chain;
    OdResult code;
  } cases[] = {
      {"no application first", chain({text(1000, L"north"), text(1001, L"SURVEY")}), eInvalidResBuf},
      {"an application the table lacks", chain({text(1001, L"NOBODY"), text(1000, L"x")}), eRegappIdNotFound},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    try
    {
      // Calls the module directly because the refusal arrives here as an exception with a code,
      // which the test compares.
      dwg()->setXData(line.get(), c.chain.get());
      ADD_FAILURE() << "accepted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code);
    }
    // The bytes are unchanged after each case, so a chain must be checked in full before anything
    // is written.
    EXPECT_EQ(payload(), before);
  }
  // Still the two from SetUp: setting XData for an unknown name does not register it.
  EXPECT_EQ(regAppCount(), 2u);
}

TEST_F(XData, StoredPayloadsReadAsFarAsTheyAreSound)
{
  const OdUInt64 survey = appHandle("SURVEY");
  std::vector<OdUInt8> app;
  putRecord(app, 1001, bigEndian(survey));
  // Builds on a copy of the application record, so every case starts from the same valid 16 bytes.
  const auto plus = [&](std::vector<OdUInt8> tail) {
    std::vector<OdUInt8> r = app;
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
  };
  std::vector<OdUInt8> int16;
  putRecord(int16, 1070, {5, 0});
  std::vector<OdUInt8> wideInt16;  // a 16-bit value in a 4-byte record
  // The value is the first two bytes. The filler 0xEE would show if more were taken, and the next
  // record starts only after all four.
  putRecord(wideInt16, 1070, {6, 0, 0xEE, 0xEE});
  std::vector<OdUInt8> shortDouble;  // a double in 2 bytes
  putRecord(shortDouble, 1040, {1, 2});
  std::vector<OdUInt8> textHandle;  // a handle that is not the 8-byte integer
  putRecord(textHandle, 1005, {'1', 'A', '2'});
  std::vector<OdUInt8> unknown;
  putRecord(unknown, 1006, {1, 2});
  std::vector<OdUInt8> overlong;  // a text counting more bytes than are left
  putRecord(overlong, 1000, {'a', 'b'}, 200);
  std::vector<OdUInt8> stray;
  // A sound text record, but with no application record before it to belong to.
  putRecord(stray, 1000, {'x', 0});
  // The application and the 16-bit record take 16 + 10 = 26 bytes, so the payload has 30. A length
  // word of 0 or 30 gives no XData, while 28 is past the records but below 30 and still reads.
  // When a record ends the application, the items before it stay and those after it are lost: the
  // second 5 never appears. The last case keeps 10 of 16 bytes, a header and two bytes of the
  // handle.
  const struct
  {
    const char* what;
    std::vector<OdUInt8> payload;
    std::vector<std::pair<int, OdString>> expected;  // empty: no XData
    std::vector<OdInt16> ints;                       // the 1070 values, in order
  } cases[] = {
      {"length word 0", withLength(plus(int16), 0), {}, {}},
      {"length word at the payload's size", withLength(plus(int16), int(plus(int16).size() + 4)), {}, {}},
      {"length word beyond the records", withLength(plus(int16), int(plus(int16).size() + 2)),
       {{1001, OdString("SURVEY")}, {1070, OdString()}}, {5}},
      {"first record no application", withLength(stray), {}, {}},
      {"records advance by their count", withLength(plus([&] { auto r = wideInt16; r.insert(r.end(), int16.begin(), int16.end()); return r; }())),
       {{1001, OdString("SURVEY")}, {1070, OdString()}, {1070, OdString()}}, {6, 5}},
      {"a value shorter than its type ends the application",
       withLength(plus([&] { auto r = int16; r.insert(r.end(), shortDouble.begin(), shortDouble.end()); r.insert(r.end(), int16.begin(), int16.end()); return r; }())),
       {{1001, OdString("SURVEY")}, {1070, OdString()}}, {5}},
      {"an unknown type ends the application",
       withLength(plus([&] { auto r = int16; r.insert(r.end(), unknown.begin(), unknown.end()); r.insert(r.end(), int16.begin(), int16.end()); return r; }())),
       {{1001, OdString("SURVEY")}, {1070, OdString()}}, {5}},
      {"a count beyond the bytes ends the application",
       withLength(plus([&] { auto r = int16; r.insert(r.end(), overlong.begin(), overlong.end()); return r; }())),
       {{1001, OdString("SURVEY")}, {1070, OdString()}}, {5}},
      {"a handle in another encoding is none", withLength(plus(textHandle)),
       {{1001, OdString("SURVEY")}, {1005, OdString()}}, {}},
      {"an application record cut short", withLength(std::vector<OdUInt8>(app.begin(), app.begin() + 10)), {}, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Replaces the payload of the case before, so the cases don't build on each other.
    storePayload(c.payload);
    OdResBufPtr back = dwg()->getXData(line.get(), OdString());
    // A null answer and an empty expected list compare as equal here, which covers the cases
    // without XData.
    EXPECT_EQ(groups(back.get()), c.expected);
    std::vector<OdInt16> ints;
    for (const OdResBuf* rb = back.get(); rb; rb = rb->next())
    {
      if (rb->restype() == 1070)
        ints.push_back(rb->getInt16());
      // A 1005 item whose value isn't in the eight-byte form stays in the chain, but its handle
      // reads as 0.
      if (rb->restype() == 1005)
        EXPECT_EQ(rb->getHandle(), 0u);
    }
    // Needed beside the comparison of groups, where each 1070 item shows only an empty string.
    EXPECT_EQ(ints, c.ints);
  }
}

TEST_F(XData, AnApplicationOfAnUnknownHandleGetsOneRecordNamedAfterIt)
{
  std::vector<OdUInt8> records;
  // No application record has this handle, so the read has to make one.
  putRecord(records, 1001, bigEndian(0x7FFF1234));
  putRecord(records, 1000, {'k', 'e', 'p', 't', 0});
  storePayload(withLength(records));
  // Counted before the first read, since reading alone adds a record.
  const std::size_t apps = regAppCount();
  // The first read makes the record, the second finds it.
  for (int read = 0; read < 2; ++read)
  {
    SCOPED_TRACE(read);
    OdResBufPtr back = dwg()->getXData(line.get(), OdString());
    EXPECT_EQ(groups(back.get()),
              (std::vector<std::pair<int, OdString>>{{1001, OdString("_APP7FFF1234")}, {1000, OdString("kept")}}));
    EXPECT_EQ(regAppCount(), apps + 1);
    // The made record can be asked for by name like a registered one, again in any case.
    EXPECT_FALSE(dwg()->getXData(line.get(), OdString("_app7fff1234")).isNull());
  }
  OdDgElementPtr table = db->getRegAppTable(kDgOpenForRead);
  const OdDgElementId made = static_cast<OdDgTable*>(table.get())->getAt(OdString("_APP7FFF1234"));
  ASSERT_FALSE(made.isNull());
  // Another application's change writes the application under the handle
  // of its record.
  ASSERT_TRUE(odDgElementSetXData(line.get(), chain({text(1001, L"SURVEY"), text(1000, L"north")}).get()));
  std::vector<OdUInt8> rewritten;
  // The made record has a handle of its own, so the stored 0x7FFF1234 is replaced by it once the
  // linkage is written anew.
  putRecord(rewritten, 1001, bigEndian(made.getHandle()));
  putRecord(rewritten, 1000, {'k', 'e', 'p', 't', 0});
  const std::vector<OdUInt8> bytes = payload();
  // Searches the whole payload, since the test doesn't fix where this application stands beside
  // SURVEY.
  EXPECT_TRUE(std::search(bytes.begin(), bytes.end(), rewritten.begin(), rewritten.end()) != bytes.end());
  // Writing finds the record that the reads made and adds no other.
  EXPECT_EQ(regAppCount(), apps + 1);
}

TEST_F(XData, AnElementOutsideADatabaseTakesNoXData)
{
  OdSmartPtr<OdDgLine3d> loose = OdDgLine3d::createObject();
  // Reading gives null without an error, whereas the write below throws.
  EXPECT_TRUE(dwg()->getXData(loose.get(), OdString()).isNull());
  try
  {
    dwg()->setXData(loose.get(), chain({text(1001, L"SURVEY"), text(1000, L"north")}).get());
    ADD_FAILURE() << "accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  // The refused write left no linkage behind, not even an empty one.
  EXPECT_FALSE(loose->hasLinkage(kXData));
}

// A plain test without the fixture, because ModuleTest would load the module.
TEST(XDataWithoutModule, ElementsReportNoXDataWhileTheModuleIsNotLoaded)
{
  // Starts the DGN library alone. Databases, elements and raw linkages work without the module,
  // and only XData needs it.
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  db->models().front()->addElement(line.get());
  std::vector<OdUInt8> records;
  putRecord(records, 1001, bigEndian(1));
  putRecord(records, 1070, {5, 0});
  const std::vector<OdUInt8> bytes = withLength(records);
  line->addRawLinkage(kXData, bytes.data(), bytes.size());
  // The linkage is there, but without the module there is nothing to read it, so the answer is
  // null and no error.
  EXPECT_TRUE(odDgElementXData(line.get(), OdString()).isNull());
  OdResBufPtr one = OdResBuf::newRb(1001, OdString(L"SURVEY"));
  // The setter reports the missing module by returning false, not by throwing.
  EXPECT_FALSE(odDgElementSetXData(line.get(), one.get()));
  // The stored linkage outlasts the failed call, so a program without the module does not lose
  // XData already in the file.
  EXPECT_TRUE(line->hasLinkage(kXData));
}
