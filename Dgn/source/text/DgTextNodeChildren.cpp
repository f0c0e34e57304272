// The children of a text node: adding them, the reactor that keeps the
// node's cached graphics in step with them, cloning a node with them and
// converting a node with them into the other dimension.
#include <algorithm>

#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgTextNodeRecord.h"
#include "text/DgTextTransform.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgWriteModeScope.h"

namespace
{
// The element under the id; an erased one is still there to reach.
OdDgElementPtr openIncludingErased(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull() && id.isErased() && id.isLoaded())
    e = OdDgElement::cast(id.stub()->object.get());
  return e;
}

void stripReactors(OdDgElement& element)
{
  for (const OdDgElementReactorPtr& r : std::vector<OdDgElementReactorPtr>(element.getReactors()))
    element.removeReactor(r.get());
}
} // namespace

// ---------------------------------------------------------------------------
// Item reactor

void OdDgTextNodeItemReactor::modified(const OdDgElement* child)
{
  if (!child)
    return;
  const OdDgElementId ownerId = child->storedOwnerId();
  if (ownerId.isNull())
    return;
  if (!child->isKindOf(OdDgGraphicsElement::desc()))
    throw OdError(eNotThatKindOfClass);
  const OdDgElementPtr owner = openIncludingErased(ownerId);
  if (owner.isNull())
    return;
  OdGsCache* node = owner->gsNode();
  OdGsModel* model = node ? node->model() : nullptr;
  if (!model)
    return;
  // The node itself stays as it is; only its drawing is out of date.
  const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(owner.get());
  const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
  model->onModified(owner.get(), parent.get());
}

OdDgElementReactor* OdDgTextNodeItemReactor::getOrAttach(OdDgElement* element)
{
  if (!element)
    return nullptr;
  for (const OdDgElementReactorPtr& r : element->getReactors())
    if (OdDgTextNodeItemReactor* found = dynamic_cast<OdDgTextNodeItemReactor*>(r.get()))
      return found;
  OdDgElementReactorPtr r = OdRxObjectImpl<OdDgTextNodeItemReactor, OdDgElementReactor>::createObject();
  element->addReactor(r.get());
  // The element's list now holds the only reference.
  return static_cast<OdDgTextNodeItemReactor*>(r.get());
}

OdDgElementReactor* OdDgTextNodeItemReactor::getOrAttach(const OdDgElementId& id)
{
  if (id.isNull())
    return nullptr;
  const OdDgElementPtr element = openIncludingErased(id);
  return element.isNull() ? nullptr : getOrAttach(element.get());
}

std::size_t OdDgTextNodeItemReactor::countOn(const OdDgElement* element)
{
  std::size_t n = 0;
  if (element)
    for (const OdDgElementReactorPtr& r : element->getReactors())
      n += dynamic_cast<OdDgTextNodeItemReactor*>(r.get()) ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------
// Children

void OdDgTextNodeElement::adoptPendingChildren() const
{
  // The held children join with the element's own turn, in their order,
  // and then take the node's model.
  const std::vector<OdDgElementPtr> held = elementId().database() ? heldChildren() : std::vector<OdDgElementPtr>();
  OdDgElement::adoptPendingChildren();
  if (held.empty())
    return;
  const OdDgElementId model = getRootModelId();
  for (const OdDgElementPtr& e : held)
  {
    if (!e->elementId().database())
      continue;
    if (!model.isNull())
      e->storeModelId(model);
    OdDgTextNodeItemReactor::getOrAttach(e.get());
  }
}

std::vector<OdDgElementPtr> OdDgTextNodeElement::getChildren() const
{
  adoptPendingChildren();
  std::vector<OdDgElementPtr> out;
  if (hasOwnedStubs())
  {
    for (const OdDgElementPtr& e : heldChildren())
      if (!(e->recordFlags() & OdDgRecordFlags::kErased))
        out.push_back(e);
    return out;
  }
  for (const OdDgElementId& id : childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (!child.isNull())
      out.push_back(child);
  }
  return out;
}

OdSmartPtr<OdDgElementIterator> OdDgTextNodeElement::createIterator(bool atBeginning, bool skipErased) const
{
  adoptPendingChildren();
  return newChildIterator(atBeginning, skipErased);
}

void OdDgTextNodeElement::add(OdDgElement* element)
{
  assertWriteEnabled(false, true);
  if (!element)
    throw OdError(eNullObjectPointer);
  if (element == this)
    throw OdError(eInvalidInput);
  OdDgDatabase* db = elementId().database();
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  if (!db)
  {
    // Held, listed once, until the node joins a database.
    holdPendingChild(element);
    OdDgTextNodeItemReactor::getOrAttach(element);
    setModified(true);
    return;
  }
  adoptPendingChildren();
  OdDgElementId id = element->elementId();
  if (!other)
  {
    id = db->addElement(element, 0, elementId());
    if (id.isNull())
      throw OdError(eInvalidInput);
  }
  element->storeOwnerId(elementId());
  if (!hasChild(id))
    appendChildId(id);
  const OdDgElementId model = getRootModelId();
  if (!model.isNull())
    element->storeModelId(model);
  OdDgTextNodeItemReactor::getOrAttach(id);
  setModified(true);
}

bool OdDgTextNodeElement::canInitInThread() const
{
  return OdDgTextNodeRecord::canInitializeConcurrently();
}

void OdDgTextNodeElement::afterLoad()
{
  for (const OdDgElementId& id : childIds())
    if (!id.isErased())
      OdDgTextNodeItemReactor::getOrAttach(id);
}

void OdDgTextNodeElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgGraphicsElement::setLevelFromModel(attach, children, modelId);
  if (!attach)
    afterLoad();
}

