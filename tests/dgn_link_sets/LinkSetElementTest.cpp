// The link set element over its link-node X-attributes: what a new set
// carries, the ids, parents and child lists it writes, what a reader of
// those X-attributes gets back, and when a save rewrites them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/TestAllocator.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "database/DgHostAppServices.h"
#include "linkages/DgLinkNodeXml.h"
#include "levels/DgLinkSet.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "levels/DgLinkSetElement.h"

namespace
{
// Gives the code of an OdError thrown by the call, or eOk when it returns normally. Exceptions of
// other types are not caught and fail the test.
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

// Returns the concrete type rather than the base pointer, so callers can use the setters of that
// kind without a cast.
template <class T> std::shared_ptr<T> node(const char* name)
{
  auto n = std::make_shared<T>();
  n->setName(OdString(name));
  return n;
}

// One stored X-attribute as a reader sees it.
struct Stored
{
  // The parent and the children are ids of other entries in the same list, not positions. The
  // entry of the set itself is the root and has parent 0.
  OdUInt32 id;
  OdInt32 parent;
  std::vector<OdInt32> children;
  std::string name;
};

// Decodes the X-attributes directly with the XML reader, without going through a link set, so the
// tests can check what was written apart from how a set reads it.
std::vector<Stored> stored(const OdDgElement& e)
{
  std::vector<Stored> out;
  for (const OdDgXAttributeEntry& x : e.getXAttributes(OdDgLinkSet::kLinkNodeHandlerId))
  {
    OdDgLinkNodeDocument doc;
    EXPECT_TRUE(readLinkNodeXml(odDgReadXmlXAttributeText(x.data), doc));
    out.push_back({x.xAttributeId, doc.parentId, doc.childIds,
                   doc.node ? std::string(OdAnsiString(doc.node->getName()).c_str()) : std::string("?")});
  }
  return out;
}

// Names of the tree in pre-order, folders' children in brackets.
std::string shape(const OdDgLinkNodePtr& n)
{
  // A folder F holding x and a folder G with y gives "F[x G[y ] ]": each child is followed by a
  // space, also the last one before the bracket. Kinds other than folders show their name only.
  std::string s = std::string(OdAnsiString(n->getName()).c_str());
  if (n->getType() == OdDgLinkNode::kFolder)
  {
    s += "[";
    for (const OdDgLinkNodePtr& c : static_cast<const OdDgFolderLinkNode&>(*n).children())
      s += shape(c) + " ";
    s += "]";
  }
  return s;
}

std::string shapeOf(const OdDgLinkSet& set)
{
  // Each top-level link ends with a semicolon, which keeps links of the set apart from children of
  // a folder.
  std::string s;
  for (OdUInt32 i = 0; i < set.getLinkCount(); ++i)
    s += shape(set.getLink(i)) + ";";
  return s;
}

// A set that reads the X-attributes of `from`, as a loaded copy would.
OdDgLinkSetPtr readBack(const OdDgElement& from)
{
  // The new set gets neither name nor links by a setter, so what it answers later must come from
  // the X-attributes given to it here.
  OdDgLinkSetPtr set = OdDgLinkSet::createObject();
  set->setXAttributeSet(from.xAttributeSet());
  return set;
}

// gtest makes a new fixture for each test, so the module scope opens before the test body and
// closes after it.
class LinkSetElement : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(LinkSetElement, NewSetsCarryTheirSignatureAndWriteOnlyWhatTheyHold)
{
  OdDgLinkSetPtr set = OdDgLinkSet::createObject();
  EXPECT_EQ(set->getElementType(), 66);
  EXPECT_EQ(set->getSignature(), 0x5842);
  EXPECT_EQ(set->getData(), (OdDgByteArray{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(set->getLinkCount(), 0u);
  EXPECT_TRUE(set->getLink(0) == nullptr);
  set->prepareForSave();
  EXPECT_TRUE(stored(*set).empty());                          // empty name, no links: nothing

  // A name alone is enough to write one X-attribute: the root, with id 1, parent 0 and no
  // children.
  set->setName(OdString("Links"));
  set->prepareForSave();
  const std::vector<Stored> one = stored(*set);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].id, 1u);
  EXPECT_EQ(one[0].parent, 0);
  EXPECT_TRUE(one[0].children.empty());
  EXPECT_EQ(one[0].name, "Links");
  EXPECT_EQ(readBack(*set)->getName(), OdString("Links"));
  // A null link is refused with an error and not skipped, so the set never has to write a tree
  // entry without a node.
  EXPECT_EQ(codeOf([&] { set->addLink(OdDgLinkNodePtr()); }), eInvalidInput);
}

TEST_F(LinkSetElement, SetsOfOneNameAllStayAndNoneIsFoundByName)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLinkSetTablePtr table = db->getLinkSetTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  // The initialized database may already hold link sets, so the test compares against this count
  // and not against zero.
  const OdUInt32 before = table->count();
  for (int i = 0; i < 2; ++i)
  {
    OdDgLinkSetPtr set = OdDgLinkSet::createObject();
    set->setName(OdString("Links"));
    table->add(set.get());
  }
  EXPECT_EQ(table->count(), before + 2);
  // Both sets were accepted under the same name, yet a lookup by that name finds neither. Code
  // that needs a certain set has to reach it by another way, such as its element id.
  EXPECT_TRUE(table->getAt(OdString("Links")).isNull());
  EXPECT_TRUE(table->getAt(OdString("")).isNull());
}

TEST_F(LinkSetElement, TreesAreWrittenBreadthFirstAndReadBack)
{
  OdDgLinkSetPtr set = OdDgLinkSet::createObject();
  set->setName(OdString("S"));
  auto g = node<OdDgFolderLinkNode>("G");
  // The order in which the tree is put together does not matter for the ids: G gets its child
  // before it is added to F, yet y is numbered last.
  g->addChild(node<OdDgFileLinkNode>("y"));
  auto f = node<OdDgFolderLinkNode>("F");
  f->addChild(node<OdDgFileLinkNode>("x"));
  f->addChild(g);
  set->addLink(node<OdDgURLLinkNode>("a"));
  set->addLink(f);
  set->addLink(node<OdDgModelLinkNode>("m"));
  set->prepareForSave();

  const std::vector<Stored> list = stored(*set);
  ASSERT_EQ(list.size(), 7u);
  struct Row { const char* name; OdInt32 parent; std::vector<OdInt32> children; };
  // Ids go level by level: S is 1, its links a, F and m are 2 to 4, F's children x and G are 5 and
  // 6, and y is 7. A depth-first walk would have given x the id 4 and m the id 7, and the child
  // list of S would no longer be a run of neighbours.
  const Row rows[] = {{"S", 0, {2, 3, 4}}, {"a", 1, {}},  {"F", 1, {5, 6}}, {"m", 1, {}},
                      {"x", 3, {}},        {"G", 3, {7}}, {"y", 6, {}}};
  for (std::size_t i = 0; i < list.size(); ++i)
  {
    SCOPED_TRACE(i);
    // Ids start at 1 and have no gaps, so the entry at index i has id i + 1.
    EXPECT_EQ(list[i].id, OdUInt32(i + 1));
    EXPECT_EQ(list[i].name, rows[i].name);
    EXPECT_EQ(list[i].parent, rows[i].parent);
    EXPECT_EQ(list[i].children, rows[i].children);
  }

  OdDgLinkSetPtr back = readBack(*set);
  EXPECT_EQ(back->getName(), OdString("S"));
  EXPECT_EQ(shapeOf(*back), "a;F[x G[y ] ];m;");
  // The shape shows names and nesting only, so the kind of a link that is not a folder needs its
  // own check.
  EXPECT_EQ(back->getLink(2)->getType(), kDgLinkModel);
  // Read and not changed: a save leaves the X-attributes byte for byte.
  const OdDgByteArray before = back->xAttributeSet();
  back->prepareForSave();
  EXPECT_EQ(back->xAttributeSet(), before);
}

TEST_F(LinkSetElement, ChangesThroughHandedOutNodesAreWritten)
{
  // The layout the cases below rely on: link 0 is a folder whose only child is a file link, and
  // link 1 is a model link. The casts in the cases are unchecked, so a change to this order has to
  // be made there too.
  OdDgLinkSetPtr source = OdDgLinkSet::createObject();
  source->setName(OdString("S"));
  auto folder = node<OdDgFolderLinkNode>("F");
  auto file = node<OdDgFileLinkNode>("plain");
  file->setFileName(OdString("a.dgn"));
  folder->addChild(file);
  auto model = node<OdDgModelLinkNode>("model");
  model->setFileName(OdString("b.dgn"));
  model->setModelName(OdString("Default"));
  source->addLink(folder);
  source->addLink(model);
  source->prepareForSave();

  // The last member tells whether the save after the change must alter the stored bytes.
  struct Case
  {
    const char* what;
    std::function<void(OdDgLinkSet&)> change;
    bool rewrites;
  };
  const Case cases[] = {
      {"nothing", [](OdDgLinkSet&) {}, false},
      // The relative-path flag of a document kind moves when the document is
      // resolved: not a change of the set. Of a plain file link it is.
      {"model relative flag",
       [](OdDgLinkSet& s) { std::static_pointer_cast<OdDgModelLinkNode>(s.getLink(1))->setRelative(true); }, false},
      {"file relative flag",
       [](OdDgLinkSet& s) {
         // This edits a node the set has handed out, two levels down, without calling the set at
         // all. The save must therefore find the change in the content of the tree; it cannot rely
         // on the set having been told.
         auto f = std::static_pointer_cast<OdDgFolderLinkNode>(s.getLink(0));
         std::static_pointer_cast<OdDgFileLinkNode>(f->children()[0])->setRelative(true);
       },
       true},
      {"file name in a folder",
       [](OdDgLinkSet& s) {
         auto f = std::static_pointer_cast<OdDgFolderLinkNode>(s.getLink(0));
         std::static_pointer_cast<OdDgFileLinkNode>(f->children()[0])->setFileName(OdString("c.dgn"));
       },
       true},
      {"model name",
       [](OdDgLinkSet& s) { std::static_pointer_cast<OdDgModelLinkNode>(s.getLink(1))->setModelName(OdString("M2")); },
       true},
      {"removed link", [](OdDgLinkSet& s) { s.removeLink(1); }, true},
      {"removal past the end", [](OdDgLinkSet& s) { s.removeLink(9); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case gets a new set read from the same source, so no change carries over into the next
    // case.
    OdDgLinkSetPtr set = readBack(*source);
    // Guards the indexes 0 and 1 that the changes use.
    ASSERT_EQ(set->getLinkCount(), 2u);
    c.change(*set);
    // Taken after the change and before the save, so the comparison below measures only what
    // prepareForSave writes.
    const OdDgByteArray before = set->xAttributeSet();
    set->prepareForSave();
    EXPECT_EQ(set->xAttributeSet() != before, c.rewrites);
  }
  // What a rewrite stores is what the next reader gets.
  OdDgLinkSetPtr set = readBack(*source);
  std::static_pointer_cast<OdDgModelLinkNode>(set->getLink(1))->setModelName(OdString("M2"));
  set->prepareForSave();
  OdDgLinkSetPtr again = readBack(*set);
  EXPECT_EQ(std::static_pointer_cast<OdDgModelLinkNode>(again->getLink(1))->getModelName(), OdString("M2"));
}

// Memory running out while the X-attributes are made is eOutOfMemory, and
// the stored ones stay as they were; with memory the change is written.
TEST_F(LinkSetElement, NoMemoryForTheXAttributesIsOutOfMemoryAndKeepsTheStoredOnes)
{
  // The first save stores two X-attributes, the root and the small folder. They are what must
  // survive the failed save.
  OdDgLinkSetPtr set = OdDgLinkSet::createObject();
  set->setName(OdString("Links"));
  set->addLink(node<OdDgFolderLinkNode>("small"));
  set->prepareForSave();
  const OdDgByteArray before = set->xAttributeSet();
  ASSERT_EQ(stored(*set).size(), 2u);

  // The name has 2^21 = 2097152 characters, twice the limit of 2^20 = 1048576 set below, so a
  // single block holding the whole name is over that limit.
  const std::string big(std::size_t(1) << 21, 'x');
  // Added while the limit is still off, so the link itself gets its memory and only the save can
  // run out.
  set->addLink(node<OdDgFolderLinkNode>(big.c_str()));
  testalloc::refuseFrom = std::size_t(1) << 20;
  const OdResult code = codeOf([&] { set->prepareForSave(); });
  // Lifted before the first check, because gtest and the calls that fetch the X-attributes
  // allocate as well. codeOf has caught the error by then, so this line is reached when the save
  // fails with it.
  testalloc::refuseFrom = 0;
  EXPECT_EQ(code, eOutOfMemory);
  EXPECT_EQ(set->xAttributeSet(), before);

  // The same set is saved again without adding the link anew: the failed save must have left the
  // tree as it was and the change still due. The three entries are the root, the small folder and
  // the big one.
  set->prepareForSave();
  const std::vector<Stored> after = stored(*set);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].name, big);
}

TEST_F(LinkSetElement, SettersNeedWriteAccess)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLinkSetPtr set = OdDgLinkSet::createObject();
  set->setName(OdString("S"));
  db->addElement(set.get(), 0);
  // The name was set before this point; from here on each change must be refused.
  set->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { set->setName(OdString("T")); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { set->addLink(node<OdDgURLLinkNode>("u")); }), eNotOpenForWrite);
  // The set has no links, and elsewhere a removal past the end is silently ignored. The error here
  // shows that write access is checked before the index.
  EXPECT_EQ(codeOf([&] { set->removeLink(0); }), eNotOpenForWrite);
  // The refused calls must leave no trace: the old name stays and no link was added.
  EXPECT_EQ(set->getName(), OdString("S"));
  EXPECT_EQ(set->getLinkCount(), 0u);
}

