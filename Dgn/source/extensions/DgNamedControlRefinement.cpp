// The classes of named control elements that share a record type with
// others: application data (66) and the
// non-graphic extended elements (107). Each is told apart by what its
// record carries once it is read.
#include "extensions/DgNamedControls.h"
#include "texttables/DgTablePrototype.h"
#include "terrain/DgTerrainElements.h"
#include "tags/DgTagElements.h"

#include "registry/DgClassRefinement.h"
#include "database/DgDatabase.h"
#include "levels/DgElementTemplateElement.h"
#include "registry/DgElementTypeTable.h"
#include "registry/DgModuleNames.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeCreation.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "levels/DgLinkSetElement.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "environment/DgEnvironmentMapTable.h"
#include "printstyles/DgPrintStyleTableRecord.h"
#include "record/DgApplicationRecord.h"
#include "record/DgChunk.h"
#include "record/DgXAttributes.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgRecordTypeRules.h"
#include "OdByteReader.h"

namespace
{
bool hasPathLinkage(const OdDgElement& element)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : element.getLinkageObjects())
    if (l.get() && l->getPrimaryId() == 0x56D0 && l->isKindOf(OdDgDepLinkagePath::desc()))
      return true;
  return false;
}

OdDgElementPtr refineApplicationData(OdDgApplicationData* element, const std::vector<OdUInt32>& handlers)
{
  switch (element->getSignature())
  {
  case 0x583B:
    return odDgHandlersHold(handlers, 0x583B0001) ? convertElementClass(OdDgElementTemplate::desc(), element)
                                                  : OdDgElementPtr();
  case 0x5842:
    return odDgHandlersHold(handlers, 0x56F50000) ? convertElementClass(OdDgLinkSet::desc(), element)
                                                  : OdDgElementPtr();
  case 0x56E6:
    return hasPathLinkage(*element) ? convertElementClass(OdDgElementIdPath::desc(), element) : OdDgElementPtr();
  case 0x571A:
    return convertElementClass(OdDgPrintStyleTableRecord::desc(), element);
  default:
    return OdDgElementPtr();
  }
}

OdDgElementPtr refineType107Element(OdDgElement* element, const std::vector<OdUInt32>& handlers)
{
  OdRxClass* cls = nullptr;
  if (odDgHandlersHold(handlers, 0x58750001))
    cls = OdDgEnvironmentMapTable::desc();
  else if (odDgHandlersHold(handlers, 0x58660000))
    cls = OdDgDisplayStyleTable::desc();
  OdUInt32 ext = 0;
  if (odDgExtendedElementType(element->xAttributeSet(), ext))
  {
    // Tables that hold no entry yet are known by their extended type alone.
    if (ext == 0x006F0000)
      cls = OdDgDisplayStyleTable::desc();
    else if (ext == 0x58740001)
      cls = OdDgEnvironmentMapTable::desc();
    else if (ext == 0x58E40005)
      cls = OdDgVariablesList::desc();
    else if (ext == 0x58EC0015)
      cls = OdDgTerrainControlElement::desc();
    else if (ext == 0xEC3A0000)
      cls = OdDgPrototypeElement::desc();
    else if (ext == 0x006B0002)
      cls = OdDgReferenceAttachmentLevelMaskGroup::desc();
  }
  return cls ? convertElementClass(cls, element) : OdDgElementPtr();
}

// The library name X-attributes of a tag set's record in the section's
// X-attribute chunk, each made through the handler registry: the last one
// names the set. Empty when the chunk holds none.
OdString itemLibraryNameOf(const OdDgElementHeader& h, const OdDgXAttributeChunk* xattr)
{
  OdString name;
  const OdDgXAttributeChunk::Set* stored = xattr ? xattr->findSet(h.elementId) : nullptr;
  OdDgRawXAttributeSet set;
  if (!stored || !set.parse(stored->bytes.data(), stored->bytes.size()))
    return name;
  for (const OdDgXAttributeEntry* e : set.find(0x56D2003D))
  {
    OdDgXAttributePtr x = odDgCreateXAttribute(e->handlerId, e->xAttributeId, e->data.data(), e->data.size());
    if (x.isNull() || !x->isKindOf(OdDgItemLibNameXAttribute::desc()))
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), OdDgItemLibNameXAttribute::desc());
    name = static_cast<const OdDgItemLibNameXAttribute*>(x.get())->getString();
  }
  // Custom item type libraries are indexed by the word after their prefix.
  const OdString& prefix = OdDgNames::kItemTypeSchemaPrefix;
  if (name.getLength() > prefix.getLength() && name.left(prefix.getLength()) == prefix)
    name = name.mid(prefix.getLength());
  return name;
}

