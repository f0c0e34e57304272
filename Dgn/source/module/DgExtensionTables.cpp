#include "module/DgExtensionTables.h"

#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "module/DgExtensionKinds.h"

namespace
{
// Reads the whole linkage into a new object of `cls`; null when the class
// is missing or the bytes do not suit it.
OdDgAttributeLinkagePtr readInto(OdDgLinkageBody* body, const OdUInt8* bytes, std::size_t size)
{
  if (!body || !body->setFromRawData(bytes, size))
    return OdDgAttributeLinkagePtr();
  return OdDgAttributeLinkagePtr(body);
}

OdDgAttributeLinkagePtr createOf(OdRxClass* cls, const OdUInt8* bytes, std::size_t size)
{
  if (!cls)
    return OdDgAttributeLinkagePtr();
  OdRxObjectPtr made = cls->create();
  OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::cast(made.get());
  return readInto(dynamic_cast<OdDgLinkageBody*>(linkage.get()), bytes, size);
}

// Abstract classes whose objects only creators make.
template <class T>
OdDgAttributeLinkagePtr createDirect(OdUInt16 id, const OdUInt8* bytes, std::size_t size)
{
  OdSmartPtr<T> p = OdRxObjectImpl<T>::createObject();
  p->OdDgLinkageBody::setClassValue(id);
  return readInto(p.get(), bytes, size);
}

// A class of the running module; its creators are entered only then.
template <class T>
OdRxClass* registeredClass()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return cls;
}

OdDgAttributeLinkagePtr createProxy(OdUInt16 id, const OdUInt8* bytes, std::size_t size)
{
  OdDgProxyLinkagePtr p = OdDgProxyLinkage::createObject(id);
  if (p.isNull())
    return OdDgAttributeLinkagePtr();
  // No whole header: the proxy keeps its id and no data.
  if (!bytes || size < 4)
    return OdDgAttributeLinkagePtr(p.get());
  OdDgAttributeLinkagePtr read = readInto(p.get(), bytes, size);
  // The id it was asked for names the proxy, whatever the bytes repeat.
  if (!read.isNull() && p->getPrimaryId() != id)
    p->setClassValue(id);
  return read;
}

// A filter-member or byte-array linkage holds more than its header; one
// that holds nothing else is refused to the caller, not kept as a proxy.
OdDgAttributeLinkagePtr createRefusingHeaderOnly(OdRxClass* cls, const OdUInt8* bytes, std::size_t size)
{
  if (size <= 4)
    throw OdError(eInvalidInput);
  return createOf(cls, bytes, size);
}

OdRxClass* xAttributeBase()
{
  return OdDgXAttribute::desc();
}

} // namespace

