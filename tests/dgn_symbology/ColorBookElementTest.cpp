// Colour book elements: their fields, name and entries, and how the entries
// travel through the colour book X-attributes.
#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "record/DgXAttributes.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
OdDgColorBookEntry entry(const char* name, OdUInt32 color)
{
  OdDgColorBookEntry e;
  e.name = OdString(name);
  e.color = color;
  return e;
}

// Builds an X-attribute payload along the write path: entries to XML, then XML to bytes. A failed
// write is recorded but does not stop the helper, so the bytes are still returned.
OdDgByteArray entriesData(const std::vector<OdDgColorBookEntry>& entries)
{
  std::vector<OdUInt8> data;
  EXPECT_TRUE(odDgWriteXmlXAttributeText(writeColorBookXml(entries), data));
  return OdDgByteArray(data.begin(), data.end());
}

// The reverse of entriesData(): bytes to XML text, then text to entries, so a test can look at
// what a save stored.
std::vector<OdDgColorBookEntry> entriesOf(const OdDgXAttributeEntry& x)
{
  std::vector<OdDgColorBookEntry> out;
  readColorBookXml(odDgReadXmlXAttributeText(std::vector<OdUInt8>(x.data.begin(), x.data.end())), out);
  return out;
}

// A stored colour book: head, the fields (0, 1, 2, ...) and 24 bytes of
// attribute area left zero.
std::vector<OdUInt8> bookRecord(std::size_t fieldBytes = 64)
{
  // Sizes here are in bytes, while the header counts 16-bit words from byte 4 on. With 64 field
  // bytes the record has 36 + 64 + 24 = 124 bytes, which gives (124 - 4) / 2 = 60 words to follow
  // and an attribute offset of (100 - 4) / 2 = 48.
  const std::size_t fixed = 36 + fieldBytes;
  std::vector<OdUInt8> r(fixed + 24, 0);
  putU16(r, 4, 66);
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));  // words to follow
  putU32(r, 12, static_cast<OdUInt32>((fixed - 4) / 2));    // attribute offset
  putU32(r, 16, 17);                                         // subtype
  r[20] = 0x51;                                              // handle
  for (std::size_t i = 0; i < fieldBytes; ++i)
    r[36 + i] = static_cast<OdUInt8>(i);
  return r;
}
} // namespace

// Every test of this fixture runs with the module loaded, which registers the X-attribute class
// that saving changed entries needs. The test without a module therefore stands outside it.
class ColorBookElement : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

TEST_F(ColorBookElement, ANewBookHasItsTypeAndSixtyFourZeroFieldBytes)
{
  OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
  EXPECT_EQ(book->getElementType(), 66);
  EXPECT_EQ(book->getElementSubType(), 17);
  EXPECT_EQ(book->getEntryCount(), 0u);
  EXPECT_EQ(book->rawFieldData(), OdDgByteArray(64, 0));
  OdDgByteArray written;
  book->writeRecord(written);
  // A 36-byte header and 64 field bytes, with no attribute area behind them.
  ASSERT_EQ(written.size(), 100u);
  EXPECT_EQ(OdDgByteArray(written.begin() + 36, written.end()), OdDgByteArray(64, 0));
  // Header flag bit 10 is clear, and the record says where its fields end.
  EXPECT_EQ(getU16(std::vector<OdUInt8>(written.begin(), written.end()), 2) & 0x0400, 0);
  // Both are (100 - 4) / 2 = 48, since without attributes the fields end where the record ends.
  EXPECT_EQ(book->displayHeader().attributeOffset, 48u);
  EXPECT_EQ(book->displayHeader().wordsToFollow, 48u);

  // The name is stored behind the fields: the record grows past 100 bytes while bytes 36 to 99
  // stay zero.
  book->setName(OdString("Book"));
  EXPECT_EQ(book->getName(), OdString("Book"));
  book->writeRecord(written);
  EXPECT_GT(written.size(), 100u);
  EXPECT_EQ(OdDgByteArray(written.begin() + 36, written.begin() + 100), OdDgByteArray(64, 0));
}

