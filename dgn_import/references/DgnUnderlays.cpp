// Mode 3: a DGN reference becomes a DGN underlay of the drawing, a
// definition naming the referenced file and model and an entity placing it.
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbUnderlay.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Tries the full name first and falls back to the bare file name only when that search finds
// nothing, so an exact path wins over a search by name. The result is empty when the attachment
// has no database or services, or when neither name is found.
OdString findReferencedFile(const OdDgReferenceAttachmentHeader* attachment, const OdString& fullName,
                            const OdString& fileName)
{
  OdDgDatabase* db = attachment->database();
  OdDgHostAppServices* services = db ? db->appServices() : nullptr;
  if (!services)
    return OdString();
  OdString path;
  if (!fullName.isEmpty())
    path = services->findFile(fullName, db, OdDgHostAppServices::kReferenceFile);
  if (path.isEmpty() && !fileName.isEmpty())
    path = services->findFile(fileName, db, OdDgHostAppServices::kReferenceFile);
  return path;
}

// Throws if the named objects dictionary cannot be opened for writing. An entry under the key that
// is missing or is not a dictionary is replaced by a new one. The result is open for writing,
// because the caller adds definitions through it.
OdDbDictionaryPtr definitionsDictionary(OdDbDatabase* db)
{
  OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite).get());
  if (named.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdString key = OdDbDgnDefinition::dictionaryKey();
  OdDbDictionaryPtr definitions = OdDbDictionary::cast(named->getAt(key).openObject(OdDb::kForWrite).get());
  if (definitions.isNull())
  {
    definitions = OdDbDictionary::createObject();
    named->setAt(key, definitions.get());
  }
  return definitions;
}
} // namespace

// Early returns leave transform as the caller passed it and append no entity.
void importDgnUnderlay(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                       OdGeMatrix3d& transform)
{
  if (!owner || !attachment || !owner->database())
    return;
  OdDbDatabase* db = owner->database();
  OdString fileName = attachment->getFileName();
  OdString fullName = attachment->getFullFileName();
  OdString modelName = attachment->getModelName();
  OdSmartPtr<OdDgModel> model = attachment->getReferencedModel();
  if (!model.isNull())
  {
    // A loaded model overrides the names stored in the attachment. If it has no database, fullName
    // becomes empty and the search relies on fileName alone.
    modelName = model->getName();
    OdDgDatabase* referenced = model->database();
    fullName = referenced ? referenced->getFilename() : OdString();
  }
  const OdString path = findReferencedFile(attachment, fullName, fileName);

  // One definition per file and model, whichever attachment shows it.
  OdDbDictionaryPtr definitions = definitionsDictionary(db);
  OdDbObjectId definitionId;
  // The null test on definitionId ends the loop at the first match. Keys play no part, only the
  // path and model name stored in each definition.
  for (OdDbDictionaryIteratorPtr it = definitions->newIterator(); !it->done() && definitionId.isNull(); it->next())
  {
    OdDbDgnDefinitionPtr candidate = OdDbDgnDefinition::cast(it->getObject().get());
    if (!candidate.isNull() && candidate->sourceFileName() == path && candidate->itemName() == modelName)
      definitionId = candidate->objectId();
  }
  if (definitionId.isNull())
  {
    OdDbDgnDefinitionPtr definition = OdDbDgnDefinition::createObject();
    OdString key;
    // Takes the lowest free number: with dgnUnderlay_0 and dgnUnderlay_2 present, the new key is
    // dgnUnderlay_1.
    for (unsigned n = 0;; ++n)
    {
      key.format(L"dgnUnderlay_%u", n);
      if (!definitions->has(key))
        break;
    }
    definitionId = definitions->setAt(key, definition.get());
    if (definitionId.isNull())
      return;
    definition->setSourceFileName(path);
    definition->setItemName(modelName);
  }

  const OdGeMatrix3d rotation = attachment->getTransformation();
  // Without a loaded model there are no units to convert, so scale stays 1 and shift stays zero.
  double scale = 1.0;
  OdGeVector3d shift;
  if (!model.isNull())
  {
    const double f = model->getUnitConversionFactor(0, model->getWorkingUnitKind());
    scale = attachment->getEffectiveScale();
    shift = -(attachment->getReferenceOrigin().asVector() + model->getSecondPoint().asVector()) * f;
  }
  // Applied right to left, this brings the reference origin onto the master origin. With reference
  // origin x = 10, zero second point, f = 1, scale 2, no rotation and master origin x = 100, a
  // point at x = 15 goes to 5, 10, then 110.
  transform = OdGeMatrix3d::translation(attachment->getMasterOrigin().asVector()) * rotation *
              OdGeMatrix3d::scaling(scale) * OdGeMatrix3d::translation(shift);

  OdDbDgnReferencePtr underlay = OdDbDgnReference::createObject();
  underlay->setDatabaseDefaults(db);
  owner->appendOdDbEntity(underlay.get());
  underlay->setDefinitionId(definitionId);
  try
  {
    // The caller's transform is already set, so it keeps the full matrix even if this call throws.
    underlay->setTransform(transform);
  }
  catch (const OdError&)
  {
    // A skewed placement cannot be an underlay's: it keeps its default.
  }
}
} // namespace TD_DGN_IMPORT
