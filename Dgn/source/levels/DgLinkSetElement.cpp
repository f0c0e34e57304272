// The link set element over its tree: nodes between the link-node
// X-attributes and the caller.
#include <new>

#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgLinkNodeXml.h"
#include "levels/DgLinkSet.h"
#include "OdError.h"
#include "levels/DgLinkSetElement.h"
#include "linkages/DgLinkNodeXAttribute.h"

namespace
{
// What a new set carries after its signature.
const OdDgByteArray kNewSetData = {1, 0, 0, 0, 0, 0};

std::vector<OdDgLinkSetXAttribute> readLinkSetXAttributes(const OdDgElement& element)
{
  std::vector<OdDgLinkSetXAttribute> list;
  for (const OdDgXAttributeEntry& x : element.getXAttributes(OdDgLinkSet::kLinkNodeHandlerId))
  {
    OdDgLinkNodeDocument doc;
    doc.node.reset();
    OdDgLinkSetXAttribute entry;
    entry.id = x.xAttributeId;
    // Text that does not parse holds no node: it is never part of the tree.
    if (readLinkNodeXml(odDgReadXmlXAttributeText(x.data), doc))
    {
      entry.node = doc.node;
      entry.parentId = static_cast<OdUInt32>(doc.parentId);
      for (OdInt32 id : doc.childIds)
        entry.childIds.push_back(static_cast<OdUInt32>(id));
    }
    list.push_back(std::move(entry));
  }
  return list;
}
} // namespace

OdDgLinkSet::OdDgLinkSet()
  : m_set(new OdDgLinkSetImpl())
{
  initNewRecord(66, 238, false);
  rebuild(OdDgLinkSetImpl::kSignature, kNewSetData);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
  m_loaded = true;
}

OdDgLinkSet::~OdDgLinkSet() = default;

OdDgLinkSetImpl& OdDgLinkSet::set() const
{
  // The X-attributes may arrive after the record, and a copy takes another
  // set over: the tree follows them until the caller changes it.
  if (!m_loaded || (xAttributeSet() != m_linksSource && !m_set->isChanged()))
  {
    OdDgLinkSetImpl fresh;
    fresh.loadLinksFromXAttributes(readLinkSetXAttributes(*this));
    *m_set = std::move(fresh);
    m_linksSource = xAttributeSet();
    m_loaded = true;
  }
  return *m_set;
}

void OdDgLinkSet::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgApplicationData::readRecord(key, record, size);
  // A tree the caller built or changed lives only here until it is saved:
  // re-reading the record (as joining a database does) must not drop it.
  if (!m_set->isChanged())
  {
    m_loaded = false;
    m_linksSource.clear();
  }
}

OdString OdDgLinkSet::getName() const
{
  return set().getName();
}

OdUInt32 OdDgLinkSet::getLinkCount() const
{
  return set().getLinkCount();
}

OdDgLinkNodePtr OdDgLinkSet::getLink(OdUInt32 index) const
{
  return set().getLink(index);
}

void OdDgLinkSet::setName(const OdString& name)
{
  assertWriteEnabled();
  set().setName(name);
}

void OdDgLinkSet::addLink(const OdDgLinkNodePtr& node)
{
  // The writer and the change test need a node behind every entry.
  if (!node)
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  set().addLink(node);
}

void OdDgLinkSet::removeLink(OdUInt32 index)
{
  assertWriteEnabled();
  set().removeLink(index);
}

void OdDgLinkSet::prepareForSave()
{
  const OdDgLinkSetImpl& tree = set();
  if (!tree.isChanged())
    return;
  if (!OdDgDgnLinkNodeXAttribute::desc())
    throw OdError(eNotInitializedYet);
  // Every X-attribute is made before the stored ones go, and they are
  // replaced in one step, so that a failure (memory running out on a large
  // tree among them) loses nothing.
  try
  {
    std::vector<OdDgXAttributeEntry> made;
    for (const OdDgLinkSetXAttribute& x : tree.saveLinksToXAttributes())
    {
      OdDgLinkNodeDocument doc;
      doc.node = x.node;
      doc.parentId = static_cast<OdInt32>(x.parentId);
      for (OdUInt32 id : x.childIds)
        doc.childIds.push_back(static_cast<OdInt32>(id));
      std::vector<OdUInt8> data;
      if (!odDgWriteXmlXAttributeText(writeLinkNodeXml(doc), data))
        throw OdError(eInvalidInput);
      OdDgXAttributeEntry entry;
      entry.handlerId = kLinkNodeHandlerId;
      entry.xAttributeId = x.id;
      entry.data.assign(data.begin(), data.end());
      made.push_back(std::move(entry));
    }
    replaceXAttributes({kLinkNodeHandlerId}, made);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

DG_DEFINE_COLLECTION_MEMBERS(OdDgLinkSetTable)
// A collection is never stored: it has no pair of its own.
OdInt32 OdDgLinkSetTable::getElementType() const { return -1; }
OdInt32 OdDgLinkSetTable::getElementSubType() const { return -1; }

bool OdDgLinkSetTable::acceptsChildClass(const OdRxClass* cls) const
{
  return cls && OdDgLinkSet::desc() && cls->isDerivedFrom(OdDgLinkSet::desc());
}

OdDgElementId OdDgLinkSetTable::getAt(const OdString&) const
{
  return OdDgElementId();
}
