#include "tags/DgnTagImport.h"

#include <cmath>
#include <cstdio>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "cells/DgSharedCellElements.h"
#include "context/DgnImportContext.h"
#include "curves/DgnImportedEntities.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "storage/DgElementIterator.h"
#include "support/DgnImportSupport.h"
#include "support/DgnNumbers.h"
#include "symbology/DgnElementSymbology.h"
#include "tags/DgTagDefinitions.h"
#include "tags/DgTagElements.h"
#include "text/DgnImportedEntity.h"
#include "text/DgnTextFormat.h"
#include "text/DgnTextImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Slants steeper than 85 degrees are no oblique a text can take.
const double kObliqueLimit = 1.4835298641951802;
const OdUInt32 kCellType = 2;
// An owner chain longer than this is damage (or a loop), not nesting.
const unsigned kMaxOwnerDepth = 1024;




// Where a tag lies, as its owners tell.
enum class TagPlace
{
  kNowhere,    // nothing is imported
  kModel,      // directly in a model
  kDefinition, // somewhere in a shared cell definition
};

TagPlace tagPlace(const OdDgTagElement* tag)
{
  OdDgElementId ownerId = tag->ownerId();
  if (ownerId.isNull())
    return TagPlace::kNowhere;
  for (unsigned depth = 0; depth < kMaxOwnerDepth && !ownerId.isNull(); ++depth)
  {
    const OdDgElementPtr owner = ownerId.openObject();
    if (owner.isNull())
      return TagPlace::kNowhere;
    if (dynamic_cast<const OdDgSharedCellDefinition*>(owner.get()))
      return TagPlace::kDefinition;
    // A model further up means the tag is a member of a cell or another
    // complex element: that element carries it.
    if (dynamic_cast<const OdDgModel*>(owner.get()))
      return depth == 0 ? TagPlace::kModel : TagPlace::kNowhere;
    ownerId = owner->ownerId();
  }
  return TagPlace::kNowhere;
}

// The definition the tag names in its set; null when the tag names no set,
// the set does not open or does not hold the entry.
OdDgTagDefinitionPtr tagDefinitionOf(const OdDgTagElement* tag)
{
  OdDgElementId setId;
  OdUInt16 entryId = 0;
  tag->getTagDefinitionId(setId, entryId);
  if (setId.isNull())
    return OdDgTagDefinitionPtr();
  const OdDgElementPtr object = setId.openObject();
  if (object.isNull())
    return OdDgTagDefinitionPtr();
  const OdDgTagDefinitionSet* set = dynamic_cast<const OdDgTagDefinitionSet*>(object.get());
  if (!set)
    throw OdError(eNotThatKindOfClass);
  return set->getByEntryId(entryId);
}

bool sameDefinition(const OdDgTagElement* a, const OdDgTagElement* b)
{
  OdDgElementId setA, setB;
  OdUInt16 entryA = 0, entryB = 0;
  a->getTagDefinitionId(setA, entryA);
  b->getTagDefinitionId(setB, entryB);
  return setA == setB && entryA == entryB;
}

OdDbObjectId importedObjectOf(const OdDgElementId& element)
{
  const DgnImporter* importer = currentImporter();
  return importer ? importer->getImportedObjectId(element) : OdDbObjectId();
}

// Whether the tagged element may still become a block reference later in
// the walk (a cell or a shared cell reference): a tag met before it waits.
bool mayBecomeBlockReference(const OdDgElementId& tagged)
{
  const OdDgElementPtr element = tagged.openObject();
  return !element.isNull() &&
         (element->getElementType() == kCellType || dynamic_cast<const OdDgSharedCellReference*>(element.get()));
}

// The frame of the block that holds `reference`, seen from the model: a
// tagged cell nested in other cells sits in their blocks, each holding its
// content in its own frame, while the tag lies in the model. The enclosing
// cells are the tagged element's owners; each became the block reference
// that holds the block one level down. False (and `frame` left alone) when
// the chain of references does not lead to `modelBlock`.
bool referenceFrameFromModel(const OdDgElementId& tagged, const OdDbBlockReference* reference,
                             const OdDbObjectId& modelBlock, OdGeMatrix3d& frame)
{
  OdDbObjectId holder = reference->ownerId();
  if (holder == modelBlock)
    return true;
  const OdDgElementPtr element = tagged.openObject();
  if (element.isNull())
    return false;
  OdGeMatrix3d found;
  OdDgElementId ownerId = element->ownerId();
  for (unsigned depth = 0; depth < kMaxOwnerDepth && !ownerId.isNull(); ++depth)
  {
    const OdDgElementPtr owner = ownerId.openObject();
    if (owner.isNull() || dynamic_cast<const OdDgModel*>(owner.get()))
      break;
    const OdDbBlockReferencePtr enclosing = OdDbBlockReference::cast(importedObjectOf(ownerId).openObject().get());
    if (!enclosing.isNull() && enclosing->blockTableRecord() == holder)
    {
      found.postMultBy(enclosing->blockTransform().inverse());
      holder = enclosing->ownerId();
      if (holder == modelBlock)
      {
        frame = found;
        return true;
      }
    }
    ownerId = owner->ownerId();
  }
  return false;
}