// Linkages whose bytes do not suit their class answer null, so that the
// factory keeps them, unchanged, as proxies.
OdDgAttributeLinkagePtr odDgCreateStringLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size)
{
  return createDirect<OdDgStringLinkage>(id, bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateBrepLinkage(OdUInt16 id, const OdUInt8* bytes, std::size_t size)
{
  return createDirect<OdDgBrepLinkage>(id, bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateDoubleArrayLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return createOf(registeredClass<OdDgDoubleArrayLinkage>(), bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateFilterMemberLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return createRefusingHeaderOnly(registeredClass<OdDgFilterMemberLinkage>(), bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateByteArrayLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return createRefusingHeaderOnly(registeredClass<OdDgByteArrayLinkage>(), bytes, size);
}

namespace
{
struct CreatorRow
{
  OdUInt16 id;
  OdDgLinkageCreatorFn creator;
};

// The ids whose classes the module's own families make; every other known
// id has its creator in the typed linkage table (odDgFillTypedLinkageCreators).
// The two tables share no id, so no creator entered here is replaced.
// In the order the module enters them.
const CreatorRow kCreators[] = {
  {0x56D2, &odDgCreateStringLinkage},
  {0x522E, &odDgCreateBrepLinkage},
  {0x5751, &odDgCreateByteArrayLinkage},
  {0x56DD, &odDgCreateFilterMemberLinkage},
  {0x56D5, &odDgCreateDoubleArrayLinkage},
};

struct HandlerRow
{
  OdUInt32 handlerId;
  OdRxClass* (*desc)();
};

// In the order the module enters them.
const HandlerRow kHandlers[] = {
  {0x57170001, &OdDgAcsXAttribute::desc},
  {0x57020000, &OdDgAnnotationCellXAttribute::desc},
  {0x57090000, &OdDgTrueColorXAttribute::desc},
  {0x57040000, &OdDgColorBookXAttribute::desc},
  {0x56F50000, &OdDgDgnLinkNodeXAttribute::desc},
  {0x57080000, &OdDgMaterialXAttribute::desc},
  {0x56DF0002, &OdDgMatProjectionXAttribute::desc},
  {0x56FF0001, &OdDgBinXMLXAttribute::desc},
  {0x583B0001, &OdDgTemplateHeaderXAttribute::desc},
  {0x583B0004, &OdDgTemplateIdXAttribute::desc},
  {0x570B0000, &OdDgRasterClipXAttribute::desc},
  {0x570B0007, &OdDgPdfLayerVisibilityDifXAttribute::desc},
  {0x57050000, &OdDgTextFieldXAttribute::desc},
  {0x57000000, &OdDgDetailingSymbolXAttribute::desc},
  {0x006D0000, &OdDgSectionClipDataXAttribute::desc},
  {0x006D0001, &OdDgSectionClipDataExtXAttribute::desc},
  {0x58750001, &OdDgEnvironmentMapXAttribute::desc},
  {0x58750000, &OdDgLuxologySetupXAttribute::desc},
  {0x571A0001, &OdDgPrintStyleXAttribute::desc},
  {0x58660000, &OdDgDisplayStyleExtXAttribute::desc},
  {0x58790000, &OdDgLightExtraDataXAttribute::desc},
  {0x58EA1000, &OdDgDisplayStyleTypeFilterXAttribute::desc},
  {0x58EA1001, &OdDgDisplayStyleLegendXAttribute::desc},
  {0x586B0001, &OdDgDefaultTextStyleXAttribute::desc},
  {0x58EA1003, &OdDgDisplayStyleAzimuthAltitudeXAttribute::desc},
  {0x586A0000, &OdDgDisplayStyleNumberXAttribute::desc},
  {0x58620000, &OdDgClipVolumeSettingsXAttribute::desc},
  {0x58EC012E, &OdDgTerrainVertexCoordinatesXAttribute::desc},
  {0x58EC012F, &OdDgTerrainVertexTopologyXAttribute::desc},
  {0x58EC0130, &OdDgTerrainEdgesXAttribute::desc},
  {0x587A0000, &OdDgTerrainStringXAttribute::desc},
  {0x58EC014E, &OdDgTerrainTransformationXAttribute::desc},
  {0x58EC012C, &OdDgTerrainInfoXAttribute::desc},
  {0x58EC012D, &OdDgTerrainFeatureDescriptionXAttribute::desc},
  {0x58EC0131, &OdDgTerrainFeatureTopologyXAttribute::desc},
  {0x58EC0140, &OdDgTerrainCorruptedFeatureXAttribute::desc},
  {0x56EC0000, &OdDgExtendedElementTypeXAttribute::desc},
  {0x58EC0136, &OdDgTerrainGraphicsSettingsXAttribute::desc},
  {0x58EC0001, &OdDgTerrainDisplayStyleXAttribute::desc},
  {0x58EC0064, &OdDgTerrainControlReferenceXAttribute::desc},
  {0x58010001, &OdDgTextStyleDataXAttribute::desc},
  {0x56D2003D, &OdDgItemLibNameXAttribute::desc},
  {0x56D20050, &OdDgItemLibVersionXAttribute::desc},
  {0x56D20054, &OdDgItemLibProviderXAttribute::desc},
  {0x56FF0000, &OdDgItemTypeXAttribute::desc},
  {0x57180000, &OdDgGeometryCacheXAttribute::desc},
  {0xECDA0000, &OdDgElementSchemaXAttribute::desc},
  {0xEC5C0000, &OdDgSchemaDescriptionXAttribute::desc},
  {0x570A0000, &OdDgMaterialTableExtXAttribute::desc},
  {0x58E4000A, &OdDgSetVariableAsPropertyXAttribute::desc},
  {0x56DA0001, &OdDgConstraintsXAttribute::desc},
  {0x57160001, &OdDgECRelationshipXAttribute::desc},
};
} // namespace

OdDgExtensionMakers odDgExtensionMakers()
{
  OdDgExtensionMakers makers;
  makers.xAttributeBase = &xAttributeBase;
  makers.proxyLinkage = &createProxy;
  return makers;
}

void odDgFillLinkageCreators()
{
  for (const CreatorRow& row : kCreators)
    OdDgLinkageCreatorRegistry::registerCreator(row.id, row.creator);
}

void odDgFillXAttributeHandlers()
{
  for (const HandlerRow& row : kHandlers)
    OdDgXAttributeHandlerRegistry::registerClass(row.handlerId, row.desc());
}

std::size_t odDgLinkageCreatorTableSize()
{
  return sizeof(kCreators) / sizeof(kCreators[0]);
}

std::size_t odDgXAttributeHandlerTableSize()
{
  return sizeof(kHandlers) / sizeof(kHandlers[0]);
}
