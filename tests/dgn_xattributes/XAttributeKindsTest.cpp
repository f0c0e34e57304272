// The processed-XML and zipped X-attribute kinds, by hand-made records and
// over the XML X-attributes of the V8 test drawings.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "elements/DgCmColor.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdRxObjectImpl.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Holds the module scope for the length of one test. The fixture for the drawings derives from it,
// so the tests over files get the same scope.
class DgXAttributeKinds : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Appends four bytes, low byte first. putWordAt further down overwrites four bytes in place
// instead, for changing a finished record.
void putU32(Bytes& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// The compressed frame: 3, the stated plain size, the zlib stream of `plain`.
Bytes framed(const Bytes& plain, OdUInt32 statedSize)
{
  // n goes in as the room available and comes out as the length used. The buffer is cut to it
  // before framing, because spare bytes would otherwise become part of the record.
  uLongf n = compressBound(plain.size());
  Bytes packed(n);
  EXPECT_EQ(compress(packed.data(), &n, plain.data(), plain.size()), Z_OK);
  packed.resize(n);
  Bytes out;
  putU32(out, 3);
  putU32(out, statedSize);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// Two bytes for each character, low byte first, and a closing zero unit that counts towards the
// sizes stated in the frames: L"A" gives 41 00 00 00.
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

// Goes through the creation function with an arbitrary attribute id of 7, so a handler id that
// yields another class gives a null pointer here. Several tests use the result without checking it
// and so depend on the id and T belonging together.
template <class T>
OdSmartPtr<T> made(OdUInt32 handlerId, const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(handlerId, 7, data.data(), data.size());
  return T::cast(x.get());
}

// The print style X-attribute (0x571A/1) is a processed-XML kind; the
// display-style type filter (0x58EA/0x1000) a zipped one that keeps its
// payload as it is; the legend (0x58EA/0x1001) a zipped one with fields.
constexpr OdUInt32 kPrintStyle = 0x571A0001;
constexpr OdUInt32 kLegend = 0x58EA1001;

// A zipped X-attribute without fields of its own: the zipped base alone.
OdSmartPtr<OdDgZippedXAttribute> zipped(const Bytes& data)
{
  // Makes an object of the base class directly, without a handler id, so no derived kind takes
  // part in reading the payload.
  OdSmartPtr<OdDgZippedXAttribute> z = OdRxObjectImpl<OdDgZippedXAttribute>::createObject();
  // The qualified call stores a whole record, frame included. The setData of the zipped class
  // takes the plain payload and compresses it, so calling that one here would wrap the frame in a
  // second frame.
  z->OdDgXAttribute::setData(data);
  return z;
}
} // namespace

TEST_F(DgXAttributeKinds, ProcessedXmlKindsReadTheirTextIntoATreeAndWriteEditedTreesBack)
{
  const Bytes data = framed(utf16z(L"<PrintStyle Name=\"A\"><Paper Size=\"4\">x</Paper></PrintStyle>"), 0);
  // A stated size too small for the text: refused, the tree stays empty.
  OdSmartPtr<OdDgProcessedXmlXAttribute> bad = made<OdDgProcessedXmlXAttribute>(kPrintStyle, data);
  ASSERT_FALSE(bad.isNull());
  // The text is intact, but the frame states 0 bytes for it, which is enough for the reading to
  // give up. The object itself still exists.
  EXPECT_EQ(bad->itemList().size(), 0u);

  const Bytes plain = utf16z(L"<PrintStyle Name=\"A\"><Paper Size=\"4\">x</Paper></PrintStyle>");
  const Bytes good = framed(plain, static_cast<OdUInt32>(plain.size()));
  OdSmartPtr<OdDgProcessedXmlXAttribute> x = made<OdDgProcessedXmlXAttribute>(kPrintStyle, good);
  ASSERT_FALSE(x.isNull());
  EXPECT_EQ(x->getData(), good);
  const OdDgProcessedXmlItemList& list = x->itemList();
  EXPECT_EQ(list.getName(), OdString(L"PrintStyle"));
  // The condensed tree puts the attribute Name and the child element Paper side by side as items 0
  // and 1. Paper is complex: its own list holds Size as item 0, and its text "x" is kept as the
  // list's second text.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at(0).getText(), OdString(L"A"));
  EXPECT_EQ(list.at(1).childList().at(0).getInt(), 4u);
  EXPECT_EQ(list.at(1).childList().getSecondText(), OdString(L"x"));

  // Editing in place leaves the stored bytes; setItemList rewrites them.
  x->itemList().setItem(OdDgProcessedXmlItem::constructText(L"Name", L"B"));
  EXPECT_EQ(x->getData(), good);
  // A copy of the edited tree, handed back whole. itemList gives access to the tree without the
  // object learning of a change, so it takes setItemList to bring the stored bytes into line.
  OdDgProcessedXmlItemList edited = x->itemList();
  x->setItemList(edited);
  EXPECT_NE(x->getData(), good);
  OdSmartPtr<OdDgProcessedXmlXAttribute> back = made<OdDgProcessedXmlXAttribute>(kPrintStyle, x->getData());
  ASSERT_EQ(back->itemList().size(), 2u);
  EXPECT_EQ(back->itemList().at(0).getText(), OdString(L"B"));
  // Printing, storing and reading have to give the same text again. It ends in a carriage return
  // and line feed, which belong to the stored text and so take part in the comparison.
  EXPECT_EQ(back->getXmlString(), x->getXmlString());
  EXPECT_EQ(back->getXmlString().right(2), OdString(L"\r\n"));

  // Data read a second time replace the tree instead of adding to it.
  back->setData(x->getData());
  // Item "Name" and item "Paper" again; a reading that appended to the old tree would leave four.
  EXPECT_EQ(back->itemList().size(), 2u);
}

// A list set through setItemList is what the object writes until it has
// been written: a text stored meanwhile does not take its place; once
// written, or read anew, a stored text is written again.
TEST_F(DgXAttributeKinds, AListSetForWritingWinsOverATextStoredBeforeTheWrite)
{
  const Bytes plain = utf16z(L"<PrintStyle Name=\"A\"/>");
  OdSmartPtr<OdDgProcessedXmlXAttribute> x =
    made<OdDgProcessedXmlXAttribute>(kPrintStyle, framed(plain, static_cast<OdUInt32>(plain.size())));
  ASSERT_FALSE(x.isNull());
  // Writes the object and takes the text out of the bytes written, not out of the object. The
  // write itself matters to the test: although writeRawData is const, it ends the wait of a list
  // set before, and the next stored text is accepted for writing again.
  auto written = [](const OdDgXAttribute& a) {
    OdBinaryData out;
    a.writeRawData(out);
    return odDgReadXmlXAttributeText(Bytes(out.begin(), out.end()));
  };
  const OdString other(L"<PrintStyle Name=\"Other\"/>");

  // Read and not edited: a stored text is written.
  EXPECT_TRUE(x->setXmlString(other));
  EXPECT_EQ(written(*x), other);

  OdDgProcessedXmlItemList list = x->itemList();
  list.setItem(OdDgProcessedXmlItem::constructText(L"Name", L"B"));
  x->setItemList(list);
  // The text of the list just set, taken before another text is stored, to compare with what the
  // write gives.
  const OdString printed = x->getXmlString();
  EXPECT_NE(printed, other);
  EXPECT_TRUE(x->setXmlString(other));
  // setXmlString reported success above, yet the pending list is what goes out. Its return value
  // therefore does not tell which of the two the next write will use.
  EXPECT_EQ(written(*x), printed);
  EXPECT_EQ(x->itemList().at(0).getText(), OdString(L"B"));

  // Written once, the object takes a text again.
  EXPECT_TRUE(x->setXmlString(other));
  EXPECT_EQ(written(*x), other);

  // New data end the wait of a list set before them.
  x->setItemList(list);
  // Stores a complete frame through the base class. It has to cancel the pending list, or the
  // write below would still give Name "B" instead of the text set after it.
  x->OdDgXAttribute::setData(framed(plain, static_cast<OdUInt32>(plain.size())));
  EXPECT_TRUE(x->setXmlString(other));
  EXPECT_EQ(written(*x), other);
}

// Two getters are in play throughout: the class's own getData gives the inflated payload, while
// the qualified OdDgXAttribute::getData gives the stored record with its frame.
TEST_F(DgXAttributeKinds, ZippedKindsInflateTheirBytesAndWriteTheCompressedForm)
{
  OdSmartPtr<OdDgZippedXAttribute> x = zipped(Bytes());
  ASSERT_FALSE(x.isNull());
  // No bytes: the header alone.
  x->setData(Bytes());
  // Format word 3 and a plain size of 0, with no zlib stream behind them. Reading this header back
  // has to give an empty payload again.
  EXPECT_EQ(x->OdDgXAttribute::getData(), Bytes({3, 0, 0, 0, 0, 0, 0, 0}));
  OdSmartPtr<OdDgZippedXAttribute> empty = zipped(x->OdDgXAttribute::getData());
  EXPECT_TRUE(empty->getData().empty());

  // The zeros inside the payload and the byte after them show that it is carried by length and
  // does not end at a zero.
  const Bytes payload = {1, 2, 3, 4, 5, 0, 0, 0, 9};
  x->setData(payload);
  EXPECT_EQ(x->OdDgXAttribute::getData()[0], 3);
  OdSmartPtr<OdDgZippedXAttribute> back = zipped(x->OdDgXAttribute::getData());
  EXPECT_EQ(back->getData(), payload);
  // The record was stored as it came, so the second object holds the very bytes of the first.
  EXPECT_EQ(back->OdDgXAttribute::getData(), x->OdDgXAttribute::getData());

  // The plain form: format 2 and a count equal to what follows.
  Bytes plain;
  // The second word is the count of the bytes that follow, 3 for 7, 8, 9. They are handed out
  // without any inflating.
  putU32(plain, 2);
  putU32(plain, 3);
  plain.insert(plain.end(), {7, 8, 9});
  EXPECT_EQ(zipped(plain)->getData(), Bytes({7, 8, 9}));
}

TEST_F(DgXAttributeKinds, ZipBombsAndDamagedStreamsLeaveNoDataAndKeepTheirBytes)
{
  // 80 MB of zeros in some 80 KB: past the cap whatever size it states.
  const Bytes zeros(80u << 20, 0);
  // 80u << 20 is 83,886,080 bytes. The first frame states far too little, the second the largest
  // value a word can hold and the third the true size, so even an honest size does not get the
  // payload past the cap.
  const Bytes bombs[] = {framed(zeros, 16), framed(zeros, 0xFFFFFFFFu),
                         framed(zeros, static_cast<OdUInt32>(zeros.size()))};
  for (const Bytes& bomb : bombs)
  {
    // Makes sure the input is small, below 1,048,576 bytes; otherwise the test would say nothing
    // about small records that inflate to large ones.
    ASSERT_LT(bomb.size(), 1u << 20);
    OdSmartPtr<OdDgZippedXAttribute> z = zipped(bomb);
    ASSERT_FALSE(z.isNull());
    EXPECT_TRUE(z->getData().empty());
    EXPECT_EQ(z->OdDgXAttribute::getData(), bomb);
    // The same frame read as a print style, because the XML kinds inflate their text too and have
    // to stop at the cap as well.
    OdSmartPtr<OdDgXmlXAttribute> x = made<OdDgXmlXAttribute>(kPrintStyle, bomb);
    ASSERT_FALSE(x.isNull());
    EXPECT_TRUE(x->getXmlString().isEmpty());
  }

  Bytes damaged = framed(Bytes(100, 1), 100);
  // A zlib stream ends with a 4-byte checksum, so cutting 6 bytes also takes the end of the
  // compressed data. The stated size of 100 is still right, which leaves the broken stream as the
  // reason for refusing it.
  damaged.resize(damaged.size() - 6);
  // Three bytes cannot hold the 8-byte header, so there is neither a format nor a size to read.
  Bytes shortHeader = {3, 0, 0};
  for (const Bytes& data : {damaged, shortHeader})
  {
    OdSmartPtr<OdDgZippedXAttribute> z = zipped(data);
    EXPECT_TRUE(z->getData().empty());
    EXPECT_EQ(z->OdDgXAttribute::getData(), data);
  }
}

namespace
{
// The base class part, with the module scope, is built before the services member and destroyed
// after it, so the services and the databases made from them stay within the scope.
class DgXAttributeFiles : public DgXAttributeKinds
{
protected:
  // GTEST_SKIP in SetUp keeps the test body from running, so a machine without the drawings
  // reports these tests as skipped. The checks that something was found would fail there
  // otherwise.
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  // Every X-attribute of every element of the drawing at `path`.
  void forEachXAttribute(const std::string& path, const std::function<void(const OdDgXAttributeEntry&)>& visit)
  {
    // Each call reads the drawing into a new database, which is let go when the call returns. A
    // visitor should copy whatever it wants to keep from an entry beyond its own call.
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
        visit(x);
    });
  }
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// Two trees hold the same names, texts and items in the same order.
void expectSameTree(const OdDgProcessedXmlItemList& a, const OdDgProcessedXmlItemList& b)
{
  // An ASSERT in a void function leaves that one call. When a nested list differs, the failure is
  // recorded but the loop of the outer call goes on with the next item.
  ASSERT_EQ(a.getName(), b.getName());
  ASSERT_EQ(a.getSecondText(), b.getSecondText());
  ASSERT_EQ(a.size(), b.size());
  for (unsigned i = 0; i < a.size(); ++i)
  {
    // Has to come before the choice below, which looks at a alone: once both sides agree,
    // childList or getText is used on the same sort of item in both trees.
    ASSERT_EQ(a.at(i).isComplex(), b.at(i).isComplex());
    ASSERT_EQ(a.at(i).getName(), b.at(i).getName());
    if (a.at(i).isComplex())
      expectSameTree(a.at(i).childList(), b.at(i).childList());
    else
      ASSERT_EQ(a.at(i).getText(), b.at(i).getText());
  }
}

// Reads the XML X-attribute's text into a tree, prints the tree into a new
// record of the kind and reads that again: the trees must agree.
void expectTreeRoundTrip(const OdDgXAttributeEntry& e, OdDgXmlXAttribute& x)
{
  OdDgProcessedXmlItemList tree;
  // With false as the last argument the text is read in full, as opposed to the condensed reading
  // that the processed kinds keep as their own tree.
  parseXmlToItemList(x.getXmlString(), tree, false);
  ASSERT_FALSE(tree.getName().isEmpty()) << std::hex << e.handlerId;
  OdString printed;
  writeItemListToXml(printed, tree);
  // A record of the same kind without bytes, so what it writes comes from the printed text and
  // from nothing the stored record held.
  OdDgXAttributePtr fresh = odDgCreateXAttribute(e.handlerId, e.xAttributeId, nullptr, 0);
  OdSmartPtr<OdDgXmlXAttribute> writer = OdDgXmlXAttribute::cast(fresh.get());
  ASSERT_TRUE(writer->setXmlString(printed));
  OdDgXAttributePtr reread =
      odDgCreateXAttribute(e.handlerId, e.xAttributeId, writer->getData().data(), writer->getData().size());
  OdDgProcessedXmlItemList again;
  parseXmlToItemList(OdDgXmlXAttribute::cast(reread.get())->getXmlString(), again, false);
  // Trees are compared instead of texts, because printing lays the text out anew with its own line
  // breaks and indentation.
  expectSameTree(tree, again);
}
} // namespace