TEST(LinkNodesEqual, PropertiesOfEachKindCount)
{
  // Sets the type code and the type text independently, so a pair can differ in just one of them.
  auto model = [](OdUInt32 type, const char* text) {
    auto m = node<OdDgModelLinkNode>("m");
    m->setModelType(type);
    m->setModelTypeName(OdString(text));
    return m;
  };
  // A type text counts only for type 0.
  EXPECT_TRUE(odDgLinkNodesEqual(model(1, "Design"), model(1, "Other")));
  // With code 0 the text is all that tells the type, so a different text makes the nodes unequal.
  EXPECT_FALSE(odDgLinkNodesEqual(model(0, "Design"), model(0, "Other")));
  EXPECT_FALSE(odDgLinkNodesEqual(model(1, "Design"), model(2, "Design")));

  auto url = [](const char* address) {
    auto u = node<OdDgURLLinkNode>("u");
    u->setUrl(OdString(address));
    return u;
  };
  EXPECT_TRUE(odDgLinkNodesEqual(url("http://a"), url("http://a")));
  // Addresses are compared with regard to case.
  EXPECT_FALSE(odDgLinkNodesEqual(url("http://a"), url("http://A")));

  // Makes one record for each number given; the records differ in their sequence number alone, so
  // order and count decide the results below.
  auto pdf = [](std::initializer_list<OdUInt32> sequence) {
    auto p = node<OdDgPdfRegionLinkNode>("p");
    for (OdUInt32 n : sequence)
    {
      OdDgDocumentRegionInfo info;
      info.type = 1;
      info.regionName = OdString("Bookmark");
      info.sequenceNumber = n;
      p->addRegionInfo(info);
    }
    return p;
  };
  EXPECT_TRUE(odDgLinkNodesEqual(pdf({1, 2}), pdf({1, 2})));
  EXPECT_FALSE(odDgLinkNodesEqual(pdf({1, 2}), pdf({2, 1})));     // entries compare by index
  EXPECT_FALSE(odDgLinkNodesEqual(pdf({1}), pdf({1, 2})));

  auto unknown = [](const char* data) {
    auto u = node<OdDgUnknownLinkNode>("u");
    u->setHandlerName(OdString("Custom"));
    u->setHandlerData(OdString(data));
    return u;
  };
  EXPECT_TRUE(odDgLinkNodesEqual(unknown("<a/>"), unknown("<a/>")));
  EXPECT_FALSE(odDgLinkNodesEqual(unknown("<a/>"), unknown("<b/>")));
  // Another kind under the same name is never equal.
  EXPECT_FALSE(odDgLinkNodesEqual(node<OdDgFileLinkNode>("n"), node<OdDgModelLinkNode>("n")));
}

