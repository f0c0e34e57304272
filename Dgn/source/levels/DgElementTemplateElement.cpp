// The element template over its two X-attributes, and the tree of
// templates a database holds.
#include "elements/DgElement.h"

#include <algorithm>
#include <set>

#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgNamedControls.h"
#include "extensions/DgXAttributesBinXml.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgElementTemplateTable.h"
#include "levels/DgTemplateItems.h"

namespace
{
// An iterator over a list of its own: the list it walks cannot go away or
// change under it while the template's children change.
class OwnListIterator : public OdDgElementIterator
{
public:
  // The inner iterator is handed the address of m_ids, so the list must be in place before it is
  // made and must not be replaced while it is in use.
  void init(std::vector<OdDgElementId> ids)
  {
    m_ids = std::move(ids);
    m_inner = odDgCreateElementIterator(&m_ids, true, true);
  }
  void start(bool atBeginning, bool skipErased) override { m_inner->start(atBeginning, skipErased); }
  bool done() const override { return m_inner->done(); }
  OdDgElementId item() const override { return m_inner->item(); }
  void step(bool forward, bool skipErased) override { m_inner->step(forward, skipErased); }
  bool seek(const OdDgElementId& id) override { return m_inner->seek(id); }
  OdRxObjectPtr clone() const override
  {
    // The clone walks a copy of its own, as this one does.
    OdSmartPtr<OwnListIterator> it(new OdRxObjectImpl<OwnListIterator>(), kOdRxAttach);
    // The list is copied first, then the inner iterator is cloned onto the address of that copy.
    // Bound to this object's list instead, the clone would dangle once this iterator is gone.
    it->m_ids = m_ids;
    it->m_inner = odDgCloneElementIterator(*m_inner, &it->m_ids);
    return OdRxObjectPtr(it.get());
  }

private:
  std::vector<OdDgElementId> m_ids;
  OdDgElementIteratorPtr m_inner;
};

// Both names are upper-cased as copies, so the match ignores case and neither original changes.
bool namesItems(const OdString& name)
{
  OdString a = name, b(kDgElementParamsXAttributeName);
  a.makeUpper();
  b.makeUpper();
  return a == b;
}

// Nothing is kept between calls: each getter and setter reads the header anew, so a changed
// X-attribute shows at once.
OdDgTemplateHeader headerOf(const OdDgElement& e)
{
  OdDgTemplateHeader header;
  odDgReadTemplateHeader(e, header);
  return header;
}

// Depth first, in list order: a group is compared by its own name, then its children are searched,
// before its next sibling. With a group A holding X, followed by another X at A's level, the one
// inside A is found. The null id means no match.
OdDgElementId searchTemplates(const std::vector<OdDgElementId>& level, const OdString& name,
                              std::set<OdDgElementStub*>& seen)
{
  for (const OdDgElementId& id : level)
  {
    // `seen` is shared by the whole recursion, so a template reached twice, or groups that contain
    // each other, cannot make the search run forever.
    if (id.isNull() || id.isErased() || !seen.insert(id.stub()).second)
      continue;
    OdDgElementPtr e = id.openObject();
    OdDgElementTemplate* t = e.isNull() ? nullptr : OdDgElementTemplate::cast(e.get()).get();
    if (!t)
      throw OdError(eNotThatKindOfClass);
    if (t->getName() == name)
      return id;
    if (t->isGroup())
    {
      const OdDgElementId inside = searchTemplates(odDgElementTemplateChildren(*t), name, seen);
      if (!inside.isNull())
        return inside;
    }
  }
  return OdDgElementId();
}
} // namespace

OdDgElementTemplate::OdDgElementTemplate()
{
  initNewRecord(66, 239, false);
  rebuild(kSignature, OdDgByteArray());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
  // The empty list counts as loaded. loadItems still reads once the X-attribute set differs from
  // m_itemsSource.
  m_itemsLoaded = true;
}

OdDgElementTemplate::~OdDgElementTemplate() = default;

// ---------------------------------------------------------------------------
// Header.

OdString OdDgElementTemplate::getName() const
{
  return headerOf(*this).name;
}

OdUInt32 OdDgElementTemplate::getNumber() const
{
  return headerOf(*this).number;
}

OdUInt64 OdDgElementTemplate::getParentHandle() const
{
  return headerOf(*this).parentHandle;
}

// This flag decides which half of the class applies: a group has children and refuses items, any
// other template has items and refuses children.
bool OdDgElementTemplate::isGroup() const
{
  return headerOf(*this).group;
}