TEST_F(DgXAttributeFiles, EveryXmlXAttributeReadsIntoATreeThatPrintsAndReadsBackTheSame)
{
  // Counts the XML records by handler id. Besides the printout it guards the test: with no such
  // record in the drawings the loops would pass without having checked anything.
  std::map<OdUInt32, int> perHandler;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      // Whatever the kind, the bytes go back as they came.
      EXPECT_EQ(x->getData(), e.data);
      if (OdSmartPtr<OdDgXmlXAttribute> xml = OdDgXmlXAttribute::cast(x.get()))
      {
        expectTreeRoundTrip(e, *xml);
        ++perHandler[e.handlerId];
      }
      // The material table keeps in its list only the items its fields do
      // not take (MaterialTableTest.cpp).
      OdSmartPtr<OdDgProcessedXmlXAttribute> p = OdDgProcessedXmlXAttribute::cast(x.get());
      if (p && OdDgMaterialTableExtXAttribute::cast(x.get()).isNull())
      {
        // The kind's own tree is the condensed reading of its text.
        OdDgProcessedXmlItemList tree;
        parseXmlToItemList(p->getXmlString(), tree, true);
        expectSameTree(tree, p->itemList());
        EXPECT_FALSE(p->itemList().getName().isEmpty());
      }
    });
  }
  for (const auto& h : perHandler)
    std::printf("  handler %08X: %d XML X-attributes\n", h.first, h.second);
  EXPECT_FALSE(perHandler.empty());
}