TEST(LinkNodes, ListsAndAccessorsAnswerPastTheirEnds)
{
  OdDgPdfRegionLinkNode pdf;
  OdDgPdfRegionInfo first;
  first.setRegionType(1);
  first.setRegionName(OdString("Intro"));
  first.setSequenceNumber(3);
  pdf.addRegion(first);
  // A copy of the first entry with only the name replaced, so the name is what tells the two apart
  // after the removal below.
  OdDgPdfRegionInfo second = first;
  second.setRegionName(OdString("Body"));
  pdf.addRegion(second);
  EXPECT_EQ(pdf.getRegionCount(), 2u);
  // Past the end: a default entry, and no change.
  const OdDgPdfRegionInfo none = pdf.getRegion(5);
  EXPECT_EQ(none.getRegionType(), 0u);
  EXPECT_EQ(none.getSequenceNumber(), 0u);
  EXPECT_TRUE(none.getRegionName().isEmpty());
  pdf.setRegion(5, first);
  pdf.removeRegion(5);
  EXPECT_EQ(pdf.getRegionCount(), 2u);
  pdf.removeRegion(0);
  ASSERT_EQ(pdf.getRegionCount(), 1u);
  // Removing entry 0 moves the later ones down, so indexes held from before a removal no longer
  // fit.
  EXPECT_EQ(pdf.getRegion(0).getRegionName(), OdString("Body"));

  OdDgWordHeadingLinkNode word;
  OdDgWordHeadingInfo heading;
  heading.setHeadingStyle(2);
  word.addHeading(heading);
  // Index 0 exists, so this replaces the entry and adds none; the count below stays at 1.
  word.setHeading(0, heading);
  EXPECT_EQ(word.getHeading(0).getHeadingStyle(), 2u);
  word.removeHeading(3);
  EXPECT_EQ(word.getHeadingCount(), 1u);

  OdDgFolderLinkNode folder;
  EXPECT_TRUE(folder.getValidFlag());
  folder.addChild(node<OdDgURLLinkNode>("u"));
  // A child past the end is a null pointer, unlike a region, which comes back as a default entry.
  // Callers must check before they use it.
  EXPECT_TRUE(folder.getChild(1) == nullptr);
  folder.removeChild(1);
  EXPECT_EQ(folder.getChildCount(), 1u);
  folder.removeChild(0);
  EXPECT_EQ(folder.getChildCount(), 0u);
  OdDgURLLinkNode url;
  url.setValidFlag(false);
  EXPECT_FALSE(url.getValidFlag());
}