// The header is written back whole, so it is read first to carry the number, parent handle and
// group flag over unchanged. The other header setters work the same way.
void OdDgElementTemplate::setName(const OdString& name)
{
  assertWriteEnabled();
  OdDgTemplateHeader h = headerOf(*this);
  h.name = name;
  odDgWriteTemplateHeader(*this, h);
}

void OdDgElementTemplate::setNumber(OdUInt32 number)
{
  assertWriteEnabled();
  OdDgTemplateHeader h = headerOf(*this);
  h.number = number;
  odDgWriteTemplateHeader(*this, h);
}

void OdDgElementTemplate::setParentHandle(OdUInt64 handle)
{
  assertWriteEnabled();
  OdDgTemplateHeader h = headerOf(*this);
  h.parentHandle = handle;
  odDgWriteTemplateHeader(*this, h);
}

void OdDgElementTemplate::setGroup(bool group)
{
  assertWriteEnabled();
  OdDgTemplateHeader h = headerOf(*this);
  h.group = group;
  odDgWriteTemplateHeader(*this, h);
}

// ---------------------------------------------------------------------------
// Items.

void OdDgElementTemplate::loadItems() const
{
  // The X-attributes may arrive after the record, and a copy takes another
  // set over: the items follow them until the caller changes them.
  if (m_itemsLoaded && (m_itemsChanged || xAttributeSet() == m_itemsSource))
    return;
  // Parsing fills a separate list that is swapped in at the end, so an OdError halfway leaves an
  // empty list and its code in m_itemsStatus, not half of the items.
  std::vector<OdDgTemplateItem> fresh;
  OdResult status = eOk;
  try
  {
    for (const OdSmartPtr<OdDgXAttribute>& x : getXAttributeObjects(kItemsHandlerId))
    {
      OdDgBinXMLXAttributePtr b = OdDgBinXMLXAttribute::cast(x.get());
      if (b.isNull())
        continue;
      if (!b->isReadable())
      {
        // Its name cannot be known: it may have been the items.
        status = eInvalidInput;
        continue;
      }
      if (!namesItems(b->getName()))
        continue;
      // A match clears the error an unreadable X-attribute before it may have left. Unreadable
      // then items gives eOk; unreadable alone gives eInvalidInput and an empty list.
      status = eOk;
      if (OdDgBinXMLNodePtr root = b->getRootNode())
        odDgParseTemplateItems(*root, fresh);
      // The first X-attribute of that name wins, even when it has no root node, which gives an
      // empty list with eOk.
      break;
    }
  }
  catch (const OdError& e)
  {
    fresh.clear();
    status = e.code();
  }
  m_items.swap(fresh);
  m_itemsStatus = status;
  // The set is remembered after a failed read too, so the same data is not parsed again on every
  // call, only once the set changes.
  m_itemsSource = xAttributeSet();
  m_itemsLoaded = true;
}

// Hands out the live list. Whoever changes it must set m_itemsChanged afterwards, or
// prepareForSave skips the change and a later loadItems may overwrite it.
std::vector<OdDgTemplateItem>& OdDgElementTemplate::items()
{
  loadItems();
  return m_items;
}

// Tells an empty list that was read as such from one left empty by a failure. Editing items leaves
// the status alone; prepareForSave sets it to eOk after writing.
OdResult OdDgElementTemplate::itemsReadStatus() const
{
  loadItems();
  return m_itemsStatus;
}

// The group test comes first, so a group gives eWrongObjectType whatever the index. With three
// items the valid indexes are 0 to 2; with none, every index throws.
void OdDgElementTemplate::checkItemIndex(OdUInt32 index) const
{
  if (isGroup())
    throw OdError(eWrongObjectType);
  loadItems();
  if (index >= m_items.size())
    throw OdError(eInvalidIndex);
}

// A group answers 0 here without throwing, so a loop over the count never reaches getItem, which
// would throw.
OdUInt32 OdDgElementTemplate::getItemCount() const
{
  if (isGroup())
    return 0;
  loadItems();
  return static_cast<OdUInt32>(m_items.size());
}

OdDgTemplateItem OdDgElementTemplate::getItem(OdUInt32 index) const
{
  checkItemIndex(index);
  return m_items[index];
}

void OdDgElementTemplate::setItem(OdUInt32 index, const OdDgTemplateItem& item)
{
  assertWriteEnabled();
  checkItemIndex(index);
  // The argument may refer to an element of m_items itself, so its value is taken before the list
  // is touched.
  const OdDgTemplateItem copy = item;
  items()[index] = copy;
  m_itemsChanged = true;
}

