// Link-node documents: node kinds by handler name, monikers, type texts,
// folders and leaves, unknown handlers kept as they came, and the link
// nodes of the test drawings read, written and read again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "database/DgHostAppServices.h"
#include "linkages/DgLinkNodeXml.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"

namespace
{
// Texts are compared as UTF-8 std::string rather than OdString, so a failed check prints them in
// readable form.
std::string utf8(const OdString& s)
{
  return s.toUtf8();
}

// Writes the document, then reads that text into a fresh one, so nothing in the result can come
// from the input except through the text. The read is checked with EXPECT, so a failed read marks
// the test failed but still returns; callers therefore test the cast node before they use it.
OdDgLinkNodeDocument roundTrip(const OdDgLinkNodeDocument& in, std::string* text = nullptr)
{
  const OdString written = writeLinkNodeXml(in);
  if (text)
    *text = utf8(written);
  OdDgLinkNodeDocument out;
  EXPECT_TRUE(readLinkNodeXml(written, out));
  return out;
}
} // namespace

TEST(DgLinkNodeXml, MonikersBothWays)
{
  // Each row is checked in both directions, so the moniker is the exact text the builder must
  // give: an empty path leaves out FullPath altogether, and the relative form carries a space
  // before the bracket of its opening tag.
  struct Case
  {
    const char* file;
    const char* path;
    bool relative;
    const char* moniker;
  } cases[] = {
    {"a.dgn", "", false, "<MSDocMoniker><FileName>a.dgn</FileName></MSDocMoniker>"},
    {"a.dgn", "c:\\x\\a.dgn", false,
     "<MSDocMoniker><FileName>a.dgn</FileName><FullPath>c:\\x\\a.dgn</FullPath></MSDocMoniker>"},
    {"b.dgn", "", true, "<MSDocMoniker ><FileName isRelative=\"true\">b.dgn</FileName></MSDocMoniker>"},
    {"b.dgn", "d/b.dgn", true,
     "<MSDocMoniker ><FileName isRelative=\"true\">b.dgn</FileName><FullPath>d/b.dgn</FullPath></MSDocMoniker>"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.moniker);
    EXPECT_EQ(utf8(buildMoniker(OdString(c.file), OdString(c.path), c.relative)), c.moniker);
    OdString file, path;
    // Starts as the opposite of the expected flag, so a parser that left it unassigned would fail
    // in each row.
    bool relative = !c.relative;
    parseMoniker(OdString(c.moniker), file, path, relative);
    EXPECT_EQ(utf8(file), c.file);
    EXPECT_EQ(utf8(path), c.path);
    EXPECT_EQ(relative, c.relative);
  }
  // A line break after the moniker, as files have it, is no part of it.
  {
    OdString file, path;
    bool relative = true;
    parseMoniker(OdString("<MSDocMoniker><FileName>a.xlsx</FileName><FullPath>d:\\a.xlsx</FullPath></MSDocMoniker>\n"),
                 file, path, relative);
    EXPECT_EQ(utf8(file), "a.xlsx");
    EXPECT_EQ(utf8(path), "d:\\a.xlsx");
    EXPECT_FALSE(relative);
  }
  // A bare name shorter than a moniker is the file name.
  OdString file, path;
  // Starts true, so the bare name must clear the flag too, not only fill in the file name.
  bool relative = true;
  parseMoniker(OdString("short.dgn"), file, path, relative);
  EXPECT_EQ(utf8(file), "short.dgn");
  EXPECT_TRUE(path.isEmpty());
  EXPECT_FALSE(relative);
}

