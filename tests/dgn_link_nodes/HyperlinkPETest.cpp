// Hyperlinks of elements: URL link nodes read as hyperlinks and written
// back, the other link nodes passed over, shared cell definitions skipped
// on request.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include <string>

#include "hosting/DgEntityHyperlinkPE.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"

using dbtest::codeOf;

namespace
{
// Copies one char per character, so nothing is lost as long as the text fits in a char, as the
// names and URLs of these tests do. Results can then be compared with plain string literals.
std::string narrow(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out.push_back(static_cast<char>(s.getAt(i)));
  return out;
}

// Writes a length byte and then the characters, without a terminator: "first" becomes 5 and five
// bytes. The single length byte limits a string to 255 characters.
void putString(OdDgByteArray& d, const OdString& s)
{
  const std::string n = narrow(s);
  d.push_back(static_cast<OdUInt8>(n.size()));
  d.insert(d.end(), n.begin(), n.end());
}

// Reads back what putString wrote and moves `at` past it; on failure neither `at` nor `s` changes.
// With 8 bytes, `at` 1 and a length byte of 5, 8 - 1 - 1 = 6 bytes follow, so the text fits and
// `at` ends at 7.
bool getString(const OdDgByteArray& d, std::size_t& at, OdString& s)
{
  // The bound on `at` has to come first: the sizes are unsigned, and the subtraction would wrap to
  // a huge count if `at` were already at the end.
  if (at >= d.size() || d.size() - at - 1 < d[at])
    return false;
  const std::size_t len = d[at++];
  s = OdString(std::string(d.begin() + static_cast<std::ptrdiff_t>(at),
                           d.begin() + static_cast<std::ptrdiff_t>(at + len)).c_str());
  at += len;
  return true;
}

// Kind, name, URL (URL nodes only), then child ids as single bytes.
class TestCodec : public OdDgLinkNodeXAttributeCodec
{
public:
  // The outputs are assigned only after the checks have passed, so a false return leaves the
  // caller's node and ids as they were. A kind other than URL or folder is refused.
  bool decode(const OdDgByteArray& d, OdDgLinkNodePtr& node, std::vector<OdInt32>& ids) const override
  {
    if (d.empty())
      return false;
    std::size_t at = 1;
    OdString name, url;
    if (!getString(d, at, name))
      return false;
    if (d[0] == OdDgURLLinkNode::kURL)
    {
      // A URL node needs one more byte after its URL, the valid flag read below, so data that ends
      // with the URL is refused.
      if (!getString(d, at, url) || at >= d.size())
        return false;
      auto u = std::make_shared<OdDgURLLinkNode>();
      u->setURL(url);
      u->setValid(d[at++] != 0);
      node = u;
    }
    else if (d[0] == OdDgLinkNode::kFolder)
      node = std::make_shared<OdDgFolderLinkNode>();
    else
      return false;
    node->setName(name);
    // Whatever is left is the child list. When no bytes remain, the caller's ids become empty.
    ids.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.end());
    return true;
  }
  // Has to write the fields in the order decode reads them. An empty folder named "Root Folder"
  // gives 13 bytes: the kind, the length 11 and 11 characters.
  OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>& ids) const override
  {
    OdDgByteArray d{static_cast<OdUInt8>(node.getType())};
    putString(d, node.getName());
    if (auto* u = dynamic_cast<const OdDgURLLinkNode*>(&node))
    {
      putString(d, u->getURL());
      d.push_back(u->isValid() ? 1 : 0);
    }
    for (OdInt32 id : ids)
      d.push_back(static_cast<OdUInt8>(id));
    return d;
  }
};

class DgnHyperlinks : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    dbtest::FreshDatabase::SetUp();
    // The codec is registered by address and belongs to the fixture, so TearDown has to unregister
    // it before the fixture is destroyed.
    odDgSetLinkNodeXAttributeCodec(&codec);
  }
  void TearDown() override { odDgSetLinkNodeXAttributeCodec(nullptr); }

  OdDgElementPtr newLine()
  {
    OdDgElementPtr e = OdDgElement::cast(OdDgLine3d::desc()->create().get());
    return e;
  }
  // Writes the X-attribute directly instead of going through an extension, so the test picks the
  // id itself. The child list stays empty.
  void putFolder(OdDgElement* e, OdUInt32 id, const char* name)
  {
    OdDgFolderLinkNode folder;
    folder.setName(OdString(name));
    e->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, id, codec.encode(folder, {}));
  }
  void putUrl(OdDgElement* e, OdUInt32 id, const char* name, const char* url)
  {
    OdDgURLLinkNode node;
    node.setName(OdString(name));
    node.setURL(OdString(url));
    e->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, id, codec.encode(node, {}));
  }
  // A line with a folder and two URL link nodes, resident under `owner`.
  OdDgElementPtr linkedLine(const OdDgElementId& owner)
  {
    // The folder names no children, so URL nodes 2 and 3 hang in no tree. That the tests still
    // find them shows that hyperlinks are gathered from the stored X-attributes, not by walking
    // down from a root.
    OdDgElementPtr e = newLine();
    putFolder(e.get(), 1, "Root Folder");
    putUrl(e.get(), 2, "first", "http://example.org/a");
    putUrl(e.get(), 3, "second", "http://example.org/b");
    db->addElement(e.get(), 0, owner);
    return e;
  }

  TestCodec codec;
  OdDgEntityHyperlinkPE* pe = odDgEntityHyperlinkPE();
};
} // namespace

