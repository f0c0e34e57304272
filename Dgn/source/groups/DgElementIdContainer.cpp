// The paged child list and its two iterators.
#include "groups/DgElementIdContainer.h"

#include <algorithm>
#include <new>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgWriteModeScope.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"

// The iterator over a container holding ids: a page and an index in it;
// done past either end. The container must outlive it and stay unchanged
// while it is used.
class OdDgElementIteratorImplAnother : public OdDgElementIterator
{
public:
  typedef OdDgElementIdContainer::Page Page;
  typedef OdDgElementIdContainer::Entry Entry;

  const OdDgElementIdContainer* container = nullptr;
  const Page* page = nullptr;
  OdUInt32 index = 0;

  // OdError(eNullObjectPointer) without a container.
  static OdSmartPtr<OdDgElementIteratorImplAnother> createObject(const OdDgElementIdContainer* c)
  {
    if (!c)
      throw OdError(eNullObjectPointer);
    OdSmartPtr<OdDgElementIteratorImplAnother> it(new OdRxObjectImpl<OdDgElementIteratorImplAnother>(), kOdRxAttach);
    it->container = c;
    return it;
  }

  const Entry* entry() const
  {
    if (!page)
      return nullptr;
    if (index >= page->count)
      throw OdError(eInvalidIndex);
    return &page->entries[index];
  }
  void start(bool atBeginning, bool skipErased) override
  {
    page = atBeginning ? container->firstPage() : container->lastPage();
    // Empty pages hold no position.
    while (page && page->count == 0)
      page = atBeginning ? page->next : page->prev;
    index = page ? (atBeginning ? 0 : page->count - 1) : 0;
    if (skipErased)
      this->skipErased(atBeginning);
  }
  bool done() const override { return page == nullptr; }
  OdDgElementId item() const override
  {
    const Entry* e = entry();
    return e ? e->id : OdDgElementId();
  }
  void step(bool forward, bool skipErased) override
  {
    if (!page)
      return;
    if (forward)
    {
      if (++index >= page->count)
      {
        do
          page = page->next;
        while (page && page->count == 0);
        index = 0;
      }
    }
    else if (index > 0)
      --index;
    else
    {
      do
        page = page->prev;
      while (page && page->count == 0);
      index = page ? page->count - 1 : 0;
    }
    if (skipErased)
      this->skipErased(forward);
  }
  bool seek(const OdDgElementId& id) override
  {
    for (page = container->firstPage(); page; page = page->next)
      for (index = 0; index < page->count; ++index)
        if (odDgIsSameElementId(page->entries[index].id, id))
          return true;
    index = 0;
    return false;
  }
  void skipErased(bool forward) override
  {
    while (!done())
    {
      const OdDgElementId id = entry()->id;
      if (!id.isNull() && !id.isErased())
        return;
      step(forward, false);
    }
  }
  OdRxObjectPtr clone() const override
  {
    OdSmartPtr<OdDgElementIteratorImplAnother> it = createObject(container);
    it->page = page;
    it->index = index;
    return OdRxObjectPtr(it.get());
  }
};

// The iterator over the children a container holds itself (its owner not
// yet resident): the same positions, but no ids to hand out.
class OdDgNonDBROObjectIteratorImpl : public OdDgElementIteratorImplAnother
{
public:
  static OdSmartPtr<OdDgNonDBROObjectIteratorImpl> createObject(const OdDgElementIdContainer* c)
  {
    if (!c)
      throw OdError(eNullObjectPointer);
    OdSmartPtr<OdDgNonDBROObjectIteratorImpl> it(new OdRxObjectImpl<OdDgNonDBROObjectIteratorImpl>(), kOdRxAttach);
    it->container = c;
    return it;
  }
  OdDgElementId item() const override { throw OdError(eNotApplicable); }
  // The held child at the position; null when done.
  OdDgElement* element() const
  {
    const Entry* e = entry();
    return e ? e->element.get() : nullptr;
  }
  // A held child has no id to be erased by.
  void skipErased(bool) override {}
  bool seek(const OdDgElementId&) override { throw OdError(eNotApplicable); }
  OdRxObjectPtr clone() const override
  {
    OdSmartPtr<OdDgNonDBROObjectIteratorImpl> it = createObject(container);
    it->page = page;
    it->index = index;
    return OdRxObjectPtr(it.get());
  }
};

OdDgElementIdContainer::OdDgElementIdContainer(OdUInt32 pageSize) : m_pageSize(pageSize)
{
  if (pageSize == 0)
    throw OdError(eInvalidInput);
}

OdDgElementIdContainer::~OdDgElementIdContainer()
{
  m_cached.release();
  while (m_last)
    dropLastPage();
}