TEST(DgLinkNodeXml, HandlersAndKinds)
{
  // Codes 1 to 9 must survive the way to the handler name and back. Code 0 is left out because it
  // is the answer for a name that matches no kind, as the next check shows.
  for (int t = 1; t <= 9; ++t)
    EXPECT_EQ(linkTypeFromHandler(handlerFromLinkType(t)), t);
  EXPECT_EQ(linkTypeFromHandler(OdString("urllink")), 0); // exact names only
  // Two kinds share one element name here, so the element alone cannot tell them apart; only the
  // handler name can.
  EXPECT_EQ(utf8(handlerElementFromLinkType(kDgLinkExcelSheet)), "RegionLink");
  EXPECT_EQ(utf8(handlerElementFromLinkType(kDgLinkWordRegion)), "RegionLink");
  EXPECT_EQ(utf8(handlerElementFromLinkType(kDgLinkPdfRegion)), "PDFRegionLink");

  // Region types: code 1 is written as files spell it, other texts stay.
  OdDgLinkNodeDocument doc;
  auto region = std::make_shared<OdDgRegionLinkNode>();
  region->setName(OdString("r"));
  region->setFileName(OdString("f.dgn"));
  region->setRegionType(1);
  doc.node = region;
  // A new document writes parent id 0, so a non-zero id is needed to show that the value really
  // travels through the text.
  doc.parentId = 4;
  std::string text;
  OdDgLinkNodeDocument back = roundTrip(doc, &text);
  // The spelling is part of the stored form and is checked letter by letter; the reader must turn
  // this same text back into code 1.
  EXPECT_NE(text.find("<RegionType>Refernce</RegionType>"), std::string::npos);
  auto r = std::dynamic_pointer_cast<OdDgRegionLinkNode>(back.node);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getRegionType(), 1u);
  EXPECT_EQ(utf8(r->getFileName()), "f.dgn");
  EXPECT_EQ(back.parentId, 4);
  // With code 0 the type name set by the caller is what gets written, and it comes back as text
  // with the code still 0.
  region->setRegionType(0);
  region->setRegionTypeName(OdString("Other"));
  r = std::dynamic_pointer_cast<OdDgRegionLinkNode>(roundTrip(doc).node);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getRegionType(), 0u);
  EXPECT_EQ(utf8(r->getRegionTypeName()), "Other");

  // Excel sheets and Word regions share their data element; the handler
  // decides the kind.
  auto sheet = std::make_shared<OdDgExcelSheetLinkNode>();
  sheet->setSheetName(OdString("Sheet1"));
  doc.node = sheet;
  back = roundTrip(doc, &text);
  // A node made here names no namespace of its own.
  EXPECT_NE(text.find("<RegionLink>"), std::string::npos);
  auto s = std::dynamic_pointer_cast<OdDgExcelSheetLinkNode>(back.node);
  ASSERT_TRUE(s);
  EXPECT_EQ(utf8(s->getSheetName()), "Sheet1");
  // A node with no properties set is enough here, since the kind must come from the handler name
  // and not from the content.
  doc.node = std::make_shared<OdDgWordRegionLinkNode>();
  EXPECT_EQ(roundTrip(doc).node->getType(), kDgLinkWordRegion);

  // Records of PDF regions and Word headings.
  auto pdf = std::make_shared<OdDgPdfRegionLinkNode>();
  OdDgDocumentRegionInfo info;
  info.type = 2;
  info.regionName = OdString("Chapter");
  info.sequenceNumber = 3;
  pdf->addRegionInfo(info);
  // A default record follows the filled one, so the count of 2 below shows that empty records are
  // written and read as well and keep their place.
  pdf->addRegionInfo(OdDgDocumentRegionInfo());
  doc.node = pdf;
  auto p = std::dynamic_pointer_cast<OdDgPdfRegionLinkNode>(roundTrip(doc).node);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->getRegionInfoCount(), 2u);
  EXPECT_EQ(p->getRegionInfo(0).type, 2u);
  // The type name was not set above; type 2 alone must have become this text by the time the
  // record is read back.
  EXPECT_EQ(utf8(p->getRegionInfo(0).regionTypeName), "Heading");
  EXPECT_EQ(p->getRegionInfo(0).sequenceNumber, 3u);
  // Index 5 lies past the two records and must answer with an empty record instead of failing.
  EXPECT_EQ(utf8(p->getRegionInfo(5).regionName), "");

  auto url = std::make_shared<OdDgURLLinkNode>();
  // The ampersand and the angle brackets would break the XML if written raw, so this address shows
  // that the writer escapes them and the reader restores them.
  url->setUrl(OdString("http://example.org/?a=1&b=<2>"));
  // New nodes are valid, so only false can show that the flag is carried.
  url->setValid(false);
  doc.node = url;
  auto u = std::dynamic_pointer_cast<OdDgURLLinkNode>(roundTrip(doc).node);
  ASSERT_TRUE(u);
  EXPECT_EQ(utf8(u->getUrl()), "http://example.org/?a=1&b=<2>");
  EXPECT_FALSE(u->isValid());
}

