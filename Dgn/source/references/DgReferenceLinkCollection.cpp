// The links from the models of a file to its own attachments that show
// them, found after a read, and the drawing told of them when such a model
// changes.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgReferenceLinks.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "levels/DgLevelClasses.h"

namespace
{
void collectReferenceLinks(OdDgDatabase& db)
{
  OdDgModelTablePtr table = db.getModelTable();
  for (const OdDgElementId& modelId : table->members())
  {
    if (modelId.isNull() || modelId.isErased())
      continue;
    OdDgElementPtr element = modelId.openObject();
    if (element.isNull())
      continue;
    OdDgModel* model = dynamic_cast<OdDgModel*>(element.get());
    if (!model)
      throw OdError(eNotThatKindOfClass, OdString(L"A model table member is a ") + element->isA()->name());
    // A copy: opening an attachment must not change the list walked.
    const std::vector<OdDgElementId> controls = model->controlElementIds();
    for (const OdDgElementId& id : controls)
    {
      if (id.isNull() || id.isErased() || !id.isLoaded())
        continue;
      OdRxObjectPtr object = id.openObject();
      if (object.isNull())
        continue;
      OdDgElement* control = dynamic_cast<OdDgElement*>(object.get());
      if (!control)
        throw OdError(eNotThatKindOfClass, OdString(L"A control element is a ") + object->isA()->name());
      if (!control->isKindOf(OdDgReferenceAttachmentHeader::desc()))
        continue;
      // Decided from the names, as resolving the attachment would: no file
      // is searched or read while the read finishes.
      const OdDgReferenceAttachment attachment(*control);
      if (!odDgReferenceNamesHostFile(attachment.getFileName(), db.getFilename()))
        continue;
      const OdString shown = attachment.getModelName();
      for (const OdDgElementId& otherId : table->members())
      {
        if (otherId.isNull() || otherId.isErased())
          continue;
        OdDgElementPtr other = otherId.openObject();
        const OdDgModel* candidate = dynamic_cast<const OdDgModel*>(other.get());
        if (candidate && candidate->getName() == shown)
        {
          db.referenceLinks().addReferenceLink(otherId, id);
          break;
        }
      }
    }
  }
}

// The loaded attachment of the file that shows the file and model a
// reference level table names; 0 when none does. Nothing is loaded to
// find it: a read is finishing.
OdUInt64 referenceLevelTableAttachment(OdDgDatabase& db, const OdDgElement& table)
{
  const OdDgLevelTable* levels = OdDgLevelTable::cast(&table).get();
  if (!levels)
    return 0;
  const OdString file = levels->getReferenceFileName();
  const OdString model = levels->getReferenceModelName();
  if (file.isEmpty())
    return 0;
  OdDgModelTablePtr models = db.getModelTable();
  for (const OdDgElementId& modelId : models->members())
  {
    if (modelId.isNull() || modelId.isErased() || !modelId.isLoaded())
      continue;
    const OdDgModel* m = dynamic_cast<const OdDgModel*>(modelId.openObject().get());
    if (!m)
      continue;
    for (const OdDgElementId& id : std::vector<OdDgElementId>(m->controlElementIds()))
    {
      if (id.isNull() || id.isErased() || !id.isLoaded())
        continue;
      OdDgElementPtr control = OdDgElement::cast(id.openObject().get());
      if (control.isNull() || !control->isKindOf(OdDgReferenceAttachmentHeader::desc()))
        continue;
      const OdDgReferenceAttachment attachment(*control);
      if (attachment.getFileName() == file && attachment.getModelName() == model)
        return id.getHandle();
    }
  }
  return 0;
}
} // namespace

void OdDgDatabase::notifyReferenceLinks(const OdDgElementId& modelId)
{
  if (modelId.isNull())
    return;
  for (const OdDgElementId& id : m_referenceLinks.linksOf(modelId))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdRxObjectPtr object = id.openObject();
    OdDgElement* attachment = dynamic_cast<OdDgElement*>(object.get());
    if (!attachment)
      throw OdError(eNotThatKindOfClass);
    if (!attachment->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      continue;
    OdGsCache* node = attachment->gsNode();
    OdGsModel* gsModel = node ? node->model() : nullptr;
    if (!gsModel)
      continue;
    // An attachment drawn in a view of its own is drawn through its
    // reference layout object: the change is that object's.
    OdDgElementPtr parent = odDgReferenceLayoutParent(*attachment);
    if (parent.isNull())
    {
      const OdDgElementId parentId = attachment->storedOwnerId();
      if (parentId.isNull())
        continue;
      parent = parentId.isErased() ? OdDgElementPtr() : parentId.openObject();
    }
    gsModel->onModified(attachment, parent.get());
  }
}

void odDgRegisterReferenceLinkDatabaseHooks()
{
  odDgDatabaseHooks().collectReferenceLinks = &collectReferenceLinks;
  odDgDatabaseHooks().referenceLevelTableAttachment = &referenceLevelTableAttachment;
}
