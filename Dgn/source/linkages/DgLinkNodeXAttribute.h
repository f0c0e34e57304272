// The link-node X-attribute (handler 0x56F5/0): one node of an element's
// design-link tree, kept as a "DgnLinkNode" document in the XML kind's
// compressed text. The tree is held by X-attribute ids: each node names its
// parent's, and a folder lists its children's.
#pragma once

#include <memory>
#include <vector>

#include "extensions/DgExtensionClasses.h"

class OdDgLinkNode;

class OdDgDgnLinkNodeXAttribute : public OdDgXmlXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDgnLinkNodeXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x56F50000;
  // Holds a new unrecognised node (empty names, valid) and its document.
  OdDgDgnLinkNodeXAttribute();

  // The node itself, shared: edits through it show here at once and reach
  // the stored data with the next setter or writeData.
  std::shared_ptr<OdDgLinkNode> getLinkNode() const { return m_node; }
  void setLinkNode(const std::shared_ptr<OdDgLinkNode>& node);
  OdInt32 getParentAttrId() const { return m_parentId; }
  void setParentAttrId(OdInt32 id);
  // A node is held and it is a folder.
  bool isBranch() const;

  OdUInt32 getChildCount() const { return static_cast<OdUInt32>(m_childIds.size()); }
  // 0 past the end.
  OdInt32 getChildAttrId(OdUInt32 index) const { return index < m_childIds.size() ? m_childIds[index] : 0; }
  // Past the end: ignored.
  void setChildAttrId(OdUInt32 index, OdInt32 id);
  void addChildAttrId(OdInt32 id);
  // Later ids move down; past the end: ignored.
  void deleteChildAttrId(OdUInt32 index);

  // Reads the node, its parent and its children from the text as well;
  // text that does not parse changes nothing.
  bool setXmlString(const OdString& xml) override;
  // Writes the held node, its parent and its children into the data (no
  // node: the data stay as they are).
  void writeData();

protected:
  void dataChanged() override;

private:
  void readDocument(const OdString& text);
  std::shared_ptr<OdDgLinkNode> m_node;
  OdInt32 m_parentId = 0;
  std::vector<OdInt32> m_childIds;
  // What this system keeps without interpreting it, written back as read.
  OdString m_extraNodeData;
  OdString m_extraRoot;
  OdString m_dataNamespace;
};
typedef OdSmartPtr<OdDgDgnLinkNodeXAttribute> OdDgDgnLinkNodeXAttributePtr;