TEST(DgLinkNodeXml, FoldersLeavesAndBrokenDocuments)
{
  OdDgLinkNodeDocument doc;
  auto folder = std::make_shared<OdDgFolderLinkNode>();
  folder->setName(OdString("Root Folder"));
  doc.node = folder;
  // The ids have a gap, so they must come back as given and in this order, not be numbered again
  // by position.
  doc.childIds = {2, 7};
  std::string text;
  OdDgLinkNodeDocument back = roundTrip(doc, &text);
  EXPECT_NE(text.find("<NodeType>Branch</NodeType>"), std::string::npos);
  EXPECT_NE(text.find("<ChildList>"), std::string::npos);
  // A folder is written without a valid flag, while the leaf further down has one.
  EXPECT_EQ(text.find("ValidFlag"), std::string::npos);
  // The written text ends with a carriage return and a line feed.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(back.node->getType(), kDgLinkFolder);
  EXPECT_EQ(back.childIds, (std::vector<OdInt32>{2, 7}));

  // A new document: an unknown leaf, valid, with empty handler data.
  OdDgLinkNodeDocument fresh;
  text = utf8(writeLinkNodeXml(fresh));
  EXPECT_NE(text.find("<NodeType>Leaf</NodeType>"), std::string::npos);
  EXPECT_NE(text.find("<ValidFlag>true</ValidFlag>"), std::string::npos);
  EXPECT_NE(text.find("<ParentAttrID>0</ParentAttrID>"), std::string::npos);
  EXPECT_NE(text.find("<HandlerData/>"), std::string::npos);
  EXPECT_EQ(text.find("ChildList"), std::string::npos);

  const char* leaf = "<DgnLinkNode><NodeData><Name>n</Name><Handler>URLLink</Handler><ParentAttrID>1</ParentAttrID>"
                     "<ValidFlag>TRUE</ValidFlag></NodeData><HandlerData><URLLink><URL>u</URL></URLLink>"
                     "</HandlerData></DgnLinkNode>";
  OdDgLinkNodeDocument d;
  ASSERT_TRUE(readLinkNodeXml(OdString(leaf), d));
  EXPECT_EQ(d.node->getType(), kDgLinkUrl);
  EXPECT_FALSE(odDgLinkNodeIsValid(*d.node)); // only "true" is true

  // Without a parent id no node is built; the held node stays.
  OdDgLinkNodeDocument kept;
  // Holding the node here lets the checks below compare identity. It also keeps the node alive, so
  // a replacement could not turn up at the same address and pass for it.
  const OdDgLinkNodePtr before = kept.node;
  // The read returns true although no node was built: the result tells whether the text parsed, so
  // a caller who needs to know whether a node came of it has to look at the node as well.
  ASSERT_TRUE(readLinkNodeXml(OdString("<DgnLinkNode><NodeData><Name>n</Name><Handler>URLLink</Handler>"
                                       "</NodeData></DgnLinkNode>"),
                              kept));
  EXPECT_EQ(kept.node, before);
  // Text that does not parse changes nothing and says so.
  EXPECT_FALSE(readLinkNodeXml(OdString("<DgnLinkNode><NodeData>"), kept));
  EXPECT_EQ(kept.node, before);
}