TEST_F(DgXAttributeFiles, LinkNodesOfTheLinkDrawingsReadRewriteAndReadAgainIdentically)
{
  for (const char* name : {"AddURLLink_Test.dgn", "ReadTableDetails_Test.dgn"})
  {
    std::string path;
    // Matches the end of the path, and the size test in front keeps the subtraction from wrapping
    // for shorter paths. There is no break, so the last matching path is the one used.
    for (const std::string& p : dgntest::v8TestFiles())
      if (p.size() >= std::strlen(name) && p.compare(p.size() - std::strlen(name), std::string::npos, name) == 0)
        path = p;
    // A drawing that is not among the test files is passed over without a failure.
    if (path.empty())
      continue;
    SCOPED_TRACE(path);
    int nodes = 0;
    std::map<std::string, int> handlers;
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      // Returning from the visitor skips this one record; the walk through the drawing goes on.
      // The ASSERT macros below leave in the same way.
      if (e.handlerId != 0x56F50000)
        return;
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      OdSmartPtr<OdDgXmlXAttribute> xml = OdDgXmlXAttribute::cast(x.get());
      ASSERT_FALSE(xml.isNull());
      EXPECT_EQ(x->getData(), e.data);
      OdDgProcessedXmlItemList tree;
      parseXmlToItemList(xml->getXmlString(), tree, false);
      EXPECT_EQ(tree.getName(), OdString(L"DgnLinkNode"));
      // Every node keeps its own data first; a leaf also its handler's data.
      ASSERT_GE(tree.size(), 1u);
      EXPECT_EQ(tree.at(0).getName(), OdString(L"NodeData"));
      OdDgProcessedXmlItem handler;
      // Fails when the node has no Handler item, before its text is used as the key of the count
      // and to tell folders from leaves.
      ASSERT_TRUE(tree.at(0).childList().getItem(L"Handler", handler));
      ++handlers[handler.getText().toUtf8()];
      if (handler.getText() != OdString(L"LinkFolder"))
        EXPECT_TRUE(tree.hasItem(L"HandlerData"));
      expectTreeRoundTrip(e, *xml);
      ++nodes;
    });
    EXPECT_GT(nodes, 0);
    // Each drawing holds folders and links below them.
    EXPECT_GT(handlers["LinkFolder"], 0);
    // The check above goes through operator[], which creates the LinkFolder entry even when it was
    // missing. A size over 1 therefore means at least one handler besides it.
    EXPECT_GT(handlers.size(), 1u);
    for (const auto& h : handlers)
      std::printf("  %s: %d\n", h.first.c_str(), h.second);
  }
}

TEST_F(DgXAttributeKinds, ColorBooksWriteTheirEntriesAsXmlAndReadThemBack)
{
  OdSmartPtr<OdDgColorBookXAttribute> book = made<OdDgColorBookXAttribute>(0x57040000, Bytes());
  ASSERT_FALSE(book.isNull());
  EXPECT_EQ(book->getEntryCount(), 0u);
  EXPECT_TRUE(book->getData().empty());

  OdDgColorBookEntry red, blue;
  red.name = L"Red";
  // The lowest byte of the colour is red: 255 prints as (255,0,0), while 16711680 is 0xFF0000 and
  // prints as (0,0,255).
  red.color = 255;
  blue.name = L"Blue";
  blue.color = 16711680;
  book->addEntry(red);
  book->addEntry(blue);
  const OdString xml = odDgReadXmlXAttributeText(book->getData());
  // The whole text is compared, so this fixes the order of the attributes, the four-space indent
  // and the carriage return and line feed after the final newline.
  EXPECT_EQ(xml.toUtf8(), "<ColorBook>\n    <Entry Name=\"Red\" Color=\"(255,0,0)\"/>\n"
                          "    <Entry Name=\"Blue\" Color=\"(0,0,255)\"/>\n</ColorBook>\n\r\n");
  OdSmartPtr<OdDgColorBookXAttribute> back = made<OdDgColorBookXAttribute>(0x57040000, book->getData());
  ASSERT_EQ(back->getEntryCount(), 2u);
  EXPECT_EQ(back->getEntry(0).name, OdString(L"Red"));
  EXPECT_EQ(back->getEntry(0).color, 255u);
  EXPECT_EQ(back->getEntry(1).color, 16711680u);
  EXPECT_EQ(back->getData(), book->getData());

  // Past the end: an empty entry, and edits that change nothing.
  EXPECT_TRUE(back->getEntry(2).name.isEmpty());
  EXPECT_EQ(back->getEntry(2).color, 0u);
  // Index 2 is one past the last of two entries. The call must not append, as the count below
  // shows.
  back->setEntry(2, red);
  back->deleteEntry(2);
  EXPECT_EQ(back->getEntryCount(), 2u);
  // The entries behind the deleted one move up, so Blue is now at index 0 and a second delete of
  // index 0 empties the book.
  back->deleteEntry(0);
  EXPECT_EQ(back->getEntry(0).name, OdString(L"Blue"));
  back->deleteEntry(0);
  // No entries: no bytes at all.
  EXPECT_TRUE(back->getData().empty());

  // Numbers are cut to 8 bits; entries without a whole colour are skipped.
  std::vector<OdDgColorBookEntry> entries;
  // The first entry is the one that counts: 300 loses its high bits, 300 - 256 = 44. Entry "b" has
  // no colour, (1,2) lacks a number and Other is not an Entry, and none of these makes the whole
  // reading fail.
  EXPECT_TRUE(readColorBookXml(L"<ColorBook><Entry Name=\"a\" Color=\"(300,0,0)\"/><Entry Name=\"b\"/>"
                               L"<Entry Color=\"(1,2)\"/><Other Color=\"(1,2,3)\"/></ColorBook>",
                               entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].color, 44u);
  // A wrong root element is refused, and the list is emptied as well, so the entry from the call
  // before does not survive a failed reading.
  EXPECT_FALSE(readColorBookXml(L"<Other><Entry Color=\"(1,2,3)\"/></Other>", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(readColorBookXml(L"<ColorBook><Entry", entries));
}

TEST_F(DgXAttributeKinds, TrueColorsKeepTheirNamesOnlyWithABookAndRefuseEmptyDocuments)
{
  OdSmartPtr<OdDgTrueColorXAttribute> x = made<OdDgTrueColorXAttribute>(0x57090000, Bytes());
  ASSERT_FALSE(x.isNull());
  std::vector<OdDgCmColor> colors(3);
  colors[0].setRGB(1, 2, 3);
  colors[1].setRGB(4, 5, 6);
  colors[1].setNames(L"Teal", L"Book");
  colors[2].setRGB(7, 8, 9);
  // A name without a book. It is printed with Book="" but dropped on reading, so read[2] has no
  // name while read[1] keeps both of its own.
  colors[2].setNames(L"Loose", L"");
  x->setColors(colors);
  EXPECT_EQ(x->getXmlString().toUtf8(),
            "<ExtendedColors>\n    <Entry Color=\"(1,2,3)\"/>\n"
            "    <Entry Color=\"(4,5,6)\" Book=\"Book\" Name=\"Teal\"/>\n"
            "    <Entry Color=\"(7,8,9)\" Book=\"\" Name=\"Loose\"/>\n</ExtendedColors>\n\r\n");
  OdSmartPtr<OdDgTrueColorXAttribute> back = made<OdDgTrueColorXAttribute>(0x57090000, x->getData());
  std::vector<OdDgCmColor> read;
  ASSERT_TRUE(back->getColors(read));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].green(), 5);
  EXPECT_EQ(read[1].colorName(), OdString(L"Teal"));
  EXPECT_EQ(read[1].bookName(), OdString(L"Book"));
  EXPECT_TRUE(read[0].colorName().isEmpty());
  EXPECT_TRUE(read[2].colorName().isEmpty());

  const OdString kept = back->getXmlString();
  // Well-formed, but without a single entry. It is refused like the text that is no XML, and the
  // earlier text stays in place after both.
  EXPECT_FALSE(back->setXmlString(L"<ExtendedColors/>"));
  EXPECT_FALSE(back->setXmlString(L"not xml"));
  EXPECT_EQ(back->getXmlString(), kept);
  EXPECT_TRUE(back->setXmlString(L"<ExtendedColors><Entry Color=\"(9,9,9)\"/></ExtendedColors>"));
}