OdDgElementPtr OdDgTextNodeElement::clone() const
{
  OdDgElementPtr made = OdDgElement::cast(isA()->create().get());
  if (made.isNull())
    throw OdError(eNotThatKindOfClass);
  made->copyFrom(this);
  return made;
}

void OdDgTextNodeElement::setDatabaseFrom(const OdDgElement& other, bool recurse)
{
  OdDgGraphicsElement::setDatabaseFrom(other, recurse);
  for (const OdDgElementPtr& child : getChildren())
  {
    OdDgWriteModeScope writing(*child);
    child->setDatabaseFrom(other, recurse);
  }
}

void OdDgTextNodeElement::takeChildCopies(const std::vector<OdDgElementPtr>& copies)
{
  // The former children stay listed, erased and without their reactors;
  // those held outside a database simply go.
  for (const OdDgElementPtr& e : heldChildren())
    stripReactors(*e);
  freeOwnedStubs();
  const std::vector<OdDgElementId> former = childIds();
  for (const OdDgElementId& id : former)
  {
    if (id.isErased())
      continue;
    const OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    // Ids a copy of another node brought along name that node's children:
    // they are dropped from the list, never erased.
    if (elementId().isNull() || child->storedOwnerId() != elementId())
    {
      removeChildId(id);
      continue;
    }
    const OdDgOpenMode mode = child->openMode();
    child->setOpenMode(kDgForWrite);
    stripReactors(*child);
    child->erase(true);
    child->setOpenMode(mode);
  }
  for (const OdDgElementPtr& copy : copies)
    add(copy.get());
}

// ---------------------------------------------------------------------------
// Conversion

OdDgElementPtr OdDgTextNodeElement::convertTo(bool threeD) const
{
  const OdDgTextNodeRecord& current = textNodeRecord();
  const bool ownFields = recordBytes().size() > m_disp.size();
  if (!m_nodeRead && ownFields)
    throw OdError(eInvalidInput);
  OdDgTextNodeRecord fields = threeD ? odDgTextNodeTo3d(current) : odDgTextNodeTo2d(current);
  OdRxClass* target = threeD ? OdDgTextNode3d::desc() : OdDgTextNode2d::desc();
  if (!target)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr made = OdDgElement::cast(target->create().get());
  OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(made.get());
  if (!node)
    throw OdError(eNotInitializedYet);
  if (!node->elementId().isNull())
    throw OdError(eAlreadyInDb);

  // The children first: one whose conversion fails ends it before the new
  // node is filled. A child without a form in the other dimension goes
  // along as a copy.
  std::vector<OdDgElementPtr> converted;
  for (const OdDgElementPtr& child : getChildren())
  {
    OdDgElementPtr twin;
    if (OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(child.get()))
      twin = threeD ? pe->convertTo3d(child.get()) : pe->convertTo2d(child.get());
    if (twin.isNull())
      twin = odDgCopyOfElement(*child);
    if (twin.isNull())
      throw OdError(eNotApplicable);
    converted.push_back(twin);
  }

  // Same head, linkages and X-attributes; the dimension follows the new
  // class and the record is built again around the fields of that form.
  node->copyRecordFrom(*this);
  while (!node->childIds().empty())
    node->removeChildId(node->childIds().front());
  node->freeOwnedStubs();
  node->setElementId(OdDgElementId());
  node->storeOwnerId(OdDgElementId());
  node->setOpenMode(kDgForWrite);
  node->m_threeD = threeD;
  node->m_disp.setPropertyBit(11, threeD);
  node->syncHeaderBytes();
  std::vector<OdUInt8> bytes = fields.toBytes();
  std::size_t at = OdDgTextNodeRecord::kFieldsAt;
  if (!ownFields)
  {
    // A new node's record ends with its display block: the children's word
    // count comes first, counted when the node is stored.
    bytes.insert(bytes.begin(), OdDgTextNodeRecord::kFieldsAt - m_disp.size(), 0);
    at = m_disp.size();
  }
  OdResult res = node->rebuildOwnFields(at, bytes);
  if (res == eOk)
    res = fields.writeLinkages(*node);
  if (res != eOk)
    throw OdError(res);
  // What the fields hold only in memory until the node is stored (indents,
  // tab stops, white space, annotation scale) goes along.
  node->m_node = std::make_shared<OdDgTextNodeRecord>(fields);
  node->textNodeRecord();
  for (const OdDgElementPtr& twin : converted)
    node->add(twin.get());
  // The new node and its texts are of the source's drawing, outside it
  // until added.
  if (database())
    node->setDatabaseFrom(*this, true);
  return made;
}
