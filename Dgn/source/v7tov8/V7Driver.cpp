// The conversion's entry and its sequential walk: the model and tables
// first, then every record in file order with its components below the
// element made from it, then the steps that need every element.
#include <vector>

#include "v7tov8/V7ToV8Converter.h"

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "ole/DgOle2Frame.h"
#include "cells/DgSmartSolid.h"
#include "elements/DgElementUndo.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "tags/DgTagElements.h"
#include "text/DgTextElements.h"
#include "v7io/IsffComplexity.h"
#include "v7io/linear/IsffLinear.h"
#include "v7tov8/V7ConversionTable.h"
#include "v7tov8/associations/V7Associations.h"
#include "v7tov8/linear/V7DisplayHeader.h"
#include "v7tov8/linkages/V7Linkages.h"
#include "v7io/settings/IsffSettings.h"
#include "v7tov8/tables/V7Tables.h"
#include "v7tov8/text/V7Text.h"

namespace
{
constexpr int kTypeCellLibraryHeader = 1;
constexpr int kTypeCell = 2;
constexpr int kTypeReferenceStored = 5;
constexpr int kTypeDesignHeader = 9;
constexpr int kTypeMultiline = 36;
constexpr int kTypeTag = 37;
constexpr int kTypeApplication = 66;
constexpr int kTypeRasterReference = 90;
constexpr int kTypeReferenceAttachment = 100;
constexpr OdUInt16 kLevelReferenceAsType5 = 9;
constexpr OdUInt16 kLevelReferenceAsType66 = 5;
constexpr OdUInt16 kLevelReferenceOrder = 25;
constexpr OdUInt16 kOleLinkage = 0xB01E;
constexpr OdUInt16 kNoLevel = 64;

OdDgModelPtr activeModel(OdDgDatabase* database)
{
  if (!database)
    return OdDgModelPtr();
  return OdDgModel::cast(database->getActiveModelId().openObject());
}

bool isDatabaseResident(const OdDgElement* element)
{
  return element && element->elementId().database() && element->elementId().getHandle() != 0;
}

// The type a record is converted as, 0 for a record that gives nothing:
// reference attachments stored as type 5 level 9 or type 66 level 5 are
// type 100; of the other application records only reference orders are
// converted.
int effectiveTypeOf(CRecHeader* record, bool& referenceOrder)
{
  referenceOrder = false;
  if (!record || !record->isKnownType())
    return 0;
  const int type = record->getType();
  if (!odDgV7IsConvertibleType(type))
    return 0;
  if (type == kTypeReferenceStored)
    return record->getLevel() == kLevelReferenceAsType5 ? kTypeReferenceAttachment : 0;
  if (type == kTypeApplication)
  {
    if (record->getLevel() == kLevelReferenceAsType66)
      return kTypeReferenceAttachment;
    if (record->getLevel() != kLevelReferenceOrder)
      return 0;
    referenceOrder = true;
  }
  return type;
}

// Every record of the list and of the lists below its records: the
// elements the conversion may make.
std::size_t recordCountBelow(I_dgRecordsList* root)
{
  std::size_t count = 0;
  std::vector<I_dgRecordsList*> lists{root};
  while (!lists.empty())
  {
    I_dgRecordsList* list = lists.back();
    lists.pop_back();
    const OdUInt32 n = list->getCount();
    count += n;
    for (OdUInt32 i = 0; i < n; ++i)
      if (CRecHeader* record = list->getAt(i))
        if (I_dgRecordsList* children = record->getRecordsList())
          lists.push_back(children);
  }
  return count;
}

OdString describe(const OdError& error)
{
  const OdString text = error.description();
  return text.isEmpty() ? OdString(L"error") : text;
}
} // namespace

void odDgV7SetLevelFromRecord(const CRecHeader* record, OdDgElement* element)
{
  OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(element).get();
  if (!record || !graphics)
    return;
  const OdUInt16 level = record->getLevel();
  graphics->setLevelEntryId(level == 0 ? kNoLevel : level);
}

