/*
 * Turns linkage bytes into typed objects and puts such objects back on elements. A table pairs
 * primary ids with creator functions; odDgFillTypedLinkageCreators enters it in the creator
 * registry and sets the codecs for patterns and link nodes. On the way back, storing and appending
 * first build an object's whole stored form and only then touch the element. The OdDgLinkageIo
 * helpers handle the single values that linkages are made of.
 */
#include "linkages/DgLinkageKinds.h"
#include "record/DgRecordBytes.h"
#include "linkages/DgPatternCodec.h"

#include "linkages/DgAreaLinkages.h"
#include "linkages/DgBitMaskLinkages.h"
#include "linkages/DgDatabaseLinkage.h"
#include "linkages/DgFillLinkages.h"
#include "linkages/DgLinkNodeXml.h"
#include "linkages/DgMaterialLinkage.h"
#include "linkages/DgValueLinkages.h"
#include "linkages/DgDependencyKinds.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "linkages/DgSheetLinkages.h"
#include "linkages/DgXmlLinkage.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"

namespace OdDgLinkageIo
{
// Tests the exponent on the raw bits, before they are used as a double. 1.0 is 0x3FF0000000000000,
// exponent 0x3FF, and passes; infinity has 0x7FF and gives 0.0, as does negative zero, whose sign
// is lost.
double saneDouble(OdUInt64 bits)
{
  const OdUInt64 exponent = (bits >> 52) & 0x7FFu;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double v;
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules, as a pointer cast
  // would.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double readSaneDouble(OdByteReader& r)
{
  return saneDouble(r.readU64());
}

void putU16(OdDgLinkageBytes& out, OdUInt16 v)
{
  OdDgRecordFields::putU16(out, v);
}

void putU32(OdDgLinkageBytes& out, OdUInt32 v)
{
  OdDgRecordFields::putU32(out, v);
}

void putU64(OdDgLinkageBytes& out, OdUInt64 v)
{
  OdDgRecordFields::putU64(out, v);
}

void putDouble(OdDgLinkageBytes& out, double v)
{
  OdDgRecordFields::putDouble(out, v);
}

OdUInt16 sizeWord(OdUInt32 size, OdUInt16 flags)
{
  return OdDgLinkageHeader::storedWord(size, flags);
}
} // namespace OdDgLinkageIo

OdDgLinkageBytes odDgLinkageStoredForm(const OdDgAttributeLinkage& linkage)
{
  return linkage.storedForm();
}

OdResult odDgStoreLinkage(OdDgElement& element, std::size_t n, const OdDgAttributeLinkage& linkage)
{
  OdDgLinkageBytes whole;
  try
  {
    whole = odDgLinkageStoredForm(linkage);
  }
  catch (const OdError&)
  {
    // An OdError from building the form ends here, before the element is touched, so its record
    // stays as it was.
    return eInvalidInput;
  }
  return element.replaceRawLinkage(linkage.getPrimaryId(), n, whole);
}

OdResult odDgAppendLinkage(OdDgElement& element, const OdDgAttributeLinkage& linkage)
{
  OdDgLinkageBytes whole;
  try
  {
    whole = odDgLinkageStoredForm(linkage);
  }
  catch (const OdError&)
  {
    return eInvalidInput;
  }
  return odDgAppendStoredLinkage(element, linkage.getPrimaryId(), whole);
}

OdResult odDgAppendStoredLinkage(OdDgElement& element, OdUInt16 primaryId, const OdDgLinkageBytes& whole)
{
  // Guards the arithmetic below: with fewer than 4 bytes, size() - 4 would wrap to a huge count.
  // Id 0 needs 8 bytes because 6 are taken from offset 2.
  if (whole.size() < (primaryId == 0 ? 8u : 4u))
    return eInvalidInput;
  // Id 0 hands over the six bytes after the first word, whatever follows them. Other ids drop the
  // 4-byte header, so a 48-byte form hands over 44 bytes.
  if (primaryId == 0)
    return element.addRawLinkage(0, whole.data() + 2, 6);
  // The element writes its own header for the data and their fill.
  return element.addRawLinkage(primaryId, whole.data() + 4, whole.size() - 4);
}

OdDgAttributeLinkagePtr odDgLinkageAt(const OdDgElement& element, OdUInt16 id, std::size_t n)
{
  // `n` counts from 0 among the linkages of this id alone, not among all linkages of the element.
  const std::vector<const OdDgLinkageBytes*> all = element.linkages().linkages(id);
  if (n >= all.size())
    return OdDgAttributeLinkagePtr();
  return odDgCreateLinkage(id, all[n]->data(), all[n]->size());
}

OdDgAttributeLinkagePtr odDgReadGenericLinkage(OdRxClass* cls, const OdUInt8* bytes, std::size_t size)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgAttributeLinkagePtr made = OdDgAttributeLinkage::cast(cls->create().get());
  // A second view of the object that `made` holds: the bytes are set through it, and `made` is
  // what the caller gets.
  OdDgLinkageBody* body = dynamic_cast<OdDgLinkageBody*>(made.get());
  if (!body)
    throw OdError(eNotThatKindOfClass);
  return body->setFromRawData(bytes, size) ? made : OdDgAttributeLinkagePtr();
}