// A text whose size or place is no number cannot be placed.
bool placeable(const OdDgTagElement* tag)
{
  return std::isfinite(tag->getHeight()) && std::isfinite(tag->getWidth()) && isFinitePoint(tag->getOrigin()) &&
         (!tag->getFlagBit1() || isFiniteVector(tag->getOffset()));
}

// The text, already carrying its string, placed as the tag says. The order
// matters: the mirror and the orientation before the justification, the
// justification before the point that it decides on, the alignment last.
void placeTagText(const OdDgTagElement* tag, OdDbText* text, OdDbDatabase* database)
{
  const double h = tag->getHeight();
  const double w = tag->getWidth();
  text->setHeight(std::fabs(h));
  if (h < 0)
    text->setMirroredInY(true);
  if (w < 0)
    text->setMirroredInX(true);

  const OdGePoint3d origin = tag->getOrigin();
  if (tag->getPropertyBit11())
    text->transformBy(quaternionAxes(tag->getRotation3d()));
  else
    text->transformBy(OdGeMatrix3d::rotation(tag->getRotation2d(), OdGeVector3d::kZAxis, origin));
  setTextJustification(text, tag->getJustification());

  double a = tag->getSlant();
  if (std::isfinite(a))
  {
    a -= std::floor(a / (2 * M_PI)) * 2 * M_PI;
    if (a >= M_PI)
      a -= 2 * M_PI;
    if (std::fabs(a) <= kObliqueLimit)
      text->setOblique(a);
  }
  if (!isNearZero(h) && !isNearZero(w))
    text->setWidthFactor(std::fabs(w) / std::fabs(h));

  if (text->verticalMode() != OdDb::kTextBase || text->horizontalMode() != OdDb::kTextLeft)
    text->setAlignmentPoint(origin);
  else
    text->setPosition(origin);
  // The offset is a plain move in the model: it does not turn with the tag.
  if (tag->getFlagBit1())
    text->transformBy(OdGeMatrix3d::translation(tag->getOffset()));
  text->adjustAlignment(database);
}

// The value as a text or an attribute definition shows it.
OdString shownValue(const OdDgTagElement* tag)
{
  OdString value = getTagValueString(tag);
  if (usesResourceFontCharacters(tag->database(), tag->getFontEntryId()))
    replaceResourceFontCharacters(value);
  return value;
}
} // namespace

OdString getTagValueString(const OdDgTagElement* tag)
{
  if (!tag)
    return OdString();
  char buffer[32];
  switch (tag->getValueType())
  {
  case kDgTagString:
    return tag->getStringValue();
  case kDgTagShort:
    std::snprintf(buffer, sizeof buffer, "%d", int(tag->getShortValue()));
    return OdString(buffer);
  case kDgTagInt32:
    std::snprintf(buffer, sizeof buffer, "%d", int(tag->getLongValue()));
    return OdString(buffer);
  case kDgTagDouble:
    return formatMTextNumber(tag->getDoubleValue());
  default:
    return OdString();
  }
}

bool isTagDefinedInSharedCell(const OdDgElementId& taggedElement, const OdDgTagElement* tag)
{
  if (taggedElement.isNull() || !tag)
    return false;
  const OdDgElementPtr element = taggedElement.openObject();
  const OdDgSharedCellReference* reference = dynamic_cast<const OdDgSharedCellReference*>(element.get());
  if (!reference)
    return false;
  const OdDgSharedCellDefinitionPtr definition = reference->findDefinition();
  if (definition.isNull())
    return false;
  for (OdDgElementIteratorPtr it = definition->createIterator(); !it->done(); it->step())
  {
    const OdDgElementPtr child = it->item().openObject();
    const OdDgTagElement* childTag = dynamic_cast<const OdDgTagElement*>(child.get());
    if (childTag && sameDefinition(childTag, tag))
      return true;
  }
  return false;
}

bool getCellBlockForTag(const OdDgElementId& taggedElement, const OdDgTagElement* /*tag*/,
                        OdDbBlockTableRecordPtr& block, const OdDbObjectId& importedObject)
{
  if (taggedElement.isNull() || importedObject.isNull())
    return false;
  const OdDgElementPtr element = taggedElement.openObject();
  if (element.isNull() || element->getElementType() != kCellType)
    return false;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(importedObject.openObject().get());
  if (reference.isNull())
    return false;
  const OdDbBlockTableRecordPtr found =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObject(OdDb::kForWrite).get());
  if (found.isNull())
    return false;
  block = found;
  return true;
}

void applyTextStyle(const OdDgTagElement* tag, OdDbText* text)
{
  if (!tag || !text)
    return;
  DgnTextStyleSource source;
  source.database = tag->database();
  source.textStyleEntryId = tag->getTextStyleEntryId();
  source.fontEntryId = tag->getFontEntryId();
  source.bold = tag->getFlagBit15();
  source.italic = tag->getSlantFlag() && isNearZero(tag->getSlant());
  source.vertical = tag->getVerticalFlag();
  applyTextStyle(source, text);
}