TEST_F(DgnHyperlinks, UrlNodesAreReadInStoredOrder)
{
  OdDgElementPtr line = linkedLine(db->modelAt(0)->elementId());
  // The second argument stops the search after the first hyperlink, the third leaves out elements
  // inside shared cell definitions. Folder 1 is passed over, so ids 2 and 3 become items 0 and 1.
  OdDgHyperlinkCollectionPtr all = pe->collectHyperlinks(line.get(), false, true);
  ASSERT_FALSE(all.isNull());
  ASSERT_EQ(all->count(), 2u);
  EXPECT_EQ(narrow(all->item(0)->name), "first");
  EXPECT_EQ(narrow(all->item(0)->subLocation), "http://example.org/a");
  EXPECT_TRUE(all->item(0)->description.isEmpty());
  EXPECT_EQ(narrow(all->item(1)->name), "second");
  EXPECT_EQ(all->item(2), nullptr);

  OdDgHyperlinkCollectionPtr one = pe->collectHyperlinks(line.get(), true, true);
  ASSERT_EQ(one->count(), 1u);
  EXPECT_EQ(narrow(one->item(0)->name), "first");
  EXPECT_EQ(pe->countHyperlinks(line.get(), true), 2u);
  EXPECT_TRUE(pe->hasHyperlinks(line.get(), true));

  // A folder alone is no hyperlink.
  OdDgElementPtr folderOnly = newLine();
  // This line is never added to the database. With nothing found the result is a null pointer, not
  // an empty collection, so callers have to test it before asking for a count.
  putFolder(folderOnly.get(), 1, "Root Folder");
  EXPECT_TRUE(pe->collectHyperlinks(folderOnly.get(), false, false).isNull());
  EXPECT_EQ(pe->countHyperlinks(folderOnly.get(), false), 0u);
  EXPECT_FALSE(pe->hasHyperlinks(folderOnly.get(), false));
  EXPECT_TRUE(pe->collectHyperlinks(nullptr, false, false).isNull());
}

TEST_F(DgnHyperlinks, SharedCellDefinitionsAreSkippedOnRequest)
{
  OdDgElementPtr definition = OdDgElement::cast(OdDgSharedCellDefinition::desc()->create().get());
  // The definition goes in first because its element id is the owner of the line added next.
  db->addElement(definition.get(), 0);
  OdDgElementPtr inside = linkedLine(definition->elementId());
  EXPECT_TRUE(odDgIsInSharedCellDefinition(inside.get()));
  EXPECT_TRUE(pe->collectHyperlinks(inside.get(), false, true).isNull());
  EXPECT_EQ(pe->countHyperlinks(inside.get(), true), 0u);
  EXPECT_FALSE(pe->hasHyperlinks(inside.get(), true));
  // The same element with skipping turned off gives both links, so it was the flag alone that hid
  // them above.
  EXPECT_EQ(pe->collectHyperlinks(inside.get(), false, false)->count(), 2u);

  OdDgElementPtr inModel = linkedLine(db->modelAt(0)->elementId());
  EXPECT_FALSE(odDgIsInSharedCellDefinition(inModel.get()));
  EXPECT_FALSE(odDgIsInSharedCellDefinition(nullptr));
}