bool OdDgElementIdContainer::ownerResident() const
{
  const OdDgElement* owner = ownerRecord();
  return owner && owner->elementId().database() && owner->elementId().getHandle() != 0;
}

OdDgElementIdContainer::Page* OdDgElementIdContainer::addPage()
{
  std::unique_ptr<Page> page;
  try
  {
    page.reset(new Page);
    page->entries.reset(new Entry[m_pageSize]);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  Page* p = page.release();
  p->prev = m_last;
  if (m_last)
    m_last->next = p;
  else
    m_first = p;
  m_last = p;
  ++m_pageCount;
  return p;
}

void OdDgElementIdContainer::dropLastPage()
{
  Page* p = m_last;
  if (!p)
    return;
  m_last = p->prev;
  if (m_last)
    m_last->next = nullptr;
  else
    m_first = nullptr;
  m_count -= p->count;
  --m_pageCount;
  delete p;
}

OdDgElementIdContainer::Entry OdDgElementIdContainer::prepareEntry(OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!isClassAllowed(element->isA()))
    throw OdError(eIllegalEntityType);
  const OdDgElement* owner = ownerRecord();
  Entry entry;
  if (ownerResident())
  {
    const OdDgElementId ownerId = owner->elementId();
    if (element->elementId().isNull())
    {
      entry.id = ownerId.database()->addElement(element, 0, ownerId);
      return entry;
    }
    if (element->storedOwnerId().isNull())
    {
      OdDgWriteModeScope writing(*element);
      element->storeOwnerId(ownerId);
      entry.id = element->elementId();
      return entry;
    }
    if (element->storedOwnerId() == ownerId)
    {
      entry.id = element->elementId();
      return entry;
    }
    throw OdError(eAlreadyInDb);
  }
  if (!element->elementId().isNull())
    throw OdError(eOwnerNotInDatabase);
  entry.element = element;
  m_holdingIds = false;
  return entry;
}

OdDgElementId OdDgElementIdContainer::append(OdDgElement* element)
{
  if (!ownerResident() && m_holdingIds && m_count != 0)
    throw OdError(eNotInDatabase);
  Entry entry = prepareEntry(element);
  Page* page = (m_last && m_last->count < m_pageSize) ? m_last : addPage();
  page->entries[page->count++] = entry;
  ++m_count;
  return ownerResident() ? entry.id : OdDgElementId();
}

OdDgElementIteratorPtr OdDgElementIdContainer::createIterator(bool atBeginning, bool skipErased) const
{
  OdDgElementIteratorPtr it;
  if (m_holdingIds)
    it = OdDgElementIteratorImplAnother::createObject(this).get();
  else
    it = OdDgNonDBROObjectIteratorImpl::createObject(this).get();
  if (it.isNull())
    throw OdError(eNotThatKindOfClass);
  it->start(atBeginning, skipErased);
  return it;
}

void OdDgElementIdContainer::makeResident()
{
  const OdDgElement* owner = ownerRecord();
  if (m_holdingIds)
  {
    if (m_count == 0)
      return;
    if (!m_first || m_first->count == 0)
      throw OdError(eInvalidIndex);
    if (!owner || m_first->entries[0].id.database() != owner->elementId().database())
      throw OdError(eIllegalReplacement);
    return;
  }
  if (!owner)
    throw OdError(eNoDatabase);
  const OdDgElementId ownerId = owner->elementId();
  OdDgDatabase* db = ownerId.database() ? ownerId.database() : owner->database();
  if (!db)
    throw OdError(eNoDatabase);
  for (Page* p = m_first; p; p = p->next)
    for (OdUInt32 i = 0; i < p->count; ++i)
    {
      Entry& e = p->entries[i];
      if (e.element.isNull())
        continue;
      OdDgElementPtr child = e.element;
      if (!child->elementId().isNull())
      {
        OdDgWriteModeScope writing(*child);
        child->storeOwnerId(ownerId);
      }
      else
      {
        db->addElement(child.get(), 0, ownerId);
        // A held child joins the database as part of its owner, not as a new element of its
        // own: it gives no appended notice of its own when it closes.
        child->setRecordFlags(OdDgRecordFlags::kNew, false);
      }
      e.id = child->elementId();
      e.element.release();
    }
  m_holdingIds = true;
}

void OdDgElementIdContainer::forEachChild(const std::function<void(OdDgGraphicsElement&)>& change)
{
  if (!m_holdingIds)
    throw OdError(eNotApplicable);
  for (OdDgElementIteratorPtr it = createIterator(true, false); !it->done(); it->step(true, false))
  {
    OdDgElementPtr child = it->item().openObject(true);
    if (child.isNull())
      continue;
    OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(child.get());
    if (!graphic)
      throw OdError(eNotThatKindOfClass);
    // Open for write while it changes, whatever happens.
    OdDgWriteModeScope writing(*child);
    change(*graphic);
  }
}

