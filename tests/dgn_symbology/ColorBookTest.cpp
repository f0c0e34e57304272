/*
 * Tests the colour book's own data and the table that finds books in a database. The first three
 * tests work on OdDgColorBookImpl alone: its 64 field bytes, its entry list with the modified mark
 * that decides whether a write rebuilds the entries, and the text form of a colour. The last test
 * needs a loaded module and an initialized database, because it creates real elements and looks
 * them up by name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "levels/DgColorBook.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// Turns a throw into its error code so that it can be compared in one expression; eOk means
// nothing was thrown. Exceptions other than OdError pass through and fail the test.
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

OdDgColorBookEntry entry(const char* name, OdUInt32 color)
{
  OdDgColorBookEntry e;
  e.name = name;
  e.color = color;
  return e;
}
} // namespace

TEST(ColorBook, RawDataAndEntries)
{
  OdDgColorBookImpl book;
  EXPECT_EQ(book.rawData(), OdDgByteArray(64, 0));
  // Six bytes more than the fields take: only the first 64 are read and written back.
  OdDgByteArray raw(70);
  for (std::size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<OdUInt8>(i);
  book.readFields(raw.data(), raw.size());
  OdDgByteArray out;
  book.writeFields(out);
  EXPECT_EQ(out, OdDgByteArray(raw.begin(), raw.begin() + 64));
  // One byte short is refused before anything is copied, so the last field byte keeps its 63 from
  // the earlier read.
  EXPECT_EQ(codeOf([&] { book.readFields(raw.data(), 63); }), eEndOfFile);
  EXPECT_EQ(book.rawData()[63], 63);

  EXPECT_FALSE(book.entriesModified());
  book.addEntry(entry("Red", 0x0000FF));
  book.addEntry(entry("Green", 0x00FF00));
  book.addEntry(entry("Blue", 0xFF0000));
  EXPECT_TRUE(book.entriesModified());
  book.deleteEntry(0);
  EXPECT_EQ(book.getEntry(0).name, OdString("Green"));
  book.setEntry(1, entry("Navy", 0x800000));
  EXPECT_EQ(book.getEntry(1).color, 0x800000u);
  // The element type is spelled out because each lambda has a type of its own and no common one
  // could be deduced. After one deletion two entries are left, which makes 2 the first invalid
  // index.
  for (const std::function<void()>& bad :
       std::initializer_list<std::function<void()>>{[&] { book.getEntry(2); }, [&] { book.setEntry(2, entry("x", 1)); },
                                                    [&] { book.deleteEntry(2); }})
    EXPECT_EQ(codeOf(bad), eInvalidIndex);
  EXPECT_EQ(book.getEntryCount(), 2u);
}

TEST(ColorBook, ReadingAgainReplacesTheEntries)
{
  const std::vector<std::vector<OdDgColorBookEntry>> stored = {{entry("A", 1), entry("B", 2)}, {entry("C", 3)}};
  OdDgColorBookImpl book;
  book.addEntry(entry("stale", 9));
  // Loading replaces the list and clears the modified mark that the "stale" entry set. The second
  // load must again give 2 + 1 = 3 entries, not 6.
  book.loadEntries(stored);
  book.loadEntries(stored);
  ASSERT_EQ(book.getEntryCount(), 3u);
  EXPECT_EQ(book.getEntry(2).name, OdString("C"));
  EXPECT_FALSE(book.entriesModified());
  std::vector<OdDgColorBookEntry> out;
  EXPECT_FALSE(book.entriesToWrite(out));       // written back as read
  book.addEntry(entry("D", 4));
  ASSERT_TRUE(book.entriesToWrite(out));
  EXPECT_EQ(out.size(), 4u);
  // Asking for the entries does not clear the modified mark.
  EXPECT_TRUE(book.entriesToWrite(out));        // every later write rebuilds too
}

TEST(ColorBook, ColorTexts)
{
  // Red is the lowest byte, so 0x00030201 reads (1,2,3). The highest byte does not appear in the
  // text, as the next value shows.
  EXPECT_EQ(OdDgColorBookImpl::formatColor(0x00030201), OdString("(1,2,3)"));
  EXPECT_EQ(OdDgColorBookImpl::formatColor(0xFFFFFFFF), OdString("(255,255,255)"));
  OdUInt32 c = 0;
  ASSERT_TRUE(OdDgColorBookImpl::parseColor("(1,2,3)", c));
  EXPECT_EQ(c, 0x00030201u);
  ASSERT_TRUE(OdDgColorBookImpl::parseColor(OdDgColorBookImpl::formatColor(0x00C08040), c));
  EXPECT_EQ(c, 0x00C08040u);
  for (const char* bad : {"", "(1,2)", "1,2,3", "(a,b,c)", "(1,2,3"})
  {
    // A value that no text here produces: it must still be there after a refusal, so callers can
    // rely on the output being untouched.
    OdUInt32 keep = 77;
    EXPECT_FALSE(OdDgColorBookImpl::parseColor(OdString(bad), keep)) << bad;
    EXPECT_EQ(keep, 77u);
  }
}

TEST(ColorBook, TableFindsBooksByExactName)
{
  // Locals are destroyed in reverse order, so the module, declared first, outlives the database
  // and the elements made below.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgColorBookTablePtr table = db->getColorBookTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // An element that is not a colour book, kept for the checks on foreign members at the end.
  OdDgElementPtr a = odDgCreateElementFromRecord(odDgCreateLevelRecord("x", 1)->recordBytes());
  // Books made from records of type 66, subtype 17.
  auto makeBook = [&](const char* name) {
    OdRxObjectPtr made = OdDgColorBook::desc()->create();
    OdDgElementPtr book = OdDgElement::cast(made.get());
    EXPECT_FALSE(book.isNull());
    book->setStringLinkageText(1, OdString(name));
    // The book enters the database before the table, because the table is given only its id and
    // has to reach the name through it.
    db->addElement(book.get(), 0);
    table->add(book->elementId());
    return book;
  };
  OdDgElementPtr first = makeBook("Pantone");
  OdDgElementPtr second = makeBook("pantone");
  // The names differ only in case, so a lookup that ignored case would give one book for both.
  EXPECT_EQ(table->getAt(OdString("pantone")), second->elementId());
  EXPECT_EQ(table->getAt(OdString("Pantone")), first->elementId());
  EXPECT_TRUE(table->getAt(OdString("RAL")).isNull());
  // A colour book added as an element joins the table; anything else is
  // left out without an error.
  OdRxObjectPtr made = OdDgColorBook::desc()->create();
  OdDgElementPtr third = OdDgElement::cast(made.get());
  third->setStringLinkageText(1, OdString("RAL"));
  db->addElement(third.get(), 0);
  const OdUInt32 before = table->count();
  // This form of add() takes the element and can check its class; the form used in makeBook takes
  // an id and accepts it unchecked.
  table->add(third.get());
  EXPECT_EQ(table->count(), before + 1);
  EXPECT_EQ(table->getAt(OdString("RAL")), third->elementId());
  db->addElement(a.get(), 0);
  EXPECT_EQ(codeOf([&] { table->add(a.get()); }), eOk);
  EXPECT_EQ(table->count(), before + 1);
  // A member of another class is an error, not a silent miss.
  table->add(a->elementId());
  // No book has this name, so the search also comes to the level record, whose class it cannot
  // accept.
  EXPECT_EQ(codeOf([&] { table->getAt(OdString("Nowhere")); }), eNotThatKindOfClass);
}