OdUInt32 odDgV7AssociationId(CRecHeader* record)
{
  OdUInt32 id = 0;
  I_dgElemHeader* element = record ? record->getElemHeader() : nullptr;
  I_dgDispElemHeader* display = element ? element->getDispElemHeader() : nullptr;
  if (!display || !display->getAssocId(id))
    return 0;
  return id;
}

bool odDgV7KeepsGeometry(OdUInt32 associationId, bool ownerKeeps) { return ownerKeeps || associationId != 0; }

void odDgV7ReleaseRecordGeometry(CRecHeader* record)
{
  if (CIsffShape* shape = dynamic_cast<CIsffShape*>(record))
    shape->releaseVertices();
}

bool odDgV7RecordGoesOnceMade(CRecHeader* record)
{
  if (!record)
    return false;
  switch (record->getType())
  {
  case kTypeCellLibraryHeader:
  case kTypeReferenceStored:
  case kTypeDesignHeader:
  case 33: // dimension
  case 34: // shared cell definition
  case 35: // shared cell instance
  case kTypeMultiline:
  case kTypeTag:
  case kTypeApplication:
  case kTypeRasterReference:
  case kTypeReferenceAttachment:
    return false;
  default:
    break;
  }
  const I_dgRecordsList* components = record->getRecordsList();
  return !components || components->getCount() == 0;
}

bool odDgV7RecordAssociation(OdDgDgnV7ToV8Converter* converter, OdUInt32 associationId,
                             const OdDgElement* element)
{
  if (associationId == 0 || !element)
    return true;
  try
  {
    converter->addAssociation(associationId, element->elementId());
    return true;
  }
  catch (const OdError& e)
  {
    if (e.code() != eDuplicateKey)
      throw;
  }
  // The first element keeps the id; this one (a dimension too) stays as it
  // is, unassociated.
  OdDgDgnV7ToV8Converter::warning(element->database(),
                                  OdString().format(L"association id %u is used twice; the element of type %d "
                                                    L"keeps no association",
                                                    associationId, element->getElementType()));
  return false;
}

OdDgElementPtr odDgV7CreateOle2Frame2d()
{
  OdRxClass* cls = OdDgOle2Frame2d::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return OdDgElement::cast(cls->create());
}

OdDgElementPtr odDgV7CreateOle2Frame3d()
{
  OdRxClass* cls = OdDgOle2Frame3d::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return OdDgElement::cast(cls->create());
}

void odDgV7TransferElementHeader(OdDgElement* target, OdDgElement* source)
{
  if (!target || !source)
    throw OdError(eInvalidInput);
  if (!target->database() && source->database() && !isDatabaseResident(target))
    target->setDatabase(source->database());
  // Record, linkages, components and owner; then the model it belongs to.
  target->copyRecordFrom(*source);
  target->storeModelId(source->getRootModelId());
  // The id, where the source has one, names the target from now on: its
  // owner's list and every reference to it reach the frame.
  if (!source->elementId().isNull())
  {
    odDgHandOver(*source, *target, nullptr);
    odDgMoveChildrenTo(*source, *target);
  }
}

OdDgElementPtr odDgV7ReplaceOleCell(OdDgElement* element)
{
  if (!element || element->getElementType() != kTypeCell || !element->hasLinkage(kOleLinkage))
    return OdDgElementPtr(element);
  OdDgElementPtr frame = element->getElementSubType() != 0 ? odDgV7CreateOle2Frame3d() : odDgV7CreateOle2Frame2d();
  odDgV7TransferElementHeader(frame.get(), element);
  return frame;
}