void OdDgElementTemplate::addItem(const OdDgTemplateItem& item)
{
  assertWriteEnabled();
  if (isGroup())
    throw OdError(eWrongObjectType);
  // Copied before items() runs, because loading may swap the old list away and with it an item the
  // argument refers to.
  const OdDgTemplateItem copy = item;
  items().push_back(copy);
  m_itemsChanged = true;
}

void OdDgElementTemplate::removeItem(OdUInt32 index)
{
  assertWriteEnabled();
  checkItemIndex(index);
  // checkItemIndex has just loaded the list, so neither items() call reloads it and both iterators
  // belong to the same vector.
  items().erase(items().begin() + index);
  m_itemsChanged = true;
}

void OdDgElementTemplate::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgApplicationData::readRecord(key, record, size);
  // Items the caller changed live only here until they are saved: reading
  // the record again (as joining a database does) must not drop them.
  if (!m_itemsChanged)
  {
    // Only the marks are reset; the old items stay in m_items until the next loadItems replaces
    // them.
    m_itemsLoaded = false;
    m_itemsSource.clear();
  }
}

bool OdDgElementTemplate::translateXAttributeReferences(const OdDgIdMapping& mapping)
{
  const bool changed = OdDgElement::translateXAttributeReferences(mapping);
  m_itemsChanged = false;
  // With this mark cleared loadItems cannot return early, so the items are parsed again from the
  // translated X-attributes.
  m_itemsLoaded = false;
  loadItems();
  return changed;
}

void OdDgElementTemplate::prepareForSave()
{
  if (!m_itemsChanged || isGroup())
    return;
  if (!OdDgBinXMLXAttribute::desc())
    throw OdError(eNotInitializedYet);
  // Everything is made before the stored X-attributes go, so that a
  // failure loses nothing.
  const OdDgBinXMLNode root = odDgBuildTemplateItemsNode(m_items);
  OdDgBinXMLXAttributePtr x = OdDgBinXMLXAttribute::cast(OdDgBinXMLXAttribute::desc()->create().get());
  if (x.isNull())
    throw OdError(eNotInitializedYet);
  x->setName(OdString(kDgElementParamsXAttributeName));
  x->setRootNode(root);
  const std::vector<OdUInt8>& data = x->getData();
  removeXAttributes(kItemsHandlerId);
  addXAttribute(kItemsHandlerId, 0, OdDgByteArray(data.begin(), data.end()));
  // Cleared only after the new X-attribute is in place: an exception before this point leaves the
  // items marked as changed, and a later save tries again.
  m_itemsChanged = false;
  // Taken after the exchange, so the next loadItems finds the set it knows and keeps m_items
  // instead of parsing what was just written.
  m_itemsSource = xAttributeSet();
  m_itemsStatus = eOk;
}

// ---------------------------------------------------------------------------
// The tree.

void OdDgElementTemplate::addChild(OdDgElement* element)
{
  assertWriteEnabled();
  if (!element || !isGroup() || !element->isKindOf(OdDgElementTemplate::desc()))
    throw OdError(eWrongObjectType);
  odDgElementTemplateAddChild(*this, *element);
}

OdDgElementIteratorPtr OdDgElementTemplate::createChildIterator() const
{
  // A template that is no group gives a null pointer, not an empty iterator, so callers must test
  // the result.
  if (!isGroup())
    return OdDgElementIteratorPtr();
  OdSmartPtr<OwnListIterator> it(new OdRxObjectImpl<OwnListIterator>(), kOdRxAttach);
  it->init(odDgElementTemplateChildren(*this));
  return OdDgElementIteratorPtr(it.get());
}

OdDgElementId OdDgElementTemplate::findByName(const OdString& name) const
{
  if (!database() || !isGroup())
    return OdDgElementId();
  std::set<OdDgElementStub*> seen;
  // The search starts below this template; marking it as seen keeps a loop in the tree from
  // returning the group itself.
  seen.insert(elementId().stub());
  return searchTemplates(odDgElementTemplateChildren(*this), name, seen);
}

void OdDgElementTemplate::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  if (isGroup())
    for (const OdDgElementId& id : odDgElementTemplateChildren(*this))
      if (!id.isErased())
        report(id);
  // The parent link is a plain handle in the header; it is reported only when the database knows
  // an id for it.
  const OdUInt64 parent = getParentHandle();
  if (parent != 0 && database())
  {
    const OdDgElementId id = database()->getElementId(parent);
    if (!id.isNull())
      report(id);
  }
}

// ---------------------------------------------------------------------------
// The table.