TEST_F(ColorBookElement, EntryOperationsKeepOrderAndRefuseIndexesPastTheEnd)
{
  OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
  book->addEntry(entry("a", 1));
  book->addEntry(entry("b", 2));
  book->addEntry(entry("c", 3));
  EXPECT_TRUE(book->areEntriesModified());
  // Deleting moves the later entries down by one, so "b" is now at index 0 and an index held from
  // before names another entry.
  book->deleteEntry(0);
  ASSERT_EQ(book->getEntryCount(), 2u);
  EXPECT_EQ(book->getEntry(0), entry("b", 2));
  EXPECT_EQ(book->getEntry(1), entry("c", 3));
  book->setEntry(1, entry("d", 4));
  EXPECT_EQ(book->getEntry(1), entry("d", 4));

  // Two entries are left, so 2 is the first index past the end and setting it must not append. The
  // calls are wrapped in functions so that one loop can check the error code and the unchanged
  // count for each.
  const struct
  {
    const char* what;
    std::function<void()> call;
  } refused[] = {
      {"get", [&] { book->getEntry(2); }},
      {"set", [&] { book->setEntry(2, entry("x", 9)); }},
      {"delete", [&] { book->deleteEntry(7); }},
  };
  for (const auto& r : refused)
  {
    SCOPED_TRACE(r.what);
    try
    {
      r.call();
      // Reached only when the call did not throw.
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
    EXPECT_EQ(book->getEntryCount(), 2u);
  }
}

TEST_F(ColorBookElement, StoredEntriesComeFromEveryXAttributeAndGoBackAsOneWhenChanged)
{
  const std::vector<OdUInt8> r = bookRecord();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
  book->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  const std::vector<OdDgColorBookEntry> first = {entry("r", 0x0000FF), entry("g", 0x00FF00), entry("b", 0xFF0000)};
  const std::vector<OdDgColorBookEntry> second = {entry("w", 0xFFFFFF), entry("k", 0)};
  // Both payloads go in under the same handler, and the book joins them in stored order: indexes 0
  // to 2 come from the first and 3 to 4 from the second.
  book->addXAttribute(OdDgColorBook::kEntriesHandlerId, 0, entriesData(first));
  book->addXAttribute(OdDgColorBook::kEntriesHandlerId, 0, entriesData(second));
  // Kept so that the set after an unchanged save can be compared with it byte for byte.
  const OdDgByteArray storedSet = book->xAttributeSet();

  // The fields as read, and five entries in the stored order.
  OdDgByteArray fields(64);
  for (int i = 0; i < 64; ++i)
    fields[i] = static_cast<OdUInt8>(i);
  EXPECT_EQ(book->rawFieldData(), fields);
  ASSERT_EQ(book->getEntryCount(), 5u);
  EXPECT_EQ(book->getEntry(1), entry("g", 0x00FF00));
  EXPECT_EQ(book->getEntry(3), entry("w", 0xFFFFFF));
  EXPECT_FALSE(book->areEntriesModified());

  // Unchanged, a save keeps both X-attributes and the record.
  book->prepareForSave();
  EXPECT_EQ(book->xAttributeSet(), storedSet);
  OdDgByteArray written;
  book->writeRecord(written);
  EXPECT_EQ(std::vector<OdUInt8>(written.begin(), written.end()), r);

  // Changed, one X-attribute holds all six.
  book->addEntry(entry("y", 0x00FFFF));
  // The rebuilt attribute has to replace both stored ones. If they stayed beside it, the next read
  // would join all three and give 5 + 6 = 11 entries.
  book->prepareForSave();
  const std::vector<OdDgXAttributeEntry> xs = book->getXAttributes(OdDgColorBook::kEntriesHandlerId);
  ASSERT_EQ(xs.size(), 1u);
  const std::vector<OdDgColorBookEntry> all = entriesOf(xs[0]);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1], entry("g", 0x00FF00));
  EXPECT_EQ(all[5], entry("y", 0x00FFFF));
  // The colour is written as decimal text with the low byte first, so 0x00FF00 appears as
  // (0,255,0). A result of -1 from find() would mean that the text is absent.
  EXPECT_NE(odDgReadXmlXAttributeText(std::vector<OdUInt8>(xs[0].data.begin(), xs[0].data.end())).find(L"(0,255,0)"), -1);
  // A second save builds the same X-attribute again, not a second one.
  book->prepareForSave();
  EXPECT_EQ(book->getXAttributes(OdDgColorBook::kEntriesHandlerId).size(), 1u);

  // Read again, the book has the six entries.
  OdSmartPtr<OdDgColorBook> again = OdDgColorBook::createObject();
  // The record bytes do not carry the X-attributes, so the set has to be handed over separately
  // before the entries can be seen.
  again->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  again->setXAttributeSet(book->xAttributeSet());
  EXPECT_EQ(again->getEntryCount(), 6u);
}

TEST_F(ColorBookElement, ARecordTooShortForItsFieldsStillReadsAndWritesBack)
{
  // With 20 field bytes the record has 36 + 20 + 24 = 80 bytes, so only 44 follow the header where
  // the fields alone need 64.
  const std::vector<OdUInt8> r = bookRecord(20);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
  ASSERT_NO_THROW(book->readRecord(key, r.data(), static_cast<OdUInt32>(r.size())));
  // The fields are not filled in part: the 20 bytes present hold 0 to 19, yet all 64 read as zero.
  EXPECT_EQ(book->rawFieldData(), OdDgByteArray(64, 0));
  OdDgByteArray written;
  book->writeRecord(written);
  // The original bytes are written back, not the zero fields, so reading and saving a short record
  // loses nothing.
  EXPECT_EQ(std::vector<OdUInt8>(written.begin(), written.end()), r);
}

// A suite name of its own is needed, since GoogleTest does not allow TEST and TEST_F in one suite.
TEST(ColorBookElementNoModule, WithoutTheXAttributeClassASaveKeepsTheStoredEntries)
{
  // No module: the colour book X-attribute class is not registered.
  ASSERT_EQ(OdDgColorBookXAttribute::desc(), nullptr);
  OdSmartPtr<OdDgColorBook> made = OdRxObjectImpl<OdDgColorBook>::createObject();
  // Refers to the object that `made` holds, so `made` has to live as long as `book` is used.
  OdDgColorBook& book = *made;
  // Stored as read from a file: without the module no set can be made by
  // adding to it.
  OdDgRawXAttributeSet set;
  OdDgXAttributeEntry read;
  read.handlerId = OdDgColorBook::kEntriesHandlerId;
  const OdDgByteArray data = entriesData({entry("r", 0xFF)});
  read.data.assign(data.begin(), data.end());
  set.add(read);
  const OdDgXAttributeBytes bytes = set.toBytes();
  book.setXAttributeSet(OdDgByteArray(bytes.begin(), bytes.end()));
  const OdDgByteArray stored = book.xAttributeSet();
  ASSERT_FALSE(stored.empty());
  // The change is what makes the save rebuild the attribute; with unmodified entries
  // prepareForSave() keeps the stored set and would not need the class.
  book.addEntry(entry("g", 0xFF00));
  try
  {
    book.prepareForSave();
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  // The error has to come before the stored attribute is removed, or a failed save would lose the
  // entries that were read.
  EXPECT_EQ(book.xAttributeSet(), stored);
}