void OdDgDgnV7ToV8Converter::convert(OdDgn7IOModuleImpl* module, OdDgn7ReadContext* openedFile,
                                     const OdDgDatabasePtr& database)
{
  if (!module || !openedFile || database.isNull())
    throw OdError(eInvalidInput);
  CIsffRecordsList* root = openedFile->getRecords();
  OdDgDgnV7ToV8Converter converter(root);
  // The read's records all go once the walk's steps are done; those that
  // nothing reads again may go before.
  converter.setRecordsGoOnceMade(true);

  OdDgElementPtr opened = database->openForWrite(database->getActiveModelId());
  OdDgModelPtr model = OdDgModel::cast(opened);
  if (model.isNull())
    throw OdError_NotThatKindOfClass(opened.isNull() ? nullptr : opened->isA(), OdDgModel::desc());
  model->setFlagBit0(converter.settings() && converter.settings()->is3d());

  converter.clearSharedCellReferences();
  convertDesignHeader(module, database.get(), converter, *openedFile);

  if (root)
  {
    database->reserveStubs(recordCountBelow(root));
    // Nearly every top-level record becomes one graphic element of the
    // model: its list grows once instead of by doubling.
    std::vector<OdDgElementId>& graphic = model->graphicElementIds();
    graphic.reserve(graphic.size() + root->getCount());
    if (module->getMtConversion())
      convertRecordListMt(module, database.get(), &converter, root, model.get());
    else
      convertRecordList(module, database.get(), &converter, root, model.get());
  }

  recalculateAssociations(module, &converter, root, database.get());
  OdDgDgnV7ToV8Converter::resolveSymbolPatternCells(module, &converter, database.get());
  OdDgDgnV7ToV8Converter::resolveReferenceOrders(module, &converter, database.get());
  OdDgDgnV7ToV8Converter::attachTagAssociationReactors(module, database.get());
  // Nothing below reads a record: they go before the unit pass, which
  // rebuilds many elements' records and so marks the read's peak.
  converter.forgetRecords();
  openedFile->releaseRecords();
  // Coordinates were converted in units of resolution; the model now works
  // in master units, which scales its content once.
  OdDgModelPtr writable = OdDgModel::cast(database->openForWrite(model->elementId()));
  if (!writable.isNull())
    writable->setWorkingUnitKind(3);
  OdDgDgnV7ToV8Converter::expandSharedCellsInCells(module, &converter);
  OdDgDgnV7ToV8Converter::moveForeignChildrenOutOfSolids(module, &converter);
  converter.resolveDimensionTerminators();
}

void OdDgDgnV7ToV8Converter::convertRecordList(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                               OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                               OdDgElement* owner)
{
  if (!records || !converter)
    throw OdError(eInvalidInput);
  if (!owner || !odIsffComplexityOf(owner))
    return;
  const auto convertAll = [&] {
    const OdUInt32 count = records->getCount();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      CRecHeader* record = records->getAt(i);
      if (!record)
        continue;
      OdDgElementPtr element;
      try
      {
        element = convertRecord(module, database, converter, record, owner);
      }
      catch (const OdError& e)
      {
        // One record that cannot be converted costs that record (and its
        // components), not the file.
        warning(database, odDgV7DroppedText(i, record->getType(), describe(e)));
        continue;
      }
      if (element.isNull())
        continue;
      if (I_dgRecordsList* children = record->getRecordsList())
        convertRecordList(module, database, converter, children, element.get());
      odDgV7FinishComponents(converter, element.get());
    }
  };
  // Each definition takes its range once, from all its components.
  OdDgSharedCellDefinition::addComponents(convertAll);
}

bool odDgV7HasComponentsToFinish(const OdDgElement* element)
{
  return dynamic_cast<const OdDgCellHeaderElement*>(element) || dynamic_cast<const OdDgTextNodeElement*>(element);
}