bool createAttributeDefinitionFromTag(const OdDgTagElement* tag, const OdDgTagDefinition* definition,
                                      OdDbBlockTableRecord* block, const OdGeMatrix3d* blockFromOwner)
{
  if (!tag || !definition || !block)
    return false;
  OdDbDatabase* database = block->database();
  if (!database)
    throw OdError(eNoDatabase);
  if (!placeable(tag))
    return false;
  OdDbAttributeDefinitionPtr attdef = OdDbAttributeDefinition::createObject();
  // The tag is no element of its own in the drawing: nothing is recorded
  // for it.
  ImportedEntity added(attdef.get(), block, nullptr);
  applyElementSymbology(tag, attdef.get());
  applyTextStyle(tag, attdef.get());
  attdef->setTag(definition->getName());
  attdef->setPrompt(definition->getPrompt());
  attdef->setInvisible(!definition->isDisplayed());
  attdef->setConstant(false);
  attdef->setVerifiable(definition->isConfirm());
  attdef->setTextString(shownValue(tag));
  placeTagText(tag, attdef.get(), database);
  if (blockFromOwner)
    attdef->transformBy(*blockFromOwner);
  added.complete();
  return true;
}

void createAttributeFromTag(const OdDgTagElement* tag, const OdDgTagDefinition* definition,
                            OdDbBlockReference* reference, OdDbBlockTableRecord* owner,
                            const OdGeMatrix3d* referenceFromOwner)
{
  if (!tag || !reference || !owner)
    return;
  OdDbDatabase* database = owner->database();
  if (!database || reference->database() != database)
    throw OdError(eNoDatabase);
  if (!placeable(tag))
    return;
  OdDbAttributePtr attribute = OdDbAttribute::createObject();
  setImportedEntityDefaults(attribute.get(), owner);
  ImportedEntities added;
  added.add(database->addOdDbObject(attribute.get(), reference->objectId()));
  applyElementSymbology(tag, attribute.get());
  applyTextStyle(tag, attribute.get());
  if (definition)
    attribute->setTag(definition->getName());
  // An attribute holds the value itself, whatever font draws it.
  attribute->setTextString(getTagValueString(tag));
  attribute->setInvisible(tag->getInvisibleFlag() || tag->isHidden() != 0);
  placeTagText(tag, attribute.get(), database);
  if (referenceFromOwner)
    attribute->transformBy(*referenceFromOwner);
  reference->appendAttribute(attribute.get());
  added.keep();
}

void createTextFromTag(const OdDgTagElement* tag, OdDbBlockTableRecord* owner)
{
  if (!tag || !owner)
    return;
  const OdString value = shownValue(tag);
  if (value.isEmpty() || tag->isHidden() != 0 || !placeable(tag))
    return;
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdDbTextPtr text = OdDbText::createObject();
  ImportedEntity added(text.get(), owner, nullptr);
  applyElementSymbology(tag, text.get());
  applyTextStyle(tag, text.get());
  text->setTextString(value);
  placeTagText(tag, text.get(), database);
  added.complete();
}

void OdDgTagImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgTagElement* tag = dynamic_cast<const OdDgTagElement*>(element);
  if (!tag || !owner)
    return;
  // Binary values have no text to show.
  if (tag->getValueType() == kDgTagBinary)
    return;
  const OdDgTagDefinitionPtr definition = tagDefinitionOf(tag);
  const TagPlace place = tagPlace(tag);
  if (place == TagPlace::kNowhere)
    return;
  if (place == TagPlace::kDefinition)
  {
    createAttributeDefinitionFromTag(tag, definition.get(), owner);
    return;
  }

  const OdDgElementId tagged = tag->getAssociationId();
  OdDbObjectId imported;
  // From the model into the frame of the block holding the reference.
  OdGeMatrix3d referenceFromOwner;
  if (!tagged.isNull())
  {
    imported = importedObjectOf(tagged);
    if (imported.isNull())
    {
      if (mayBecomeBlockReference(tagged) && WaitingTagsScope::wait(tag->elementId(), owner->objectId()))
        return;
    }
    else
    {
      const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(imported.openObject().get());
      if (!reference.isNull())
        referenceFrameFromModel(tagged, reference.get(), owner->objectId(), referenceFromOwner);
      if (!isTagDefinedInSharedCell(tagged, tag))
      {
        OdDbBlockTableRecordPtr block;
        if (getCellBlockForTag(tagged, tag, block, imported))
        {
          // The cell's block holds its content in its own frame.
          const OdGeMatrix3d blockFromOwner = reference->blockTransform().inverse() * referenceFromOwner;
          if (!createAttributeDefinitionFromTag(tag, definition.get(), block.get(), &blockFromOwner))
            return;
        }
        else
          imported = OdDbObjectId();
      }
    }
  }
  if (imported.isNull())
  {
    createTextFromTag(tag, owner);
    return;
  }
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(imported.openObject(OdDb::kForWrite).get());
  if (!reference.isNull())
    createAttributeFromTag(tag, definition.get(), reference.get(), owner, &referenceFromOwner);
}

OdDgnImportPE* tagImporter()
{
  static OdDgTagImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