// The item library (subtypes 0 and 0x40) keeps its name in its library
// name X-attribute, else in its string linkage. Without a name in either
// it is read at once.
void readTagSetName(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size,
                    const OdDgXAttributeChunk* xattr, OdString& name, OdUInt32&, bool& mayStay)
{
  if ((h.levelOrSubtype & ~0x40u) != 0)
    return;
  name = itemLibraryNameOf(h, xattr);
  if (name.isEmpty())
    name = readNameFromStringLinkage(h, record, size);
  if (name.isEmpty())
    mayStay = false;
}

// The application signature decides: these applications' data is read as
// the file loads.
bool applicationDataMayStayUnloaded(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                                    const OdDgXAttributeChunk*)
{
  const std::size_t at = odDgApplicationSignatureAt(key.header);
  if (at + 2 > size)
    return true;
  const OdUInt16 signature = OdByteReader(record, size).u16At(at);
  return signature != 0x583B && signature != 0x5842 && signature != 0x56E6 && signature != 0x571A;
}

// The handlers of the element's X-attributes decide, the first that says
// anything: environment maps and display styles are read at once; of the
// extended types, variables, terrain controls and reference level mask
// groups may wait, prototypes may not.
bool controlElementMayStayUnloaded(const OdDgRecordKey& key, const OdUInt8*, std::size_t,
                                   const OdDgXAttributeChunk* xattr)
{
  if (!xattr)
    return true;
  const OdDgXAttributeChunk::Set* set = xattr->findSet(key.header.elementId);
  if (!set)
    return true;
  for (OdUInt32 handler : odDgXAttributeHandlers(set->bytes))
  {
    if (handler == 0x58750001 || handler == 0x58660000)
      return false;
    if (handler == 0x56EC0000)
    {
      OdUInt32 ext = 0;
      if (!odDgExtendedElementType(set->bytes, ext))
        return false;                               // unreadable: loading at once is safe
      if (ext == 0x58E40005 || ext == 0x58EC0015 || ext == 0x006B0002)
        return true;
      if (ext == 0xEC3A0000)
        return false;
    }
  }
  return true;
}

OdDgUnloadedRecordRule tagSetRule()
{
  OdDgUnloadedRecordRule rule;
  rule.readName = &readTagSetName;
  return rule;
}

OdDgUnloadedRecordRule applicationDataRule()
{
  OdDgUnloadedRecordRule rule;
  rule.mayStayUnloaded = &applicationDataMayStayUnloaded;
  return rule;
}

OdDgUnloadedRecordRule controlElementRule()
{
  OdDgUnloadedRecordRule rule;
  rule.mayStayUnloaded = &controlElementMayStayUnloaded;
  return rule;
}

const OdDgUnloadedRecordRule kTagSetRule = tagSetRule();
const OdDgUnloadedRecordRule kApplicationDataRule = applicationDataRule();
const OdDgUnloadedRecordRule kControlElementRule = controlElementRule();
} // namespace

// Each refinement looks only at the class the type table gives its type: a
// class derived from it is refined already.

void odDgRegisterTagSetLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgAddRecordTypeRules(39, kDgRuleWaitsOnPartialLoad, undo);
  odDgSetUnloadedRecordRule(39, &kTagSetRule, undo);
}

void odDgRegisterApplicationDataLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(66, &kApplicationDataRule, undo);
}

void odDgRegisterControlElementLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(107, &kControlElementRule, undo);
}

void odDgRegisterApplicationDataRefinement(OdDgElementTypeTable& table)
{
  odDgRegisterRefinement(table, 66, [](OdDgElement& e, OdUInt32) {
    OdDgApplicationData* data = dynamic_cast<OdDgApplicationData*>(&e);
    return data && e.isA() == OdDgApplicationData::desc()
             ? refineApplicationData(data, odDgXAttributeHandlers(e.xAttributeSet()))
             : OdDgElementPtr();
  });
}

void odDgRegisterControlElementRefinement(OdDgElementTypeTable& table)
{
  odDgRegisterRefinement(table, 107, [](OdDgElement& e, OdUInt32) {
    return refineType107Element(&e, odDgXAttributeHandlers(e.xAttributeSet()));
  });
}