void odDgV7FinishComponents(OdDgDgnV7ToV8Converter* converter, OdDgElement* element)
{
  if (OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(element))
  {
    const OdResult res = odDgV7SetTextNodeLineFeeds(node);
    // The node stays as it is, its lines run together.
    if (res != eOk)
    {
      const unsigned long long handle = node->elementId().getHandle();
      OdDgDgnV7ToV8Converter::warning(node->database(),
                                      OdString().format(L"text node %llu keeps no line breaks: %ls", handle,
                                                        describe(OdError(res)).c_str()));
    }
    return;
  }
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(element);
  if (!cell)
    return;
  if (OdDgCellHeader3d::cast(element).get())
  {
    OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(element);
    if (!pe.isNull() && pe->getBRepType(element) != OdDgBRepEntityPE::eNotBRepEntity)
      converter->addBRepCell(element->elementId());
  }
  // Decided again now that the cell has its components.
  cell->forgetGroupedHole();
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertRecord(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                                     OdDgDgnV7ToV8Converter* converter, CRecHeader* record,
                                                     OdDgElement* owner)
{
  if (!record)
    return OdDgElementPtr();
  if (!converter)
    throw OdError(eInvalidInput);
  OdDgModelPtr model = activeModel(database);
  bool referenceOrder = false;
  const int type = odDgV7EffectiveType(record, referenceOrder);
  if (type == 0)
    return OdDgElementPtr();

  OdDgV7ConversionCall call;
  call.record = record;
  call.database = database;
  call.converter = converter;
  call.owner = owner;
  call.is3d = !model.isNull() && model->getFlagBit0();
  call.associationId = odDgV7AssociationId(record);
  OdDgElementPtr element = converter->conversionFunction()(type, call);
  return odDgV7FinishElement(module, converter, record, type, referenceOrder, element, owner, call);
}

OdDgElementPtr odDgV7FinishElement(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter, CRecHeader* record,
                                   int type, bool referenceOrder, OdDgElementPtr element, OdDgElement* owner,
                                   const OdDgV7ConversionCall& call)
{
  if (element.isNull())
    return element;
  // Attached at once, so that what follows (the class rule, the level
  // lookup) sees its owner and database; a failure after this point takes
  // the element out again.
  const bool placed = odDgV7PlacesItself(type);
  if (!placed)
  {
    const Complexity_extension* complexity = odIsffComplexityOf(owner);
    if (!complexity)
      throw OdError_NotThatKindOfClass(owner ? owner->isA() : nullptr, Complexity_extension::desc());
    complexity->addComponent(owner, element);
    if (referenceOrder)
      converter->addReferenceOrder(element->elementId());
  }
  try
  {
    // Asked of every element: its class answers, without the search of
    // its protocol extensions a failed cast makes.
    if (isDatabaseResident(element.get()) && element->isKindOf(OdDgTagElement::desc()))
      module->tagElementList().push_back(element->elementId().getHandle());
    if (type == kTypeTag)
      converter->addTag(element->elementId(), record);
    else if (element->isKindOf(OdDgSolid::desc()) || element->isKindOf(OdDgSurface::desc()))
      converter->addSolidOrSurface(element->elementId());

    if (type == kTypeReferenceAttachment && call.fileNumber != 0)
      converter->addReferenceAttachment(call.fileNumber, element->elementId(), owner ? owner->elementId()
                                                                                      : OdDgElementId());
    odDgV7RecordAssociation(converter, call.associationId, element.get());

    // A cell library header gives its model: its components go there.
    if (type == kTypeCellLibraryHeader)
      return OdDgModel::cast(element).get() ? element : OdDgElementPtr();
    // The design header and a raster attachment end here: the header is
    // not an element of the file, and a raster attachment is a control
    // element holding its own settings, not a graphic one to take a level,
    // a display header or user linkages.
    if (type == kTypeDesignHeader || type == kTypeRasterReference)
      return OdDgElementPtr();

    odDgV7SetLevelFromRecord(record, element.get());
    // A reference attachment's records below it are not elements of the
    // host file.
    if (type == kTypeReferenceAttachment)
      return OdDgElementPtr();

    copyDisplayHeader(record, element.get(), false);
    convertLinkages(*converter, record, element.get(), false);
    if (type == kTypeMultiline && call.recordNames)
      for (std::size_t n = 0; n < call.cellNames.size(); ++n)
        converter->addSharedCellReference(call.cellNames[n], element->elementId(), static_cast<int>(n));
    return odDgV7ReplaceOleCell(element.get());
  }
  catch (const OdError&)
  {
    if (!placed && isDatabaseResident(element.get()))
      element->erase(true);
    throw;
  }
}

int odDgV7EffectiveType(CRecHeader* record, bool& referenceOrder) { return effectiveTypeOf(record, referenceOrder); }

OdString odDgV7DroppedText(OdUInt32 position, int type, const OdString& cause)
{
  return OdString().format(L"element %u of type %d dropped: %ls", position, type, cause.c_str());
}