TEST_F(DgXAttributeFiles, TrueColorXAttributesOfTheDrawingsHoldTheirColours)
{
  int documents = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      if (e.handlerId != 0x57090000)
        return;
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      OdSmartPtr<OdDgTrueColorXAttribute> tc = OdDgTrueColorXAttribute::cast(x.get());
      ASSERT_FALSE(tc.isNull());
      std::vector<OdDgCmColor> colors;
      // A document that yields no colours fails here, so each stored record of this handler has to
      // be readable, and reading it must leave its bytes alone.
      EXPECT_TRUE(tc->getColors(colors));
      EXPECT_EQ(x->getData(), e.data);
      ++documents;
    });
  }
  EXPECT_GT(documents, 0);
}

namespace
{
// Puts the word together from its low byte up. The top byte is made unsigned before the shift,
// since a byte of 0x80 or more shifted by 24 does not fit a signed int. There is no check of the
// range, so callers need at + 4 bytes to be present.
OdUInt32 wordAt(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (OdUInt32(b[at + 3]) << 24); }
// Copies the bytes instead of casting the pointer, since the layouts put doubles at offsets such
// as 2 and 36 that are not multiples of 8. The value is taken in the host's byte order.
double doubleAt(const Bytes& b, std::size_t at)
{
  double d;
  std::memcpy(&d, b.data() + at, 8);
  return d;
}
void putDoubleAt(Bytes& b, std::size_t at, double d) { std::memcpy(b.data() + at, &d, 8); }
void putWordAt(Bytes& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
} // namespace

TEST_F(DgXAttributeKinds, TerrainInfoWritesItsBlockAndReadsItBack)
{
  OdRxObjectPtr o = OdDgTerrainInfoXAttribute::desc()->create();
  OdSmartPtr<OdDgTerrainInfoXAttribute> fresh = OdDgTerrainInfoXAttribute::cast(o.get());
  ASSERT_FALSE(fresh.isNull());
  // The block of a newly created object, which shows the defaults and their offsets together. It
  // is used again below as the stored record to read and to cut short.
  const Bytes block = fresh->getData();
  ASSERT_EQ(block.size(), 312u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), Bytes({'M', 'T', 'D', 'E'}));
  struct Word
  {
    std::size_t at;
    OdUInt32 value;
  } words[] = {{4, 100},     {24, 1000},         {40, 1000},        {44, 100},        {96, 32768},
               {136, terrainNullLink}, {156, terrainNullPoint}, {160, 2}, {168, 0xB1F966B6u},
               {172, 0xFFFFFFFDu}, {200, 1},      {204, 0x3EFADB00u}, {220, 0x3DF00000u}, {304, 0}};
  for (const Word& w : words)
    EXPECT_EQ(wordAt(block, w.at), w.value) << w.at;
  EXPECT_EQ(doubleAt(block, 224), 1000.0);
  // The minimum corner at 232 to 248 holds 1e20 and the maximum from 256 on -1e20. Minimum above
  // maximum is how the block says that the box is empty.
  for (std::size_t at : {232, 240, 248})
    EXPECT_EQ(doubleAt(block, at), 1e20);
  for (std::size_t at : {256, 264, 272, 280, 288, 296})
    EXPECT_EQ(doubleAt(block, at), -1e20);

