// Members of the tag set table that share its record with the tag sets:
// item type libraries and EC schemas, told apart once the record is read.
#include "itemtypes/DgItemTypeLibraryElements.h"

#include "ecschemas/DgECSchemaElement.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgNamedControls.h"
#include "record/DgXAttributes.h"
#include "registry/DgClassRefinement.h"
#include "registry/DgElementTypeTable.h"
#include "registry/DgModuleNames.h"
#include "tags/DgTagElements.h"

namespace
{
OdDgElementPtr createECSchemaElement(OdDgElement* set)
{
  return convertElementClass(OdDgECSchema::desc(), set);
}

// Members of the tag set table that share its record: item type libraries
// and EC schemas say so in their extended type and library name, older
// schemas only in the XML text of their one definition.
OdDgElementPtr refineTagDefinitionSet(OdDgElement* set, OdUInt32 childCount)
{
  OdDgTagSetFields fields;
  if (!odDgReadTagSetFields(*set, fields))
    return OdDgElementPtr();
  // Data the element and its components cannot hold: a damaged set stays
  // what it is.
  if ((static_cast<OdUInt64>(childCount) + 1) * fields.storedSize < fields.totalSize)
    return OdDgElementPtr();
  // A schema container names its own provider: without it, its document
  // would make it an EC schema below.
  for (const OdSmartPtr<OdDgXAttribute>& x :
       odDgXAttributesOfClass(*set, 0x56D20054, OdDgItemLibProviderXAttribute::desc()))
  {
    if (static_cast<const OdDgItemLibProviderXAttribute*>(x.get())->getString() == OdString(kOdDgXMLSchemaProvider))
      return convertElementClass(OdDgXMLSchemaContainer::desc(), set);
    break;
  }
  OdUInt32 ext = 0;
  if (odDgExtendedElementType(set->xAttributeSet(), ext) && ext == 0xEC340000)
  {
    const std::vector<OdSmartPtr<OdDgXAttribute>> names =
      odDgXAttributesOfClass(*set, 0x56D2003D, OdDgItemLibNameXAttribute::desc());
    if (!names.empty())
    {
      const OdString name = static_cast<const OdDgItemLibNameXAttribute*>(names.front().get())->getString();
      const OdString& prefix = OdDgNames::kItemTypeSchemaPrefix;
      if (name.getLength() > prefix.getLength() && name.left(prefix.getLength()) == prefix)
        return convertElementClass(OdDgItemTypeLibrary::desc(), set);
    }
    return createECSchemaElement(set);
  }
  OdString xml;
  if (odDgTagSetXmlText(*set, xml) && xml.find(L"<ECSchema") >= 0)
    return createECSchemaElement(set);
  return OdDgElementPtr();
}
} // namespace

// The refinement looks only at the class the type table gives the type: a
// class derived from it is refined already.
void odDgRegisterTagSetRefinement(OdDgElementTypeTable& table)
{
  odDgRegisterRefinement(table, 39, [](OdDgElement& e, OdUInt32 childCount) {
    return e.isA() == OdDgTagDefinitionSet::desc() ? refineTagDefinitionSet(&e, childCount) : OdDgElementPtr();
  });
}

