#include "protocol/OdDgnImportPE.h"

#include <exception>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "cells/DgSharedCellElements.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "explode/OdTGDrawObjectForExplode.h"
#include "importer/DgnImporter.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "models/DgViewClasses.h"
#include "storage/DgElementIterator.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Element header and level flag bits the filter reads.
constexpr OdUInt16 kLevelDisplayed = 0x0020;
constexpr OdUInt16 kLevelFrozen = 0x4000;
constexpr OdUInt32 kConstructionClass = 2;
constexpr OdInt32 kTextNodeType = 7;
constexpr OdInt32 kTextType = 17;
constexpr OdInt32 kDimensionType = 33;
constexpr OdInt32 kTagType = 37;
// Above this the import view is not chosen by its index.
constexpr OdUInt8 kLastViewIndex = 7;

// The level rule: a level that is off or frozen keeps its elements out. A
// level id that names no level is a broken file, not a hidden level: the
// element fails and the walk skips it.
bool levelAllowsImport(const OdDgGraphicsElement& element)
{
  const OdDgElementId levelId = mapLevelId(element.getLevelId());
  if (levelId.isNull())
    return true;
  OdDgElementPtr object = levelId.openObject();
  if (object.isNull())
    return true;
  if (!object->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  const OdUInt16 flags = static_cast<const OdDgLevelTableRecord*>(object.get())->getFlagWord();
  return (flags & kLevelDisplayed) != 0 && (flags & kLevelFrozen) == 0;
}

bool viewAllowsImport(const OdDgGraphicsElement& element)
{
  const OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
  const OdInt32 type = element.getElementType();
  if (!flags.getShowConstructions() && element.getElementClass() == kConstructionClass)
    return false;
  if (!flags.getShowDimensions() && type == kDimensionType)
    return false;
  if (!flags.getShowTags() && type == kTagType)
    return false;
  if (!flags.getShowText() && (type == kTextType || type == kTextNodeType))
    return false;
  return true;
}

} // namespace

// Without an importer every view index is too large to choose a view by:
// the first view of the group is taken.
OdUInt8 importViewIndex()
{
  DgnImporter* importer = currentImporter();
  if (!importer)
    return 0xFF;
  OdRxVariantPtr value = OdRxVariant::cast(importer->properties()->getAt(OdString("ImportViewIndex")));
  if (value.isNull())
    throw OdError_InvalidVariantType();
  return static_cast<OdUInt8>(value->getInt8());
}

OdDgViewPtr chooseImportView(OdDgDatabase* database, OdUInt8 viewIndex)
{
  OdDgViewPtr view = getCurrentView();
  if (!view.isNull())
    return view;
  if (database)
  {
    OdDgElementPtr groupObject = database->getActiveViewGroupId().openObject();
    const OdDgViewGroup* group = dynamic_cast<const OdDgViewGroup*>(groupObject.get());
    if (group)
    {
      for (OdDgElementIteratorPtr it = group->createIterator(); !it->done(); it->step())
      {
        const OdDgElementId id = it->item();
        if (id.isNull() || id.isErased())
          continue;
        OdDgElementPtr object = id.openObject();
        OdDgView* candidate = dynamic_cast<OdDgView*>(object.get());
        if (!candidate)
          continue;
        if (viewIndex > kLastViewIndex || candidate->getIndex() == viewIndex)
          return OdDgViewPtr(candidate);
      }
    }
  }
  return OdDgView::createObject();
}

RX_DEFINE_CLASS_MEMBERS(OdDgnImportPE, OdRxObject, "OdDgnImportPE", false)
RX_DEFINE_NO_PSEUDOCONSTRUCTOR(OdDgnImportPE)

void OdDgnImportPE::runImport(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  // One element's failure must not end the walk; what it appended stays.
  // The run counts failures per class and warns once for each at its end.
  OdString description;
  try
  {
    if (canImportElement(element))
      convertElement(element, owner);
    return;
  }
  catch (const OdError& error)
  {
    description = error.description();
  }
  catch (const std::exception& error)
  {
    description = OdString(error.what());
  }
  catch (...)
  {
    description = OdString(L"unexpected exception");
  }
  try
  {
    if (DgnImporter* importer = currentImporter())
      importer->countElementError(element && element->isA() ? element->isA()->name() : OdString(), description);
  }
  catch (...)
  {
    // Counting is a report: it must not turn a contained failure into one
    // that ends the walk.
  }
}

bool OdDgnImportPE::canImportElement(OdDgElement* element)
{
  if (getImportInvisibleElements())
    return true;
  // Every element passes this filter: the class descriptors answer the
  // kind without a search of the type information.
  if (!element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return true;
  const OdDgGraphicsElement* graphics = static_cast<const OdDgGraphicsElement*>(element);
  bool outcome = !graphics->getInvisibleFlag() && levelAllowsImport(*graphics);
  if (outcome && hasLevelMask())
    outcome = isLevelVisible(graphics->getLevelEntryId(), true);
  if (outcome)
    outcome = viewAllowsImport(*graphics);
  // A shared cell's own display test holds whatever the rules above said.
  if (element->isKindOf(OdDgSharedCellReference::desc()) &&
      !static_cast<const OdDgSharedCellReference*>(element)->isDisplayable())
    outcome = false;
  return outcome;
}

void OdDgnImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(element);
  if (!graphics || !owner)
    return;
  OdStaticRxObject<OdTGDrawObjectForExplode> explode;
  OdDgDatabase* database = graphics->database();
  OdDgViewPtr view = chooseImportView(database, importViewIndex());
  // The switches and the view's pattern bit come back on every way out.
  DgnExplodeViewFlagsScope viewFlags(view.get(), !isExplodingCell());
  explode.setView(view.get());
  try
  {
    OdRxObjectPtrArray entities;
    explode.explodeElement(graphics, database, owner->database(), entities);
    for (const OdRxObjectPtr& object : entities)
    {
      OdDbEntity* entity = dynamic_cast<OdDbEntity*>(object.get());
      if (!entity)
        throw OdError(eNotThatKindOfClass);
      owner->appendOdDbEntity(entity);
    }
  }
  catch (...)
  {
    // What was appended before the failure stays; the element is not
    // tried again.
  }
}

void IgnoredElementImportPE::convertElement(OdDgElement*, OdDbBlockTableRecord*) {}

OdDgnImportPE* baseElementImporter()
{
  static OdDgnImportPE s_importer;
  return &s_importer;
}

IgnoredElementImportPE* ignoredElementImporter()
{
  static IgnoredElementImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