namespace
{
// Fits a kind's reader to the creator signature. The id goes unused because the template arguments
// already fix the kind.
template <class Impl, class Public>
OdDgAttributeLinkagePtr createImpl(OdUInt16, const OdUInt8* bytes, std::size_t size)
{
  return odDgReadTypedLinkage<Impl, Public>(bytes, size);
}

struct Row
{
  OdUInt16 id;
  OdDgLinkageCreatorFn creator;
};

// Feeds both the registration and odDgTypedLinkageIds, so a new row reaches both. Each id stands
// here once, while several ids may share a creator.
const Row kRows[] = {
  {0x0000, &createDMRSLinkage},
  {0x56D0, &odDgCreateDependencyLinkage},
  {0x7D28, &createPatternLinkage},
  {0x56D8, &createAssocRegionLinkage},
  {0x56DA, &createSeedPointsLinkage},
  {0x56DE, &createDimensionLinkageFromRaw},
  {0x5801, &createDimensionTextStyleDataLinkageFromRaw},
  {0x562E, &createNoteLinkageFromRaw},
  {0x56D3, &odDgCreateBitMaskFamily},
  {0x56D4, &createImpl<OdDgThicknessLinkageImpl, OdDgThicknessLinkage>},
  {0x56E9, &createImpl<OdDgInfiniteLineLinkageImpl, OdDgInfiniteLineLinkage>},
  {0x56F1, &odDgCreateReferenceAttachPath},
  {0x56F3, &odDgCreateTextAnnotation},
  {0x56EA, &createImpl<OdDgSharedCellFlagsLinkageImpl, OdDgSharedCellFlagsLinkage>},
  {0x56DC, &createImpl<OdDgBoundaryClipLinkageImpl, OdDgBoundaryClipLinkage>},
  {0xB01E, &createImpl<OdDgOleLinkageImpl, OdDgOleLinkage>},
  {0x5810, &createImpl<OdDgTextIndentationLinkageImpl, OdDgTextIndentationLinkage>},
  {0x79F9, &createImpl<OdDgLineStyleModificationLinkageImpl, OdDgLineStyleModificationLinkage>},
  {0x56ED, &createImpl<OdDgSheetModelLinkageImpl, OdDgSheetModelLinkage>},
  {0x56EE, &createImpl<OdDgSheetAnnotationScaleLinkageImpl, OdDgSheetAnnotationScaleLinkage>},
  {0x5701, &createImpl<OdDgSheetModelExtensionLinkageImpl, OdDgSheetModelExtensionLinkage>},
  {0x56E3, &createXmlLinkage},
  {0x4F5A, &createImpl<OdDgMaterialLinkageImpl, OdDgMaterialLinkage>},
  {0x0041, &odDgCreateFillFamilyLinkage},
  {0x0F81, &odDgCreateDatabaseLinkage},
  {0x0020, &odDgCreateDatabaseLinkage},
  {0x3948, &odDgCreateDatabaseLinkage},
  {0x3A77, &odDgCreateDatabaseLinkage},
  {0x5E62, &odDgCreateDatabaseLinkage},
  {0x5800, &odDgCreateDatabaseLinkage},
  {0x6091, &odDgCreateDatabaseLinkage},
  {0x71FB, &odDgCreateDatabaseLinkage},
  {0x4F58, &odDgCreateDatabaseLinkage},
  {0x1971, &odDgCreateDatabaseLinkage},
};
} // namespace

void odDgFillTypedLinkageCreators()
{
  // Without a registry the rows are skipped, but the codecs below are still set.
  if (OdDgLinkageCreatorRegistry* reg = OdDgLinkageCreatorRegistry::getInstance())
    for (const Row& row : kRows)
      reg->add(row.id, row.creator);
  // Element records read and write their hatch patterns through the
  // pattern kinds from now on.
  odDgSetPatternLinkageCodec(&odDgPatternKindsCodec());
  // Link-node X-attributes hold their nodes as XML documents.
  odDgSetLinkNodeXAttributeCodec(&odDgLinkNodeXmlCodec());
}

// Reads the table and not the registry, so the answer is the same before and after registration.
std::vector<OdUInt16> odDgTypedLinkageIds()
{
  std::vector<OdUInt16> ids;
  for (const Row& row : kRows)
    ids.push_back(row.id);
  return ids;
}
