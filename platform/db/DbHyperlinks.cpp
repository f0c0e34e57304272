// Hyperlinks: the collection and the entity protocol extension.

#include "OdDbHyperlink.h"

#include <mutex>

#include "OdDbBlockTableRecord.h"
#include "OdRxClass.h"

// Copies hyperlinks between an entity and a standalone collection, and hangs that ability on the
// entity class as a protocol extension. Counting and testing for links both go through
// getHyperlinkCollection, so they follow the same fallback to a block definition; writing hands
// the entity a whole new list. odDbInitHyperlinkPE has to run before the extension can be found
// through OdDbEntity's class descriptor.
RX_DEFINE_BUILTIN_MEMBERS(OdDbHyperlinkCollection, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdDbEntityHyperlinkPE, OdRxObject, nullptr)

void OdDbHyperlinkCollection::addTail(const OdString& name, const OdString& description, const OdString& subLocation)
{
  OdDbHyperlink link;
  link.setName(name);
  link.setDescription(description);
  link.setSubLocation(subLocation);
  m_links.push_back(link);
}

void OdDbHyperlinkCollection::removeAt(int index)
{
  // An index out of range is ignored without an error.
  if (index >= 0 && index < count())
    m_links.erase(m_links.begin() + index);
}

void OdDbEntityHyperlinkPE::getHyperlinkCollection(const OdRxObject* pObject, OdDbHyperlinkCollectionPtr& pCollection,
                                                   bool oneOnly, bool ignoreBlockDefinition)
{
  // Created before the type check, so a caller gets an empty collection for a non-entity;
  // getHyperlinkCount dereferences it without a null test.
  pCollection = OdRxObjectImpl<OdDbHyperlinkCollection>::createObject();
  const OdDbEntity* pEntity = OdDbEntity::cast(pObject).get();
  if (!pEntity)
    return;
  auto add = [&](const std::vector<OdDbEntity::Hyperlink>& links, int level) {
    for (const OdDbEntity::Hyperlink& l : links)
    {
      if (oneOnly && pCollection->count() > 0)
        return;
      pCollection->addTail(l.name, l.description, l.subLocation);
      pCollection->item(pCollection->count() - 1)->setNestedLevel(level);
    }
  };
  add(pEntity->hyperlinks(), 0);
  // A reference's own links hide those of its definition. Level 0 marks links on the entity, level
  // 1 those from the block.
  if (pCollection->count() == 0 && !ignoreBlockDefinition)
    if (const OdDbBlockReference* pRef = OdDbBlockReference::cast(pEntity).get())
    {
      // The definition's links live in its block record's extended data.
      OdDbObjectPtr pBlock = pRef->blockTableRecord().openObject();
      if (!pBlock.isNull())
      {
        // A temporary entity carries the block's data so that hyperlinks() can parse it as it does
        // for a real entity.
        OdDbBlockBeginPtr pProbe = OdDbBlockBegin::createObject();
        pProbe->dxfGroupsForWrite() = pBlock->xData(L"PE_URL");
        add(pProbe->hyperlinks(), 1);
      }
    }
}

void OdDbEntityHyperlinkPE::getHyperlinkCount(const OdRxObject* pObject, unsigned int& count,
                                              bool ignoreBlockDefinition)
{
  OdDbHyperlinkCollectionPtr p;
  getHyperlinkCollection(pObject, p, false, ignoreBlockDefinition);
  count = unsigned(p->count());
}

bool OdDbEntityHyperlinkPE::hasHyperlink(const OdRxObject* pObject, bool ignoreBlockDefinition)
{
  unsigned n = 0;
  getHyperlinkCount(pObject, n, ignoreBlockDefinition);
  return n > 0;
}

void OdDbEntityHyperlinkPE::setHyperlinkCollection(OdRxObject* pObject, const OdDbHyperlinkCollection* pCollection)
{
  OdDbEntity* pEntity = OdDbEntity::cast(pObject).get();
  if (!pEntity)
    throw OdError(eNotThatKindOfClass);
  std::vector<OdDbEntity::Hyperlink> links;
  // A null collection skips the loop, so setHyperlinks receives an empty list.
  for (int i = 0; pCollection && i < pCollection->count(); ++i)
  {
    const OdDbHyperlink* p = pCollection->item(i);
    links.push_back(OdDbEntity::Hyperlink{p->name(), p->description(), p->subLocation()});
  }
  pEntity->setHyperlinks(links);
}

void odDbInitHyperlinkPE()
{
  static std::once_flag once;
  std::call_once(once, [] {
    OdSmartPtr<OdDbEntityHyperlinkPE> pe = OdRxObjectImpl<OdDbEntityHyperlinkPE>::createObject();
    OdDbEntity::desc()->addX(OdDbEntityHyperlinkPE::desc(), pe.get());
  });
}
