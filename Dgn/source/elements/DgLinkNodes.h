// Link nodes of elements: the tree of folders and links (files, models,
// URLs, regions) that any element can carry, stored as a flat list of
// X-attributes (handler 0x56F50000), one per node. Each X-attribute holds its
// node and the ids of its children; id 1 is the root folder "Root Folder",
// whose children are the element's top-level link nodes.
#pragma once

#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgModuleOwnedObject.h"
#include "OdString.h"

// A link node; kind 1 is a folder. A folder as stored does not hold its
// children: the child id list of its X-attribute does.
class OdDgLinkNode
{
public:
  enum Kind
  {
    kFolder = 1
  };
  virtual ~OdDgLinkNode() = default;
  virtual int getType() const = 0;
  // The node alone: a folder is copied without its children.
  virtual std::shared_ptr<OdDgLinkNode> copy() const = 0;
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  // Folders are always valid; the kinds with a valid flag answer it.
  virtual bool getValidFlag() const { return true; }
  // A deep copy into `out` (whatever it held is released first); true.
  bool clone(std::shared_ptr<OdDgLinkNode>& out) const;
  // Same kind and the same properties the kind compares (the link-set
  // change test); folders compare their children in order.
  bool isEqual(const std::shared_ptr<OdDgLinkNode>& other) const;

private:
  OdString m_name;
};
typedef std::shared_ptr<OdDgLinkNode> OdDgLinkNodePtr;

class OdDgFolderLinkNode : public OdDgLinkNode
{
public:
  int getType() const override { return kFolder; }
  OdDgLinkNodePtr copy() const override;
  const std::vector<OdDgLinkNodePtr>& children() const { return m_children; }
  void addChild(const OdDgLinkNodePtr& child) { m_children.push_back(child); }
  void clearChildren() { m_children.clear(); }
  OdUInt32 getChildCount() const { return static_cast<OdUInt32>(m_children.size()); }
  // Shared; null past the end.
  OdDgLinkNodePtr getChild(OdUInt32 index) const { return index < m_children.size() ? m_children[index] : nullptr; }
  // Past the end: nothing.
  void removeChild(OdUInt32 index)
  {
    if (index < m_children.size())
      m_children.erase(m_children.begin() + index);
  }

private:
  std::vector<OdDgLinkNodePtr> m_children;
};

// A link node that names a web address. Hyperlinks and the link tree share
// this one class: two classes of this name, each with its own inline
// members, would leave a program with only one of them.
class OdDgURLLinkNode : public OdDgLinkNode
{
public:
  static constexpr int kURL = 9;
  int getType() const override { return kURL; }
  OdDgLinkNodePtr copy() const override { return std::make_shared<OdDgURLLinkNode>(*this); }
  bool isValid() const { return m_valid; }
  void setValid(bool valid) { m_valid = valid; }
  bool getValidFlag() const override { return m_valid; }
  void setValidFlag(bool valid) { m_valid = valid; }
  OdString getUrl() const { return m_url; }
  void setUrl(const OdString& url) { m_url = url; }
  OdString getURL() const { return m_url; }
  void setURL(const OdString& url) { m_url = url; }

private:
  bool m_valid = true;
  OdString m_url;
};

// One link-node X-attribute as the tree code sees it.
struct OdDgLinkNodeXAttributeData
{
  OdInt32 id = 0;
  OdDgLinkNodePtr node;
  // The X-attribute id of the node's folder (0 for the root).
  OdInt32 parentId = 0;
  std::vector<OdInt32> childIds;
  // The data as read; written back unchanged while not empty, so that an
  // untouched node keeps what the codec does not interpret.
  OdDgByteArray stored;
};