  // Read back: the values, but the empty box becomes the box of its corners.
  OdSmartPtr<OdDgTerrainInfoXAttribute> back = made<OdDgTerrainInfoXAttribute>(0x58EC012C, block);
  EXPECT_EQ(back->getInfoInteger(), 2);
  EXPECT_EQ(back->getLargeVertexBound(), 1000u);
  EXPECT_EQ(back->getSettingE(), 0x3DF00000u);
  EXPECT_DOUBLE_EQ(back->getInfoReal(), 1000.0);
  // Reading puts each pair of coordinates in order, so the empty box turns into one from -1e20 to
  // 1e20. The stored bytes still hold the corners the other way round, as the comparison of the
  // data shows.
  EXPECT_EQ(back->getRange().minPoint(), OdGePoint3d(-1e20, -1e20, -1e20));
  EXPECT_EQ(back->getRange().maxPoint(), OdGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(back->getData(), block);

  // A written block with a real box, trailing bytes and a swapped corner.
  back->setVertexCount(7);
  back->setRange(OdGeExtents3d(OdGePoint3d(0, 1, 2), OdGePoint3d(3, 4, 5)));
  back->setFirstBoundaryVertex(-1);
  Bytes edited = back->getData();
  // The vertex count is written at 32, 36 and 56. Changing the copy at 36 to 99 below does not
  // affect what is read, so that copy is output alone.
  EXPECT_EQ(wordAt(edited, 32), 7u);
  EXPECT_EQ(wordAt(edited, 36), 7u);
  EXPECT_EQ(wordAt(edited, 56), 7u);
  EXPECT_EQ(wordAt(edited, 128), 0xFFFFFFFFu);
  edited.insert(edited.end(), {9, 8, 7});
  putDoubleAt(edited, 240, 10.0); // minimum y above the maximum
  putWordAt(edited, 36, 99);      // an ignored repeat
  putDoubleAt(edited, 224, std::numeric_limits<double>::quiet_NaN());
  OdSmartPtr<OdDgTerrainInfoXAttribute> third = made<OdDgTerrainInfoXAttribute>(0x58EC012C, edited);
  EXPECT_EQ(third->getData(), edited);  // kept as stored until changed
  EXPECT_EQ(third->getVertexCount(), 7u);
  EXPECT_EQ(third->getFirstBoundaryVertex(), -1);
  EXPECT_EQ(third->getInfoReal(), 0.0);
  // The stored minimum y of 10 and maximum y of 4 are exchanged, giving y from 4 to 10; x and z
  // were in order and stay as they were.
  EXPECT_EQ(third->getRange().minPoint(), OdGePoint3d(0, 4, 2));
  EXPECT_EQ(third->getRange().maxPoint(), OdGePoint3d(3, 10, 5));
  // Any real change makes the object build its block anew from the fields. That is where the 99 at
  // offset 36 becomes 7 again and the NaN, read as 0.0, is written as 0.0.
  third->setSpareA(5);
  const Bytes rewritten = third->getData();
  // 312 bytes of block and the 3 bytes found behind it, which are carried over to the rewritten
  // record.
  ASSERT_EQ(rewritten.size(), 315u);
  EXPECT_EQ(Bytes(rewritten.end() - 3, rewritten.end()), Bytes({9, 8, 7}));
  EXPECT_EQ(wordAt(rewritten, 36), 7u);
  EXPECT_EQ(doubleAt(rewritten, 224), 0.0);
  EXPECT_EQ(wordAt(rewritten, 188), 5u);

  // A block cut short is not read: the fields stay, the bytes are kept.
  const Bytes cut(block.begin(), block.begin() + 200);
  OdSmartPtr<OdDgTerrainInfoXAttribute> shortOne = made<OdDgTerrainInfoXAttribute>(0x58EC012C, cut);
  EXPECT_EQ(shortOne->getLargeVertexBound(), 1000u);
  EXPECT_EQ(shortOne->getData(), cut);
}

TEST_F(DgXAttributeKinds, SmallTerrainKindsWriteTheirLayoutsAndReadThemBack)
{
  // Transformation: 1, then rows 0-2; row 3 always reads as 0, 0, 0, 1.
  OdRxObjectPtr o = OdDgTerrainTransformationXAttribute::desc()->create();
  OdSmartPtr<OdDgTerrainTransformationXAttribute> t = OdDgTerrainTransformationXAttribute::cast(o.get());
  const Bytes identity = t->getData();
  // Two bytes in front and 12 doubles: 2 + 12 * 8 = 98. Element [r][c] is at 2 + 8 * (4 * r + c),
  // so [0][3] begins at byte 26.
  ASSERT_EQ(identity.size(), 98u);
  EXPECT_EQ(identity[0], 1);
  EXPECT_EQ(identity[1], 0);
  const double expected[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(doubleAt(identity, 2 + 8 * i), expected[i]) << i;
  OdGeMatrix3d m;
  m[0][3] = 5.0;
  // Row 3 has no place in the 98 bytes. The value stays in this object, but a record read back
  // gives 0 there.
  m[3][0] = 7.0;
  t->setTransformation(m);
  // Stored as given; only reading puts row 3 back to 0, 0, 0, 1.
  EXPECT_EQ(t->getTransformation()[3][0], 7.0);
  EXPECT_EQ(t->getData().size(), 98u);
  OdSmartPtr<OdDgTerrainTransformationXAttribute> tb =
      made<OdDgTerrainTransformationXAttribute>(0x58EC014E, t->getData());
  EXPECT_EQ(tb->getTransformation()[0][3], 5.0);
  EXPECT_EQ(tb->getTransformation()[3][0], 0.0);
  EXPECT_EQ(tb->getTransformation()[3][3], 1.0);
  Bytes nan = t->getData();
  // Overwrites element [0][0], at offset 2, with a value that is not finite. It is read as 0.0,
  // not as the 1.0 of an identity.
  putDoubleAt(nan, 2, std::numeric_limits<double>::infinity());
  EXPECT_EQ(made<OdDgTerrainTransformationXAttribute>(0x58EC014E, nan)->getTransformation()[0][0], 0.0);

  // Control reference and display style.
  o = OdDgTerrainControlReferenceXAttribute::desc()->create();
  OdSmartPtr<OdDgTerrainControlReferenceXAttribute> c = OdDgTerrainControlReferenceXAttribute::cast(o.get());
  c->setControlElementHandle(0x1234);
  // The handle takes the last four bytes, low byte first: 0x1234 becomes 34 12 00 00.
  EXPECT_EQ(c->getData(), Bytes({1, 0, 0x15, 0x34, 0x12, 0, 0}));
  EXPECT_EQ(made<OdDgTerrainControlReferenceXAttribute>(0x58EC0064, c->getData())->getControlElementHandle(),
            0x1234u);
  EXPECT_EQ(made<OdDgTerrainDisplayStyleXAttribute>(0x58EC0001, Bytes({0xFE, 0xFF, 0xFF, 0xFF}))->getDisplayStyle(),
            -2);

  // Terrain strings: units without count or terminator.
  EXPECT_EQ(made<OdDgTerrainStringXAttribute>(0x587A0000, Bytes({'A', 0, 'B', 0, 'C'}))->getText(),
            OdString(L"AB"));
  // A zero unit in the middle is passed over and does not end the string, so the B behind it still
  // counts. In the line before, the lone fifth byte makes no unit and is dropped.
  EXPECT_EQ(made<OdDgTerrainStringXAttribute>(0x587A0000, Bytes({'A', 0, 0, 0, 'B', 0}))->getText(),
            OdString(L"AB"));
  o = OdDgTerrainStringXAttribute::desc()->create();
  OdSmartPtr<OdDgTerrainStringXAttribute> s = OdDgTerrainStringXAttribute::cast(o.get());
  EXPECT_TRUE(s->getData().empty());
  // 0x1F600 cut to 16 bits is 0xF600, stored as 00 F6. With a 16-bit wchar_t the literal would be
  // two surrogate units and give other bytes, hence the condition on the check.
  s->setText(OdString(L"x\U0001F600"));
  // wchar_t is 32 bits here: a character past 0xFFFF keeps its low 16 bits.
  if (sizeof(wchar_t) == 4)
    EXPECT_EQ(s->getData(), Bytes({'x', 0, 0x00, 0xF6}));

  // Blocks cut short keep their fields and their bytes.
  EXPECT_EQ(made<OdDgTerrainControlReferenceXAttribute>(0x58EC0064, Bytes({1, 0, 0x15}))->getControlElementHandle(),
            0u);
}

TEST_F(DgXAttributeFiles, ZippedXAttributesOfTheDrawingsInflateAndCompressBackToTheSameBytes)
{
  int zipped = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      OdSmartPtr<OdDgZippedXAttribute> z = OdDgZippedXAttribute::cast(x.get());
      if (z.isNull())
        return;
      ++zipped;
      const Bytes plain = z->getData();
      EXPECT_FALSE(plain.empty()) << std::hex << e.handlerId;
      // The stated plain size is the inflated one.
      if (e.data.size() >= 8 && e.data[0] == 3)
        EXPECT_EQ(wordAt(e.data, 4), plain.size());
      // Compresses the payload anew and replaces the stored record. The comparison below is made
      // on the inflated bytes, so it does not depend on how the drawing's own stream was
      // compressed.
      z->setData(plain);
      // The qualified getData is needed here: the creation function expects the framed record, and
      // the unqualified one would hand it the bare payload.
      OdDgXAttributePtr back = odDgCreateXAttribute(e.handlerId, e.xAttributeId, z->OdDgXAttribute::getData().data(), z->OdDgXAttribute::getData().size());
      EXPECT_EQ(OdDgZippedXAttribute::cast(back.get())->getData(), plain);
    });
  }
  EXPECT_GT(zipped, 0);
}

