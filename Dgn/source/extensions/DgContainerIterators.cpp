/*
 * Chooses the iterator for an element's contents by looking its class up in an ordered table. Each
 * row pairs a class descriptor with a maker function, and the makers hide whether a class takes
 * the start and erased flags, takes none, or relies on the general child walk. The look-up runs
 * from the top and stops at the first class the element belongs to, so the order of rows is part
 * of the behaviour.
 */
#include "extensions/DgContainerIterators.h"

#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgComplexElements.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgElementTemplateTable.h"
#include "levels/DgLinkSetElement.h"
#include "models/DgViewClasses.h"
#include "printstyles/DgPrintStyleTable.h"
#include "references/DgRasterHeaderElements.h"
#include "references/DgReferenceAttachment.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"
#include "text/DgTextElements.h"

namespace
{
// One signature for all makers, so that classes with different createIterator forms fit in the
// same table; the two flags are atBeginning and skipErased, in that order.
typedef OdDgElementIteratorPtr (*MakeIterator)(const OdDgElement&, bool, bool);

// The container's createIterator with both flags.
template <class T> OdDgElementIteratorPtr withFlags(const OdDgElement& e, bool atBeginning, bool skipErased)
{
  // The cast is not checked: it holds because the look-up has already matched the element to T, so
  // a row must name the same class in both columns.
  return static_cast<const T&>(e).createIterator(atBeginning, skipErased);
}

// The container's createIterator as it starts by itself.
template <class T> OdDgElementIteratorPtr withoutFlags(const OdDgElement& e, bool, bool)
{
  // Both flags are dropped, so for these classes the caller's choice of start and of erased
  // elements has no effect.
  return static_cast<const T&>(e).createIterator();
}

// Kinds that keep their entries as plain children have no walk of their
// own: the element's child walk is theirs.
OdDgElementIteratorPtr childWalk(const OdDgElement& e, bool atBeginning, bool skipErased)
{
  // Needs no cast, as the call is made on OdDgElement itself.
  return e.newChildIterator(atBeginning, skipErased);
}

struct ContainerClass
{
  // Kept as a function and called during the look-up, so building the table needs no finished
  // descriptor.
  OdRxClass* (*desc)();
  MakeIterator make;
};

// Tested in this order; the first class the element is decides (a table
// before the collections built on the same base, cells before what
// derives from them).
const ContainerClass kContainers[] = {
  {&OdDgTable::desc, &withFlags<OdDgTable>},
  {&OdDgCellHeader2d::desc, &withFlags<OdDgCellHeader2d>},
  {&OdDgCellHeader3d::desc, &withFlags<OdDgCellHeader3d>},
  {&OdDgColorBookTable::desc, &withFlags<OdDgColorBookTable>},
  {&OdDgComplexShape::desc, &withFlags<OdDgComplexShape>},
  {&OdDgComplexString::desc, &withFlags<OdDgComplexString>},
  {&OdDgElementTemplate::desc, &childWalk},
  {&OdDgElementTemplateTable::desc, &withFlags<OdDgElementTemplateTable>},
  {&OdDgLinkSetTable::desc, &withFlags<OdDgLinkSetTable>},
  {&OdDgNonModelElementCollection::desc, &withFlags<OdDgNonModelElementCollection>},
  {&OdDgComplexProxyElement::desc, &withFlags<OdDgComplexProxyElement>},
  {&OdDgRasterHeader2d::desc, &withFlags<OdDgRasterHeader2d>},
  {&OdDgRasterHeader3d::desc, &withFlags<OdDgRasterHeader3d>},
  {&OdDgReferenceAttachmentHeader::desc, &withFlags<OdDgReferenceAttachmentHeader>},
  {&OdDgReferenceOverride::desc, &withFlags<OdDgReferenceOverride>},
  {&OdDgSharedCellDefinition::desc, &withoutFlags<OdDgSharedCellDefinition>},
  {&OdDgSharedCellDefinitionTable::desc, &withFlags<OdDgSharedCellDefinitionTable>},
  {&OdDgTagDefinitionSet::desc, &childWalk},
  {&OdDgTagDefinitionSetTable::desc, &withFlags<OdDgTagDefinitionSetTable>},
  {&OdDgTextNode2d::desc, &withFlags<OdDgTextNode2d>},
  {&OdDgTextNode3d::desc, &withFlags<OdDgTextNode3d>},
  {&OdDgView::desc, &withFlags<OdDgView>},
  {&OdDgViewGroup::desc, &withoutFlags<OdDgViewGroup>},
  {&OdDgViewGroupTable::desc, &withFlags<OdDgViewGroupTable>},
  {&OdDgNamedViewTable::desc, &withFlags<OdDgNamedViewTable>},
  {&OdDgPrintStyleTable::desc, &withFlags<OdDgPrintStyleTable>},
  {&OdDgModelTable::desc, &withoutFlags<OdDgModelTable>},
};
} // namespace

OdDgElementIteratorPtr odDgCreateElementIterator(const OdDgElement* element, bool atBeginning, bool skipErased)
{
  if (!element)
    return OdDgElementIteratorPtr();
  for (const ContainerClass& c : kContainers)
  {
    const OdRxClass* cls = c.desc();
    // A class without a descriptor is passed over. isKindOf also accepts derived classes, so a row
    // for a derived class placed below its base would not be reached.
    if (cls && element->isKindOf(cls))
      return c.make(*element, atBeginning, skipErased);
  }
  // An element of no listed class gets the same null pointer as a null element, so callers must
  // test the result before using it.
  return OdDgElementIteratorPtr();
}