void OdDgElementIdContainer::setColorIndex(OdUInt32 index)
{
  forEachChild([index](OdDgGraphicsElement& e) { e.setColorIndex(index & 0xFFFFu, false); });
}

void OdDgElementIdContainer::setColor(OdUInt32 rgb)
{
  forEachChild([rgb](OdDgGraphicsElement& e) { e.setColor(rgb, false); });
}

void OdDgElementIdContainer::setTransparency(OdUInt32 value)
{
  forEachChild([value](OdDgGraphicsElement& e) { e.setTransparency(value, false); });
}

void OdDgElementIdContainer::setDatabaseDefaults(OdDgDatabase* database)
{
  forEachChild([database](OdDgGraphicsElement& e) { e.setDatabaseDefaults(database, true); });
}

void OdDgElementIdContainer::setLevelId(const OdDgElementId& level)
{
  forEachChild([&level](OdDgGraphicsElement& e) { e.setLevelId(level, true); });
}

void OdDgElementIdContainer::clearPropertyBit7(bool clear)
{
  forEachChild([clear](OdDgGraphicsElement& e) { e.setPropertyBit7(!clear, false); });
}

void OdDgElementIdContainer::setLineWeight(OdInt32 weight)
{
  forEachChild([weight](OdDgGraphicsElement& e) { e.setLineWeight(weight, false); });
}

void OdDgElementIdContainer::setPropertiesFrom(const OdDgGraphicsElement& from)
{
  forEachChild([&](OdDgGraphicsElement& e) { e.setPropertiesFrom(from, false); });
}

OdDgElementId OdDgElementIdContainer::nextId(const OdDgElementId& id)
{
  if (!id.isNull())
  {
    if (m_cached.isNull())
      m_cached = createIterator(true, false);
    if (m_cached->done() || m_cached->item() != id)
      m_cached->seek(id);
    if (!m_cached->done())
      m_cached->step(true, true);
  }
  else
    m_cached = createIterator(true, false);
  while (!m_cached->done() && m_cached->item().isErased())
    m_cached->step(true, false);
  return m_cached->done() ? OdDgElementId() : m_cached->item();
}

void OdDgElementIdContainer::writeIds(OdDgFiler* filer) const
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  OdInt32 n = 0;
  for (OdDgElementIteratorPtr it = createIterator(true, false); !it->done(); it->step(true, false))
    ++n;
  filer->writeInt32(n);
  for (OdDgElementIteratorPtr it = createIterator(true, false); !it->done(); it->step(true, false))
    filer->writeId(it->item());
}

void OdDgElementIdContainer::readIds(OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  const OdInt32 stored = filer->readInt32();
  // Every id takes eight bytes: a count the rest cannot hold is damage,
  // refused before anything changes.
  const OdUInt64 left = filer->length() - filer->tell();
  if (stored < 0 || static_cast<OdUInt64>(stored) * 8u > left)
    throw OdError(eInvalidInput);
  const OdUInt32 n = static_cast<OdUInt32>(stored);
  std::vector<OdDgElementId> ids;
  ids.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    ids.push_back(filer->readId());
  releasePending();
  m_cached.release();
  // Shrinking drops entries from the end, pages that empty with them.
  while (m_count > n)
  {
    const OdUInt32 over = m_count - n;
    if (m_last->count > over)
    {
      for (OdUInt32 i = m_last->count - over; i < m_last->count; ++i)
        m_last->entries[i] = Entry();
      m_last->count -= over;
      m_count = n;
    }
    else
      dropLastPage();
  }
  // Growing fills the last page, then adds whole pages.
  while (m_count < n)
  {
    Page* p = (m_last && m_last->count < m_pageSize) ? m_last : addPage();
    const OdUInt32 take = std::min(m_pageSize - p->count, n - m_count);
    p->count += take;
    m_count += take;
  }
  std::size_t k = 0;
  for (Page* p = m_first; p; p = p->next)
    for (OdUInt32 i = 0; i < p->count; ++i)
      p->entries[i] = Entry{ids[k++], OdDgElementPtr()};
}

void OdDgElementIdContainer::releasePending()
{
  if (!m_holdingIds)
    for (Page* p = m_first; p; p = p->next)
      for (OdUInt32 i = 0; i < p->count; ++i)
        p->entries[i].element.release();
  m_holdingIds = true;
}