TEST(DgLinkNodeXml, UnknownHandlersKeepTheirDataThroughAnyNumberOfRounds)
{
  // The escaped ampersand inside the unknown element matters: the handler data is kept as XML
  // text, so the escape must still be there when the data is fetched.
  const char* custom = "<DgnLinkNode><NodeData><Name>c</Name><Handler>Custom</Handler><ParentAttrID>3</ParentAttrID>"
                       "</NodeData><HandlerData><Custom a=\"1\"><Inner>x &amp; y</Inner></Custom></HandlerData>"
                       "</DgnLinkNode>";
  OdDgLinkNodeDocument d;
  ASSERT_TRUE(readLinkNodeXml(OdString(custom), d));
  auto u = std::dynamic_pointer_cast<OdDgUnknownLinkNode>(d.node);
  ASSERT_TRUE(u);
  EXPECT_EQ(utf8(u->getHandlerName()), "Custom");
  const std::string data = utf8(u->getHandlerData());
  EXPECT_NE(data.find("<Inner>x &amp; y</Inner>"), std::string::npos);
  std::string first, second;
  OdDgLinkNodeDocument once = roundTrip(d, &first);
  EXPECT_NE(first.find("<Handler>Custom</Handler>"), std::string::npos);
  EXPECT_NE(first.find("<Custom a=\"1\">"), std::string::npos);
  // A writer that escaped the kept text again would turn &amp; into &amp;amp; and grow it with
  // each round. Equal first and second texts rule that out.
  roundTrip(once, &second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(utf8(std::dynamic_pointer_cast<OdDgUnknownLinkNode>(once.node)->getHandlerData()), data);
}

TEST(DgLinkNodeXml, CodecCarriesNodesInXmlXAttributeData)
{
  auto file = std::make_shared<OdDgModelLinkNode>();
  file->setName(OdString("m"));
  file->setFileName(OdString("x.dgn"));
  file->setModelName(OdString("Default"));
  file->setModelType(2);
  const OdDgByteArray data = odDgLinkNodeXmlCodec().encode(*file, {});
  ASSERT_FALSE(data.empty());
  OdDgLinkNodePtr node;
  // The list starts with a stray id, so decoding must replace its content; appending would leave
  // the 99 in it.
  std::vector<OdInt32> ids = {99};
  ASSERT_TRUE(odDgLinkNodeXmlCodec().decode(data, node, ids));
  auto m = std::dynamic_pointer_cast<OdDgModelLinkNode>(node);
  ASSERT_TRUE(m);
  // Only code 2 was set on the node; the decoded node must supply the matching name by itself.
  EXPECT_EQ(utf8(m->getModelTypeName()), "Sheet");
  EXPECT_TRUE(ids.empty());
  // Data that hold no link node.
  EXPECT_FALSE(odDgLinkNodeXmlCodec().decode(OdDgByteArray{1, 2, 3}, node, ids));
}

TEST(DgLinkNodeXml, TestDrawingLinksReadWriteAndReadAgain)
{
  // Declared first, so it is destroyed last, after the services and the databases made below.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int files = 0, nodes = 0, urls = 0, fileNodes = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    if (path.find("AddURLLink_Test.dgn") == std::string::npos &&
        path.find("ReadTableDetails_Test.dgn") == std::string::npos)
      continue;
    ++files;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    // A failed ASSERT inside this lambda leaves only the current call, so the walk goes on with
    // the next stub. The counters are captured by reference and add up over both drawings.
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
      {
        // An element may carry X-attributes of other handlers, whose data is not link-node XML.
        if (x.handlerId != 0x56F50000)
          continue;
        const OdString text = odDgReadXmlXAttributeText(std::vector<OdUInt8>(x.data.begin(), x.data.end()));
        OdDgLinkNodeDocument doc;
        // A new document already holds a node, and the reader keeps it when it builds none.
        // Without this reset the assertion on the node below could pass on that default.
        doc.node.reset();
        ASSERT_TRUE(readLinkNodeXml(text, doc));
        ASSERT_TRUE(doc.node) << utf8(text);
        ++nodes;
        if (auto u = std::dynamic_pointer_cast<OdDgURLLinkNode>(doc.node))
          urls += u->getUrl().isEmpty() ? 0 : 1;
        std::string first, second;
        const OdDgLinkNodeDocument again = roundTrip(doc, &first);
        // What this system does not interpret goes back as well.
        const std::string stored = utf8(text);
        std::vector<std::string> kept = {"<SheetStartNumber>1</SheetStartNumber>", "<UserDataList>", "<LastModified>"};
        const std::size_t ns = stored.find("xmlns=\"");
        // The search for the closing quote starts at ns + 7, just past the opening one, and the +
        // 1 takes the closing quote along. With ns = 10 and a two-character value the quote is at
        // 19, so 19 + 1 - 10 = 10 characters are kept.
        if (ns != std::string::npos)
          kept.push_back(stored.substr(ns, stored.find('"', ns + 7) + 1 - ns));
        // A fragment is demanded of the written text only where the stored text has it.
        for (const std::string& k : kept)
          if (stored.find(k) != std::string::npos)
            EXPECT_NE(first.find(k), std::string::npos) << k;
        if (auto f = std::dynamic_pointer_cast<OdDgFileLinkNode>(doc.node))
        {
          ++fileNodes;
          // An angle bracket in the path would mean that moniker markup was taken for part of the
          // path.
          EXPECT_EQ(utf8(f->getFullPath()).find('<'), std::string::npos) << utf8(f->getFullPath());
          EXPECT_FALSE(f->getFileName().isEmpty());
        }
        roundTrip(again, &second);
        // The first written text may differ from the stored one in form; what must hold is that
        // writing it once more changes nothing.
        EXPECT_EQ(first, second);
        EXPECT_EQ(again.node->getType(), doc.node->getType());
        EXPECT_TRUE(again.node->getName() == doc.node->getName());
        EXPECT_EQ(again.parentId, doc.parentId);
        EXPECT_EQ(again.childIds, doc.childIds);
      }
    });
  }
  // Has to come before the checks below, which would fail on zero counts when the drawings are not
  // there.
  if (files == 0)
    GTEST_SKIP() << "no link-node test drawings below " << VT_TESTDATA;
  EXPECT_GT(nodes, 0);
  EXPECT_GT(urls, 0);
  EXPECT_GT(fileNodes, 0);
}

TEST(DgLinkNodeXml, ElementsReadTheirLinkTreesOnceTheModuleRuns)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int trees = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    if (path.find("AddURLLink_Test.dgn") == std::string::npos)
      continue;
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // Elements without link-node X-attributes are passed over, so an empty list below means that
      // stored data was not turned into nodes.
      if (e.isNull() || e->getXAttributes(0x56F50000).empty())
        return;
      const std::vector<OdDgLinkNodeXAttributeData> list = odDgReadLinkNodeXAttributes(*e);
      ASSERT_FALSE(list.empty());
      for (const OdDgLinkNodeXAttributeData& x : list)
        EXPECT_TRUE(x.node);
      ++trees;
    });
  }
  if (trees == 0)
    GTEST_SKIP() << "no link-node test drawing below " << VT_TESTDATA;
}