namespace
{
// A template stands at the top unless its parent handle names a group of
// its database.
bool isTopLevel(OdDgDatabase* db, const OdDgElement& e)
{
  const OdDgElementTemplate* t = OdDgElementTemplate::cast(&e).get();
  if (!t || t->getParentHandle() == 0 || !db)
    return true;
  OdDgElementPtr parent = db->getElementId(t->getParentHandle()).openObject();
  const OdDgElementTemplate* p = parent.isNull() ? nullptr : OdDgElementTemplate::cast(parent.get()).get();
  // A parent that is missing, of another class, the template itself or no group leaves the
  // template at the top, so a broken link does not hide it from the table.
  return !p || p == t || !p->isGroup();
}
} // namespace

DG_DEFINE_COLLECTION_MEMBERS(OdDgElementTemplateTable)
// A collection is never stored: it has no pair of its own.
OdInt32 OdDgElementTemplateTable::getElementType() const { return -1; }
OdInt32 OdDgElementTemplateTable::getElementSubType() const { return -1; }

bool OdDgElementTemplateTable::acceptsChildClass(const OdRxClass* cls) const
{
  return cls && OdDgElementTemplate::desc() && cls->isDerivedFrom(OdDgElementTemplate::desc());
}

std::vector<OdDgElementId> OdDgElementTemplateTable::topLevelIds() const
{
  std::vector<OdDgElementId> out;
  OdDgDatabase* db = owningDatabase();
  for (const OdDgElementId& id : members())
  {
    if (id.isErased())
    {
      // Erased members are kept without being opened or asked for a parent. The iterator's
      // skipErased decides about them, while searchTemplates and add pass over them.
      out.push_back(id);
      continue;
    }
    OdDgElementPtr e = id.openObject();
    if (e.get() && isTopLevel(db, *e))
      out.push_back(id);
  }
  return out;
}

OdDgElementIteratorPtr OdDgElementTemplateTable::createIterator(bool atBeginning, bool skipErased) const
{
  OdSmartPtr<OwnListIterator> it(new OdRxObjectImpl<OwnListIterator>(), kOdRxAttach);
  // The ids are collected once, here: templates added to the table later do not appear in this
  // iterator.
  it->init(topLevelIds());
  it->start(atBeginning, skipErased);
  return OdDgElementIteratorPtr(it.get());
}

OdDgElementId OdDgElementTemplateTable::getAt(const OdString& name) const
{
  std::set<OdDgElementStub*> seen;
  // The search descends into groups, so a nested template is found by its bare name as well.
  return searchTemplates(topLevelIds(), name, seen);
}

bool OdDgElementTemplateTable::add(OdDgElement* element)
{
  assertWriteEnabled(false);
  OdDgElementTemplate* t = element ? OdDgElementTemplate::cast(element).get() : nullptr;
  if (!t)
    return false;
  OdDgDatabase* db = owningDatabase();
  if (!db)
    throw OdError(eNoDatabase);
  // A template without an id belongs to no database yet and is added below; one that has an id
  // must already be in this database.
  if (!t->elementId().isNull() && t->database() != db)
    throw OdError(eWrongDatabase);
  const OdUInt64 parentHandle = t->getParentHandle();
  if (parentHandle != 0)
  {
    OdDgElementPtr parent = db->getElementId(parentHandle).openObject();
    OdDgElementTemplate* p = parent.isNull() ? nullptr : OdDgElementTemplate::cast(parent.get()).get();
    if (p && p != t && p->isGroup())
    {
      // The group takes the template in place of the table, and its number stays as it is. When
      // the handle names no usable group, the template joins the table below, also with its number
      // unchanged.
      p->addChild(t);
      return true;
    }
  }
  else if (t->getNumber() == 0)
  {
    // A top-level template numbered 0 gets the highest live number plus one: 2 and 5 give 6, gaps
    // are not filled, and the first template gets 1.
    OdUInt32 highest = 0;
    for (const OdDgElementId& id : topLevelIds())
    {
      if (id.isErased() || id == t->elementId())
        continue;
      OdDgElementPtr e = id.openObject();
      const OdDgElementTemplate* other = e.isNull() ? nullptr : OdDgElementTemplate::cast(e.get()).get();
      if (!other)
        throw OdError(eNotThatKindOfClass);
      highest = std::max(highest, other->getNumber());
    }
    t->setNumber(highest + 1);
  }
  // This must come first: the two calls after it use the element id, which a new template gets
  // only by being added.
  if (t->elementId().isNull())
    db->addElement(t, 0);
  db->addNonModelElement(t->elementId());
  // A template the database lists already joins this table all the same.
  OdDgNonDBROCollection::add(t->elementId());
  return true;
}
