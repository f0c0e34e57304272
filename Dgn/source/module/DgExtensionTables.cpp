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

template <class T>
OdDgAttributeLinkagePtr createClass(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return createOf(T::desc(), bytes, size);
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

OdDgAttributeLinkagePtr createDependency(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  // The root type sits in bits 10-13 of the flag word, the third word
  // after the header.
  if (size < 10)
    return OdDgAttributeLinkagePtr();
  static OdRxClass* (*const kClasses[])() = {
    &OdDgDepLinkageElementId::desc,     &OdDgDepLinkageElementIdV::desc,   &OdDgDepLinkageAssocPoint::desc,
    &OdDgDepLinkageAssocPointI::desc,   &OdDgDepLinkageFarElementId::desc, &OdDgDepLinkageFarElementIdV::desc,
    &OdDgDepLinkagePath::desc};
  const OdUInt32 type = (OdByteReader(bytes, size).u16At(8) >> 10) & 0xFu;
  if (type >= sizeof(kClasses) / sizeof(kClasses[0]))
    return OdDgAttributeLinkagePtr();
  return createOf(kClasses[type](), bytes, size);
}

OdDgAttributeLinkagePtr createDimension(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  static OdRxClass* (*const kClasses[])() = {
    &OdDgDimensionOverallLinkage::desc,  &OdDgDimensionSegmentLinkage::desc,  &OdDgDimensionPointLinkage::desc,
    &OdDgDimensionSegmentFlagsLinkage::desc, &OdDgDimensionRefValueLinkage::desc,
    &OdDgDimensionTextItemLinkage::desc, &OdDgDimensionInfoLinkage::desc};
  if (size < 4)
    return OdDgAttributeLinkagePtr();
  const int subtype = OdDgDimensionLinkage::subTypeOf(bytes + 4, size - 4);
  if (subtype < 0 || subtype >= static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0])))
    return OdDgAttributeLinkagePtr();
  return createOf(kClasses[subtype](), bytes, size);
}

// Id 0x0041: the word behind the header names the kind (16 display style,
// 8 fill, then 1 in the next word for a gradient, 9 transparency); every
// other kind is an internal material linkage.
OdDgAttributeLinkagePtr createFillFamily(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  if (size < 6)
    return OdDgAttributeLinkagePtr();
  const OdByteReader r(bytes, size);
  const OdUInt16 kind = r.u16At(4);
  OdRxClass* cls = nullptr;
  if (kind == 16)
    cls = OdDgDisplayStyleLinkage::desc();
  else if (kind == 8)
    cls = size >= 8 && r.u16At(6) == 1 ? OdDgGradientFillLinkage::desc() : OdDgFillColorLinkage::desc();
  else if (kind == 9)
    cls = OdDgTransparencyLinkage::desc();
  else
    cls = OdDgInternalMaterialLinkage::desc();
  return createOf(cls, bytes, size);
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
  return createOf(registeredClass<OdDgFilterMemberLinkage>(), bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateByteArrayLinkage(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return createOf(registeredClass<OdDgByteArrayLinkage>(), bytes, size);
}

namespace
{
struct CreatorRow
{
  OdUInt16 id;
  OdDgLinkageCreatorFn creator;
};

// In the order the module enters them.
const CreatorRow kCreators[] = {
  {0x56D2, &odDgCreateStringLinkage},
  {0x56D0, &createDependency},
  {0x522E, &odDgCreateBrepLinkage},
  {0x5751, &odDgCreateByteArrayLinkage},
  {0x56DD, &odDgCreateFilterMemberLinkage},
  {0x79F9, &createClass<OdDgLineStyleModificationLinkage>},
  {0x7D28, &createClass<OdDgPatternLinkage>},
  {0x56DA, &createClass<OdDgSeedPointsLinkage>},
  {0x562E, &createClass<OdDgNoteLinkage>},
  {0x5801, &createClass<OdDgDimensionTextStyleDataLinkage>},
  {0x0041, &createFillFamily},
  {0x56D4, &createClass<OdDgThicknessLinkage>},
  {0x56E9, &createClass<OdDgInfiniteLineLinkage>},
  {0x56E3, &createClass<OdDgXmlLinkage>},
  {0x56ED, &createClass<OdDgSheetModelLinkage>},
  {0x56EE, &createClass<OdDgSheetAnnotationScaleLinkage>},
  {0x5701, &createClass<OdDgSheetModelExtensionLinkage>},
  {0x0020, &createDirect<OdDgDBLinkage>},
  {0x0F81, &createDirect<OdDgDBLinkage>},
  {0x1971, &createDirect<OdDgDBLinkage>},
  {0x3948, &createDirect<OdDgDBLinkage>},
  {0x3A77, &createDirect<OdDgDBLinkage>},
  {0x4F58, &createDirect<OdDgDBLinkage>},
  {0x5E62, &createDirect<OdDgDBLinkage>},
  {0x5800, &createDirect<OdDgDBLinkage>},
  {0x6091, &createDirect<OdDgDBLinkage>},
  {0x71FB, &createDirect<OdDgDBLinkage>},
  {0x0000, &createClass<OdDgDMRSLinkage>},
  {0x56DE, &createDimension},
  {0x4F5A, &createClass<OdDgMaterialLinkage>},
  {0x56F1, &createClass<OdDgReferenceAttachPathLinkage>},
  {0xB01E, &createClass<OdDgOleLinkage>},
  {0x56D5, &odDgCreateDoubleArrayLinkage},
  // Bit masks and white space share the id; nothing here tells them apart
  // yet, so the bytes stay a bit mask linkage's, unchanged.
  {0x56D3, &createClass<OdDgBitMaskLinkage>},
  {0x5810, &createClass<OdDgTextIndentationLinkage>},
  {0x56DC, &createClass<OdDgBoundaryClipLinkage>},
  {0x56F3, &createClass<OdDgTextAnnotationLinkage>},
  {0x56D8, &createClass<OdDgAssocRegionLinkage>},
  {0x56EA, &createClass<OdDgSharedCellFlagsLinkage>},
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