TEST_F(DgXAttributeKinds, AuxiliaryCoordinateSystemsWriteTheirFixedPartAndTheExtraBlockOnRequest)
{
  OdRxObjectPtr o = OdDgAcsXAttribute::desc()->create();
  OdSmartPtr<OdDgAcsXAttribute> acs = OdDgAcsXAttribute::cast(o.get());
  ASSERT_EQ(acs->getData().size(), 124u);
  EXPECT_EQ(wordAt(acs->getData(), 4), 1u);
  EXPECT_EQ(doubleAt(acs->getData(), 36), 1.0);
  acs->setHasAcsExtra(true);
  const Bytes withExtra = acs->getData();
  // The extra block adds 40 bytes behind the fixed 124. Offsets into it are written as 124 plus
  // the place inside the block.
  ASSERT_EQ(withExtra.size(), 164u);
  EXPECT_EQ(withExtra[124 + 16], 0x0A);
  EXPECT_EQ(doubleAt(withExtra, 124 + 32), 1.0);

  // A new matrix is the identity, so these four values make it a quarter turn about z. Its signs
  // and places show whether rows and columns keep their order on the way through the record.
  OdGeMatrix3d rot;
  rot[0][0] = 0;
  rot[0][1] = -1;
  rot[1][0] = 1;
  rot[1][1] = 0;
  rot[0][3] = 9; // no place for a translation: not stored
  acs->setAcsRotation(rot);
  acs->setAcsOrigin(OdGePoint3d(1, 2, 3));
  acs->setAcsElementId(0x1122334455667788ull);
  acs->setAcsType(3);
  acs->setAcsFlag(true);
  OdSmartPtr<OdDgAcsXAttribute> back = made<OdDgAcsXAttribute>(0x57170001, acs->getData());
  EXPECT_EQ(back->getAcsOrigin(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(back->getAcsRotation()[0][1], -1.0);
  EXPECT_EQ(back->getAcsRotation()[0][3], 0.0);
  EXPECT_EQ(back->getAcsElementId(), 0x1122334455667788ull);
  EXPECT_EQ(back->getAcsType(), 3);
  EXPECT_TRUE(back->getAcsFlag());
  EXPECT_TRUE(back->getHasAcsExtra());

  // Flags read as "above zero"; an extra block cut short is not taken.
  Bytes data = back->getData();
  // One byte short of the 164 that the extra block needs. The fixed part is still read, and the
  // object reports that it has no extra block.
  data.resize(124 + 39);
  // The flag word is at offset 8 and is compared as a signed number: 0xFFFFFFFF is -1 and reads as
  // false, while 2 reads as true.
  putWordAt(data, 8, 0xFFFFFFFFu);
  OdSmartPtr<OdDgAcsXAttribute> cut = made<OdDgAcsXAttribute>(0x57170001, data);
  EXPECT_FALSE(cut->getAcsFlag());
  EXPECT_FALSE(cut->getHasAcsExtra());
  putWordAt(data, 8, 2);
  EXPECT_TRUE(made<OdDgAcsXAttribute>(0x57170001, data)->getAcsFlag());
  // Four bytes alone change nothing.
  EXPECT_EQ(made<OdDgAcsXAttribute>(0x57170001, Bytes(4, 0))->getAcsType(), 1);
}

TEST_F(DgXAttributeKinds, MaterialProjectionsReadThePartsTheirSizeWordCovers)
{
  OdRxObjectPtr o = OdDgMatProjectionXAttribute::desc()->create();
  OdSmartPtr<OdDgMatProjectionXAttribute> p = OdDgMatProjectionXAttribute::cast(o.get());
  ASSERT_EQ(p->getData().size(), 96u);
  // A negative mode shows that the field is signed and two bytes wide: it is stored as FF FF at
  // offsets 12 and 13.
  p->setProjectionMode(-1);
  p->setProjectionFlag(true);
  p->setProjectionOffset(OdGeVector3d(1, 2, 3));
  p->setProjectionScale(OdGeVector3d(4, 5, 6));
  p->setProjectionAngles(OdGeVector3d(7, 8, 9));
  Bytes data = p->getData();
  EXPECT_EQ(data[12], 0xFF);
  EXPECT_EQ(data[13], 0xFF);
  OdSmartPtr<OdDgMatProjectionXAttribute> full = made<OdDgMatProjectionXAttribute>(0x56DF0002, data);
  EXPECT_EQ(full->getProjectionMode(), -1);
  EXPECT_TRUE(full->getProjectionFlag());
  EXPECT_EQ(full->getProjectionAngles(), OdGeVector3d(7, 8, 9));

  // The size word at offset 4 now reaches to the end of the offset vector. Scale and angles take
  // the values of a new object, (1,1,1) and (0,0,0), although their bytes are still in the record.
  putWordAt(data, 4, 40);
  OdSmartPtr<OdDgMatProjectionXAttribute> part = made<OdDgMatProjectionXAttribute>(0x56DF0002, data);
  EXPECT_EQ(part->getProjectionOffset(), OdGeVector3d(1, 2, 3));
  EXPECT_EQ(part->getProjectionScale(), OdGeVector3d(1, 1, 1));
  EXPECT_EQ(part->getProjectionAngles(), OdGeVector3d(0, 0, 0));
  // A size word past the data reads no further than the data.
  data.resize(60);
  putWordAt(data, 4, 88);
  OdSmartPtr<OdDgMatProjectionXAttribute> cut = made<OdDgMatProjectionXAttribute>(0x56DF0002, data);
  EXPECT_EQ(cut->getProjectionOffset(), OdGeVector3d(1, 2, 3));
  EXPECT_EQ(cut->getProjectionScale(), OdGeVector3d(1, 1, 1));
  EXPECT_EQ(cut->getData(), data);
}

TEST_F(DgXAttributeKinds, TemplatesAndExtendedTypesWriteTheirLayouts)
{
  OdRxObjectPtr o = OdDgTemplateHeaderXAttribute::desc()->create();
  OdSmartPtr<OdDgTemplateHeaderXAttribute> h = OdDgTemplateHeaderXAttribute::cast(o.get());
  h->setTemplateName(L"abc");
  h->setTemplateValue3(77);
  ASSERT_EQ(h->getData().size(), 31u);
  OdSmartPtr<OdDgTemplateHeaderXAttribute> hb = made<OdDgTemplateHeaderXAttribute>(0x583B0001, h->getData());
  EXPECT_EQ(hb->getTemplateName(), OdString(L"abc"));
  EXPECT_EQ(hb->getTemplateValue3(), 77u);
  // Without its last four bytes the record lacks the third value, which then reads as 0. The full
  // 31 bytes gave 77.
  const Bytes shortForm(h->getData().begin(), h->getData().begin() + 27);
  EXPECT_EQ(made<OdDgTemplateHeaderXAttribute>(0x583B0001, shortForm)->getTemplateValue3(), 0u);
  // A name count past the data is refused before anything is allocated.
  Bytes lying = h->getData();
  // Overwrites the count of the name at offset 16 with 2,147,483,647, far more than the 31 bytes
  // can hold. The name stays empty and the record keeps its bytes.
  putWordAt(lying, 16, 0x7FFFFFFF);
  OdSmartPtr<OdDgTemplateHeaderXAttribute> bad = made<OdDgTemplateHeaderXAttribute>(0x583B0001, lying);
  EXPECT_TRUE(bad->getTemplateName().isEmpty());
  EXPECT_EQ(bad->getData(), lying);

  o = OdDgTemplateIdXAttribute::desc()->create();
  OdSmartPtr<OdDgTemplateIdXAttribute> id = OdDgTemplateIdXAttribute::cast(o.get());
  id->setTemplateId(0x01020304);
  // Five fixed bytes, then the id with its low byte first: 0x01020304 becomes 04 03 02 01.
  EXPECT_EQ(id->getData(), Bytes({0, 0, 1, 1, 0x15, 4, 3, 2, 1}));
  EXPECT_EQ(made<OdDgTemplateIdXAttribute>(0x583B0004, id->getData())->getTemplateId(), 0x01020304u);

  o = OdDgExtendedElementTypeXAttribute::desc()->create();
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> t = OdDgExtendedElementTypeXAttribute::cast(o.get());
  t->setExtendedTypeId(0x58EC0015);
  t->setExtendedTypeValue(-1);
  // Two words, low byte first: 0x58EC0015 as 15 00 EC 58, then -1 as four FF bytes.
  EXPECT_EQ(t->getData(), Bytes({0x15, 0, 0xEC, 0x58, 0xFF, 0xFF, 0xFF, 0xFF}));
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> tb = made<OdDgExtendedElementTypeXAttribute>(0x56EC0000, t->getData());
  EXPECT_EQ(tb->getExtendedTypeId(), 0x58EC0015u);
  EXPECT_EQ(tb->getExtendedTypeValue(), -1);
}

TEST_F(DgXAttributeFiles, SmallBinaryXAttributesOfTheDrawingsWriteBackTheirBytesFromTheirFields)
{
  // Read, then rewritten from the fields by setting one field to the value
  // it holds: the same bytes as stored.
  std::map<std::string, int> seen;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      if (OdSmartPtr<OdDgAcsXAttribute> a = OdDgAcsXAttribute::cast(x.get()))
      {
        // Setting a field to its own value is no empty step here: it makes the object write its
        // block from the fields, so the comparison tests the layout and not the bytes kept from
        // reading.
        a->setAcsType(a->getAcsType());
        // Negative zeros read as zero, so they come back positive.
        Bytes expected = e.data;
        // Walks the 13 doubles from offset 12 to 108. Since -0.0 == 0.0 holds, the test finds both
        // zeros, and writing 0.0 clears the sign bit a stored negative zero would have.
        for (std::size_t at = 12; at + 8 <= 116; at += 8)
          if (doubleAt(expected, at) == 0.0)
            putDoubleAt(expected, at, 0.0);
        EXPECT_EQ(a->getData(), expected);
        ++seen["acs"];
      }
      else if (OdSmartPtr<OdDgExtendedElementTypeXAttribute> t = OdDgExtendedElementTypeXAttribute::cast(x.get()))
      {
        t->setExtendedTypeValue(t->getExtendedTypeValue());
        EXPECT_EQ(t->getData(), e.data);
        ++seen["extended type"];
      }
      else if (OdSmartPtr<OdDgTemplateIdXAttribute> i = OdDgTemplateIdXAttribute::cast(x.get()))
      {
        i->setTemplateId(i->getTemplateId());
        EXPECT_EQ(i->getData(), e.data);
        ++seen["template id"];
      }
      else if (OdSmartPtr<OdDgTemplateHeaderXAttribute> h = OdDgTemplateHeaderXAttribute::cast(x.get()))
      {
        h->setTemplateValue1(h->getTemplateValue1());
        EXPECT_EQ(h->getData(), e.data);
        ++seen["template header"];
      }
    });
  }
  for (const auto& s : seen)
    std::printf("  %s: %d\n", s.first.c_str(), s.second);
  // Subscripting the map gives 0 for a kind that did not turn up, so a kind missing from the
  // drawings fails here instead of passing unchecked.
  EXPECT_GT(seen["acs"], 0);
  EXPECT_GT(seen["extended type"], 0);
  EXPECT_GT(seen["template id"], 0);
  EXPECT_GT(seen["template header"], 0);
}

