/*
 * Keeps a held link node and its parent and child ids in step with the XML text stored in the
 * X-attribute. The node and id setters that take effect end in writeData, which gathers the fields
 * into one document and stores its text. New text or new data runs the other way, through
 * readDocument.
 */
#include "linkages/DgLinkNodeXAttribute.h"

#include "linkages/DgLinkNodeXml.h"

RX_CONS_DEFINE_MEMBERS(OdDgDgnLinkNodeXAttribute, OdDgXmlXAttribute, OdDgDgnLinkNodeXAttribute)

OdDgDgnLinkNodeXAttribute::OdDgDgnLinkNodeXAttribute() : m_node(std::make_shared<OdDgUnknownLinkNode>())
{
  setClassValue(kHandlerId);
  writeData();
}

void OdDgDgnLinkNodeXAttribute::setLinkNode(const std::shared_ptr<OdDgLinkNode>& node)
{
  // The node already held is not written again, so edits made through the shared pointer need
  // writeData or a setter that writes.
  if (node == m_node)
    return;
  m_node = node;
  // Another node's kind names its data element afresh.
  m_dataNamespace = OdString();
  writeData();
}

void OdDgDgnLinkNodeXAttribute::setParentAttrId(OdInt32 id)
{
  m_parentId = id;
  writeData();
}

bool OdDgDgnLinkNodeXAttribute::isBranch() const
{
  return m_node && m_node->getType() == kDgLinkFolder;
}

void OdDgDgnLinkNodeXAttribute::setChildAttrId(OdUInt32 index, OdInt32 id)
{
  if (index >= m_childIds.size())
    return;
  m_childIds[index] = id;
  writeData();
}

void OdDgDgnLinkNodeXAttribute::addChildAttrId(OdInt32 id)
{
  m_childIds.push_back(id);
  writeData();
}

void OdDgDgnLinkNodeXAttribute::deleteChildAttrId(OdUInt32 index)
{
  if (index >= m_childIds.size())
    return;
  m_childIds.erase(m_childIds.begin() + index);
  writeData();
}

bool OdDgDgnLinkNodeXAttribute::setXmlString(const OdString& xml)
{
  if (!OdDgXmlXAttribute::setXmlString(xml))
    return false;
  readDocument(xml);
  return true;
}

void OdDgDgnLinkNodeXAttribute::writeData()
{
  if (!m_node)
    return;
  OdDgLinkNodeDocument doc;
  doc.node = m_node;
  doc.parentId = m_parentId;
  doc.childIds = m_childIds;
  doc.extraNodeData = m_extraNodeData;
  doc.extraRoot = m_extraRoot;
  doc.dataNamespace = m_dataNamespace;
  // Naming the base version stores the text without passing through the override here, which would
  // parse it straight back.
  OdDgXmlXAttribute::setXmlString(writeLinkNodeXml(doc));
}

void OdDgDgnLinkNodeXAttribute::dataChanged()
{
  OdDgXmlXAttribute::dataChanged();
  readDocument(getXmlString());
}

// New data replace the parent and the children read before, so that reading
// twice does not double the child list; a document that builds no node
// keeps the node held.
void OdDgDgnLinkNodeXAttribute::readDocument(const OdString& text)
{
  OdDgLinkNodeDocument doc;
  // Handing in the held node lets the comparison below tell whether the document built one:
  // readLinkNodeXml replaces the pointer only then.
  doc.node = m_node;
  if (!readLinkNodeXml(text, doc))
    return;
  const bool newNode = doc.node != m_node;
  m_node = doc.node;
  m_parentId = doc.parentId;
  m_childIds = doc.childIds;
  if (newNode)
  {
    m_extraNodeData = doc.extraNodeData;
    m_extraRoot = doc.extraRoot;
    m_dataNamespace = doc.dataNamespace;
  }
}