TEST(LinkNodes, ClonesAreIndependentAndDropADocumentsRelativeFlag)
{
  auto inner = node<OdDgFolderLinkNode>("inner");
  inner->addChild(node<OdDgFileLinkNode>("f"));
  auto outer = node<OdDgFolderLinkNode>("outer");
  outer->addChild(inner);
  OdDgLinkNodePtr copy = node<OdDgURLLinkNode>("held before");
  // A weak pointer watches the node without owning it. A shared one would keep it alive, and the
  // check for its release could not pass.
  std::weak_ptr<OdDgLinkNode> before = copy;
  ASSERT_TRUE(outer->clone(copy));
  EXPECT_TRUE(before.expired());                      // the node held before was released
  EXPECT_TRUE(outer->isEqual(copy));
  auto copiedInner = std::static_pointer_cast<OdDgFolderLinkNode>(
      std::static_pointer_cast<OdDgFolderLinkNode>(copy)->getChild(0));
  ASSERT_TRUE(copiedInner != nullptr);
  // A different address shows that nested folders are copied too and not shared between source and
  // clone.
  EXPECT_NE(copiedInner.get(), inner.get());
  copiedInner->addChild(node<OdDgURLLinkNode>("new"));
  EXPECT_EQ(inner->getChildCount(), 1u);               // the source is untouched
  // The only difference lies one folder further down, so the comparison must descend into the
  // children to notice it.
  EXPECT_FALSE(outer->isEqual(copy));

  auto model = node<OdDgModelLinkNode>("m");
  model->setRelativePath(true);
  OdDgLinkNodePtr modelCopy;
  model->clone(modelCopy);
  EXPECT_FALSE(std::static_pointer_cast<OdDgModelLinkNode>(modelCopy)->isRelativePath());
  // The clone has lost the flag and is still equal, since for a model link the relative flag is no
  // part of the comparison. This agrees with the save test, where moving that flag causes no
  // rewrite.
  EXPECT_TRUE(model->isEqual(modelCopy));
  auto file = node<OdDgFileLinkNode>("f");
  file->setRelativePath(true);
  OdDgLinkNodePtr fileCopy;
  file->clone(fileCopy);
  // For a plain file link the flag is a property like the others: the clone keeps it, and changing
  // it below makes the two unequal.
  EXPECT_TRUE(std::static_pointer_cast<OdDgFileLinkNode>(fileCopy)->isRelativePath());
  EXPECT_TRUE(file->isEqual(fileCopy));
  std::static_pointer_cast<OdDgFileLinkNode>(fileCopy)->setRelativePath(false);
  EXPECT_FALSE(file->isEqual(fileCopy));
}