TEST_F(DgXAttributeKinds, AnnotationCellScalesReadFromATableOfStoredForms)
{
  // The annotation scale of cells, absent from the test drawings.
  struct Case
  {
    double stored;
    std::size_t extra;
    double scale;
  } cases[] = {{2.5, 0, 2.5},
               {0.0, 0, 0.0},
               {std::numeric_limits<double>::quiet_NaN(), 0, 0.0},
               {std::numeric_limits<double>::infinity(), 0, 0.0},
               {std::numeric_limits<double>::denorm_min(), 0, 0.0},
               {100.0, 5, 100.0}};
  for (const Case& c : cases)
  {
    // The scale takes the first 8 bytes; whatever follows stays 0xAB. The case with 5 extra bytes
    // shows that a longer record is still read and keeps its tail.
    Bytes data(8 + c.extra, 0xAB);
    putDoubleAt(data, 0, c.stored);
    OdSmartPtr<OdDgAnnotationCellXAttribute> x = made<OdDgAnnotationCellXAttribute>(0x57020000, data);
    ASSERT_FALSE(x.isNull());
    // Zero, NaN, infinity and the smallest denormal all come out as 0.0, while the record itself
    // keeps the value it was stored with.
    EXPECT_EQ(x->getAnnotationScale(), c.scale) << c.stored;
    EXPECT_EQ(x->getData(), data);
  }
  // Cut short: the scale of a new one, the bytes kept.
  OdSmartPtr<OdDgAnnotationCellXAttribute> cut = made<OdDgAnnotationCellXAttribute>(0x57020000, Bytes(7, 1));
  EXPECT_EQ(cut->getAnnotationScale(), 1.0);
  EXPECT_EQ(cut->getData(), Bytes(7, 1));
}

TEST_F(DgXAttributeKinds, AnnotationCellSetterRescalesOnlyAWorkingScale)
{
  // Stored scale, the scale asked for, and what the cell then holds and
  // stores: a scale read as 0 (zero, NaN, a damaged value) stays.
  struct Case
  {
    double stored;
    double asked;
    double held;
  } cases[] = {{2.0, 2.5, 2.5},
               {0.0, 2.5, 0.0},
               {-1.0, 2.5, -1.0},
               {std::numeric_limits<double>::quiet_NaN(), 2.5, 0.0},
               {1.0, 0.0, 0.0}};
  for (const Case& c : cases)
  {
    Bytes data(8, 0);
    putDoubleAt(data, 0, c.stored);
    OdSmartPtr<OdDgAnnotationCellXAttribute> x = made<OdDgAnnotationCellXAttribute>(0x57020000, data);
    ASSERT_FALSE(x.isNull());
    // A new scale is taken if the one held is above zero. That is why 1.0 can be set to 0.0, but
    // 0.0 and -1.0 cannot be set to 2.5.
    x->setAnnotationScale(c.asked);
    EXPECT_EQ(x->getAnnotationScale(), c.held) << c.stored << " " << c.asked;
    ASSERT_EQ(x->getData().size(), 8u);
    // Where the scale was taken, the stored double has to follow it. Where it was refused, the
    // record is compared byte by byte, which also works for the stored NaN, as a NaN is not equal
    // to itself.
    if (c.held == c.asked)
      EXPECT_EQ(doubleAt(x->getData(), 0), c.asked);
    else
      EXPECT_EQ(x->getData(), data) << c.stored;
    // Once at 0 the cell stays there.
    x->setAnnotationScale(3.0);
    // The first case alone is left out: it held 2.5, so it takes the 3.0.
    if (!(c.held > 0.0))
      EXPECT_EQ(x->getAnnotationScale(), c.held) << c.stored;
  }
  // A new cell holds 1.0, stores it (a written new cell reads back as
  // itself) and takes a new scale.
  OdRxObjectPtr o = OdDgAnnotationCellXAttribute::desc()->create();
  OdSmartPtr<OdDgAnnotationCellXAttribute> fresh = OdDgAnnotationCellXAttribute::cast(o.get());
  OdBinaryData written;
  // Goes through writeRawData and a second reading, because a new object that wrote 0 or nothing
  // for its scale would not come back with the 1.0 it holds.
  fresh->writeRawData(written);
  ASSERT_EQ(written.size(), 8u);
  EXPECT_EQ(doubleAt(Bytes(written.begin(), written.end()), 0), 1.0);
  EXPECT_EQ(made<OdDgAnnotationCellXAttribute>(0x57020000, Bytes(written.begin(), written.end()))->getAnnotationScale(),
            1.0);
  fresh->setAnnotationScale(2.5);
  EXPECT_EQ(fresh->getAnnotationScale(), 2.5);
  ASSERT_EQ(fresh->getData().size(), 8u);
  EXPECT_EQ(doubleAt(fresh->getData(), 0), 2.5);
}