TEST_F(DgnHyperlinks, IdListsGatherInOrderAndStopEarlyWhenAsked)
{
  const OdDgElementId model = db->modelAt(0)->elementId();
  OdDgElementPtr plain = newLine();
  db->addElement(plain.get(), 0, model);
  OdDgElementPtr a = linkedLine(model);
  OdDgElementPtr b = newLine();
  putUrl(b.get(), 1, "third", "http://example.org/c");
  db->addElement(b.get(), 0, model);

  // The null id and the element without links are passed over and do not end the walk. The line
  // `a` gives two links and `b` one, so "third" is item 2.
  const std::vector<OdDgElementId> ids = {OdDgElementId(), plain->elementId(), a->elementId(), b->elementId()};
  OdDgHyperlinkCollectionPtr all = pe->collectHyperlinksOfIds(ids, false, true);
  ASSERT_EQ(all->count(), 3u);
  EXPECT_EQ(narrow(all->item(2)->name), "third");
  // The early stop holds for the whole list, not per element: one link from `a` and none from `b`.
  OdDgHyperlinkCollectionPtr first = pe->collectHyperlinksOfIds(ids, true, true);
  ASSERT_EQ(first->count(), 1u);
  EXPECT_EQ(narrow(first->item(0)->name), "first");
  EXPECT_EQ(pe->countHyperlinksOfIds(ids, true), 3u);
  EXPECT_TRUE(pe->hasHyperlinksOfIds(ids, true));
  EXPECT_FALSE(pe->hasHyperlinksOfIds({plain->elementId()}, true));
  EXPECT_TRUE(pe->collectHyperlinksOfIds({}, false, true).isNull());
}

TEST_F(DgnHyperlinks, StoredHyperlinksFollowTheExistingLinkNodes)
{
  OdDgElementPtr line = linkedLine(db->modelAt(0)->elementId());
  OdDgHyperlinkCollectionPtr links = OdDgHyperlinkCollection::createObject();
  links->add(OdString("fourth"), OdString("not kept"), OdString("http://example.org/d"));
  links->add(OdString("fifth"), OdString(), OdString("http://example.org/e"));
  pe->setHyperlinks(line.get(), links.get());

  const std::vector<OdDgXAttributeEntry> stored = line->getXAttributes(OdDgLinkNodeElementPE::kHandlerId);
  // The folder and the two URL nodes hold ids 1 to 3, so the new nodes get 4 and 5, at indexes 3
  // and 4.
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[3].xAttributeId, 4u);
  EXPECT_EQ(stored[4].xAttributeId, 5u);
  OdDgHyperlinkCollectionPtr back = pe->collectHyperlinks(line.get(), false, false);
  // The folder does not count here: two old links and two new ones make four, which puts "fourth"
  // at index 2.
  ASSERT_EQ(back->count(), 4u);
  EXPECT_EQ(narrow(back->item(2)->name), "fourth");
  EXPECT_EQ(narrow(back->item(2)->subLocation), "http://example.org/d");
  EXPECT_TRUE(back->item(2)->description.isEmpty());
  // Stored nodes are marked valid.
  const std::vector<OdDgLinkNodeXAttributeData> nodes = odDgReadLinkNodeXAttributes(*line);
  auto* url = dynamic_cast<const OdDgURLLinkNode*>(nodes[3].node.get());
  ASSERT_NE(url, nullptr);
  EXPECT_TRUE(url->isValid());

  EXPECT_EQ(codeOf([&] { pe->setHyperlinks(nullptr, links.get()); }), eNullObjectPointer);
  // Without a way to write link nodes nothing is added.
  odDgSetLinkNodeXAttributeCodec(nullptr);
  EXPECT_EQ(codeOf([&] { pe->setHyperlinks(line.get(), links.get()); }), eNotInitializedYet);
  EXPECT_EQ(line->getXAttributes(OdDgLinkNodeElementPE::kHandlerId).size(), 5u);
}

// Hosts find the extension through the element's class, not by name: the
// module start attaches the one instance to the element base class.
TEST_F(DgnHyperlinks, EveryElementClassAnswersTheExtension)
{
  ASSERT_NE(OdDgEntityHyperlinkPE::desc(), nullptr);
  OdDgElementPtr line = linkedLine(db->modelAt(0)->elementId());
  // This cast does not convert the line; it looks up the extension attached to the line's class.
  // Comparing with `pe` checks that it is the same instance and not a copy.
  OdSmartPtr<OdDgEntityHyperlinkPE> asked = OdDgEntityHyperlinkPE::cast(line.get());
  ASSERT_FALSE(asked.isNull());
  EXPECT_EQ(asked.get(), pe);
  EXPECT_EQ(asked->countHyperlinks(line.get(), true), 2u);
  // A model is an element too.
  EXPECT_EQ(OdDgEntityHyperlinkPE::cast(db->modelAt(0)).get(), pe);
  EXPECT_EQ(OdDgElement::desc()->getX(OdDgEntityHyperlinkPE::desc()).get(), pe);
}