// The link sets of the sample drawings load as their class, hold a tree,
// and a save without changes leaves their X-attributes byte for byte.
TEST(LinkSetFiles, StoredSetsReadAndWriteBackUnchanged)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int sets = 0, links = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    // Only the read is guarded, and only against OdError. Whatever goes wrong later, in the table
    // or the sets, still fails the test.
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                    // files the loader refuses are its own tests' concern
    }
    OdDgLinkSetTablePtr table = db->getLinkSetTable();
    if (table.isNull())
      continue;
    for (const OdDgElementId& id : table->members())
    {
      // The cast gives null when the element was not loaded as a link set, so the assertion below
      // catches members that came in as another class.
      OdDgLinkSetPtr set = OdDgLinkSet::cast(id.openObject().get());
      ASSERT_FALSE(set.isNull());
      ++sets;
      EXPECT_EQ(set->getSignature(), 0x5842);
      links += static_cast<int>(set->getLinkCount());
      for (OdUInt32 i = 0; i < set->getLinkCount(); ++i)
        EXPECT_TRUE(set->getLink(i) != nullptr);
      // Taken after the links were walked, so the set has already answered from its tree when it
      // is saved. Reading alone must not count as a change.
      const OdDgByteArray before = set->xAttributeSet();
      set->prepareForSave();
      EXPECT_EQ(set->xAttributeSet(), before);
    }
  }
  // The totals are printed and not checked, since they depend on the drawings at hand.
  std::printf("link sets %d holding %d top-level links\n", sets, links);
}