TEST_F(DgXAttributeKinds, AzimuthAndAltitudeTravelZipped)
{
  OdRxObjectPtr o = OdDgDisplayStyleAzimuthAltitudeXAttribute::desc()->create();
  OdSmartPtr<OdDgDisplayStyleAzimuthAltitudeXAttribute> a = OdDgDisplayStyleAzimuthAltitudeXAttribute::cast(o.get());
  // Two doubles, azimuth first and altitude at offset 8. This is the inflated payload; the line on
  // the qualified getData looks at the frame around it.
  ASSERT_EQ(a->getData().size(), 16u);
  EXPECT_EQ(doubleAt(a->getData(), 0), 315.0);
  EXPECT_EQ(doubleAt(a->getData(), 8), 45.0);
  EXPECT_EQ(a->OdDgXAttribute::getData()[0], 3);
  a->setAzimuth(90.0);
  a->setAltitude(30.0);
  OdSmartPtr<OdDgDisplayStyleAzimuthAltitudeXAttribute> back =
      made<OdDgDisplayStyleAzimuthAltitudeXAttribute>(0x58EA1003, a->OdDgXAttribute::getData());
  EXPECT_EQ(back->getAzimuth(), 90.0);
  EXPECT_EQ(back->getAltitude(), 30.0);
  // A payload too short for both keeps the values of a new one.
  OdSmartPtr<OdDgDisplayStyleAzimuthAltitudeXAttribute> cut =
      made<OdDgDisplayStyleAzimuthAltitudeXAttribute>(0x58EA1003, framed(Bytes(8, 0x40), 8));
  // The 8 bytes would have filled the azimuth, but they are not used without the altitude. The
  // payload is kept at its 8 bytes all the same.
  EXPECT_EQ(cut->getAzimuth(), 315.0);
  EXPECT_EQ(cut->getData().size(), 8u);
}

TEST_F(DgXAttributeKinds, LegendsKeepTheirFlagsSchemesAndTaggedRecords)
{
  OdRxObjectPtr o = OdDgDisplayStyleLegendXAttribute::desc()->create();
  OdSmartPtr<OdDgDisplayStyleLegendXAttribute> l = OdDgDisplayStyleLegendXAttribute::cast(o.get());
  // Header and the three records that are always written.
  ASSERT_EQ(l->getData().size(), 40u + 8 + 8 + 12);
  // The first record starts right behind the 40-byte header: a word with the tag in its high half
  // and 8 in its low half, then the colour, 8 bytes together.
  EXPECT_EQ(wordAt(l->getData(), 40), 0x00060008u);
  EXPECT_EQ(wordAt(l->getData(), 44), 0x3F3F3Fu);
  EXPECT_EQ(l->getLegendMode(), 2u);
  EXPECT_TRUE(l->getFlagC0Clear());

  struct ModeCase
  {
    OdUInt32 mode;
    OdUInt32 code;
    OdUInt32 back;
  } modes[] = {{0, 2, 0}, {1, 1, 1}, {2, 0, 2}, {7, 0, 2}};
  // Modes 0, 1 and 2 are stored as 2, 1 and 0 in the low two bits of the word at offset 4. Mode 7
  // has no code of its own and is stored as 0, so it comes back as 2.
  for (const ModeCase& m : modes)
  {
    l->setLegendMode(m.mode);
    EXPECT_EQ(wordAt(l->getData(), 4) & 3, m.code) << m.mode;
    EXPECT_EQ(l->getLegendMode(), m.back) << m.mode;
  }

  l->setChoiceC17(2);
  // 13 is 1101 in binary and its low three bits are 101, so 5 is stored. The object goes on
  // returning 13 until the record is read back, which then gives 5.
  l->setFieldC2(13); // three bits stored
  l->setFlagC0Clear(false);
  l->setFlagD9(true);
  // Choice 2 moved up by 17 sets bit 18, the 5 starts at bit 2, and bit 0 is set because the
  // "clear" flag is false.
  EXPECT_EQ(wordAt(l->getData(), 12), (1u << 18) | (5u << 2) | 1u);
  EXPECT_EQ(wordAt(l->getData(), 16), 1u << 9);
  EXPECT_EQ(l->getChoiceC17(), 2u);
  EXPECT_EQ(l->getFieldC2(), 13u);

  l->setLegendScheme(2);
  ASSERT_EQ(l->getEntryCount(0), 2u);
  EXPECT_EQ(l->getEntry(0, 1).color, 0xFFFFFFu);
  // An unknown scheme number reads back as -1 and leaves the two entries that scheme 2 put into
  // list 0.
  l->setLegendScheme(9);
  EXPECT_EQ(l->getLegendScheme(), -1);
  EXPECT_EQ(l->getEntryCount(0), 2u);
  OdDgDisplayStyleLegendEntry hidden;
  hidden.value = 0.5;
  hidden.color = 0x123456;
  hidden.visible = false;
  l->addEntry(1, hidden);
  l->setShortValue(0xBEEF);
  l->setDouble3(2.5);
  // Index 5 lies past the end of list 1. Getting it gives a default entry, which is visible, and
  // removing it leaves the one hidden entry in place.
  EXPECT_EQ(l->getEntry(1, 5).visible, true);
  l->removeEntry(1, 5);

  OdSmartPtr<OdDgDisplayStyleLegendXAttribute> back = made<OdDgDisplayStyleLegendXAttribute>(kLegend, l->OdDgXAttribute::getData());
  EXPECT_EQ(back->getData(), l->getData());
  EXPECT_EQ(back->getEntryCount(0), 2u);
  ASSERT_EQ(back->getEntryCount(1), 1u);
  EXPECT_FALSE(back->getEntry(1, 0).visible);
  EXPECT_EQ(back->getEntry(1, 0).color, 0x123456u);
  EXPECT_EQ(back->getShortValue(), 0xBEEF);
  EXPECT_EQ(back->getDouble3(), 2.5);
  EXPECT_EQ(back->getChoiceC17(), 2u);
  EXPECT_EQ(back->getFieldC2(), 5u);
  EXPECT_TRUE(back->getFlagD9());
  EXPECT_FALSE(back->getFlagC0Clear());

  // An unknown tag is passed over alone; a record cut short ends the reading.
  Bytes plain = l->getData();
  // The 40-byte header of a valid payload with hand-made records behind it. The reading steps over
  // the unknown word 0x12345678 by 4 bytes and takes the colour record that follows. It stops at
  // 0x00020014, whose low half asks for 20 bytes when 8 are left, so list 0 stays empty.
  Bytes odd(plain.begin(), plain.begin() + 40);
  putU32(odd, 0x12345678);
  putU32(odd, 0x00060008);
  putU32(odd, 0xABCDEF);
  putU32(odd, 0x00020014);
  putU32(odd, 1);
  OdSmartPtr<OdDgDisplayStyleLegendXAttribute> o2 =
      made<OdDgDisplayStyleLegendXAttribute>(kLegend, framed(odd, static_cast<OdUInt32>(odd.size())));
  EXPECT_EQ(o2->getLegendColor(), 0xABCDEFu);
  EXPECT_EQ(o2->getEntryCount(0), 0u);
}

TEST_F(DgXAttributeFiles, LegendsOfTheDrawingsWriteTheirPayloadBackFromTheirFields)
{
  int legends = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    forEachXAttribute(path, [&](const OdDgXAttributeEntry& e) {
      OdDgXAttributePtr x = odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size());
      OdSmartPtr<OdDgDisplayStyleLegendXAttribute> l = OdDgDisplayStyleLegendXAttribute::cast(x.get());
      if (l.isNull())
        return;
      ++legends;
      EXPECT_EQ(l->OdDgXAttribute::getData(), e.data);
      const Bytes plain = l->getData();
      // The setter builds the payload from the fields even though the value is the same. Equality
      // with the payload read before means that the fields and records carry all that the drawing
      // stored.
      l->setDouble1(l->getDouble1());
      EXPECT_EQ(l->getData(), plain);
    });
  }
  EXPECT_GT(legends, 0);
}