// Turns the stored data of a link-node X-attribute into a node and its
// child ids and back. The link-set code, which knows every kind of node,
// installs it; until then link nodes cannot be read or written.
class OdDgLinkNodeXAttributeCodec
{
public:
  virtual ~OdDgLinkNodeXAttributeCodec() = default;
  // False for data that is no link-node X-attribute.
  virtual bool decode(const OdDgByteArray& data, OdDgLinkNodePtr& node, std::vector<OdInt32>& childIds) const = 0;
  virtual OdDgByteArray encode(const OdDgLinkNode& node, const std::vector<OdInt32>& childIds) const = 0;
  // The same with the X-attribute id of the node's parent, which the stored
  // form names; a codec that keeps none reads 0 and writes without it.
  virtual bool decodeWithParent(const OdDgByteArray& data, OdDgLinkNodePtr& node, OdInt32& parentId,
                                std::vector<OdInt32>& childIds) const
  {
    parentId = 0;
    return decode(data, node, childIds);
  }
  virtual OdDgByteArray encodeWithParent(const OdDgLinkNode& node, OdInt32 parentId,
                                         const std::vector<OdInt32>& childIds) const
  {
    (void)parentId;
    return encode(node, childIds);
  }
};
// Not owned; null removes it.
void odDgSetLinkNodeXAttributeCodec(const OdDgLinkNodeXAttributeCodec* codec);
// Decodes one link-node X-attribute's data through the installed codec;
// OdError(eNotInitializedYet) while none is.
bool odDgDecodeLinkNodeXAttribute(const OdDgByteArray& data, OdDgLinkNodePtr& node, std::vector<OdInt32>& childIds);

// The protocol extension through which callers read and change an
// element's top-level link nodes. One instance serves every element.
// Results: eNullObjectPointer for no element, eInvalidIndex for an index
// that is not there; a changing operation passes the write check first.
// Reading throws OdError(eNotThatKindOfClass) for a stored X-attribute
// that is no link node and OdError(eNotInitializedYet) while no codec is
// installed.
class OdDgLinkNodeElementPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDgLinkNodeElementPE);

public:
  static constexpr OdUInt32 kHandlerId = 0x56F50000;

  virtual OdUInt32 getLinkNodeCount(const OdDgElement* element) const;
  // The node with its whole subtree built; an entry whose X-attribute is
  // missing answers eOk with an empty node.
  virtual OdResult getLinkNodeAt(const OdDgElement* element, OdUInt32 index, OdDgLinkNodePtr& node) const;
  // Rewrites every link node, numbered again from 1 without gaps.
  virtual OdResult setLinkNodeAt(OdDgElement* element, OdUInt32 index, const OdDgLinkNodePtr& node) const;
  // Appends under the root (made when missing); existing X-attributes keep
  // their ids and the new ones continue after the highest.
  virtual OdResult addLinkNode(OdDgElement* element, const OdDgLinkNodePtr& node) const;
  virtual OdResult removeLinkNodeAt(OdDgElement* element, OdUInt32 index) const;
};

// The internal steps, open for tests and for the link-set code.
std::vector<OdDgLinkNodeXAttributeData> odDgReadLinkNodeXAttributes(const OdDgElement& element);
int odDgFindRootLinkNodeXAttribute(const std::vector<OdDgLinkNodeXAttributeData>& list);
// The highest id of the list; 0 for an empty one.
OdInt32 odDgMaxLinkNodeId(const std::vector<OdDgLinkNodeXAttributeData>& list);
// Appends the X-attribute of `node` under the one at position `parent`
// (its id is counter + 1, and the counter moves on) and, for a folder, those
// of its subtree in pre-order. A folder is stored as a copy without
// children; any other node is stored itself.
void odDgAppendLinkNodeXAttributes(const OdDgLinkNodePtr& node, std::size_t parent,
                                   std::vector<OdDgLinkNodeXAttributeData>& list, OdInt32& counter);
// Builds the tree of `wantedId`; X-attributes already on the path from the
// root are passed over, so child ids that point back up end, and each
// X-attribute is built into the tree once at most, so a damaged list that
// names one node from many places cannot multiply the work. A later
// X-attribute with the same id replaces an earlier result.
void odDgBuildLinkNodeTree(const std::vector<OdDgLinkNodeXAttributeData>& list, OdInt32 wantedId,
                           std::vector<std::size_t>& path, OdDgLinkNodePtr& out);
// Replaces the element's link-node X-attributes by the tree of `nodes`
// (root 1, then depth-first pre-order). Null entries write nothing; no
// node at all leaves the element without link nodes, root included.
void odDgWriteLinkNodes(OdDgElement& element, const std::vector<OdDgLinkNodePtr>& nodes);
