#include "models/DgModelLists.h"
#include "terrain/DgTerrainElements.h"

#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgRasterAttachmentLink.h"

namespace
{
// Positions are indexes into the list as it is at each call; -1 and the
// list's size are the two ends.
class ModelListIterator : public OdDgElementIterator
{
public:
  OdSmartPtr<OdDgModel> model;
  OdDgModelList which = OdDgModelList::kGraphic;
  std::ptrdiff_t pos = 0;

  const std::vector<OdDgElementId>& list() const
  {
    switch (which)
    {
    case OdDgModelList::kGraphic:
      return model->graphicElementIds();
    case OdDgModelList::kControl:
      return model->controlElementIds();
    case OdDgModelList::kViewGroups:
      return model->viewGroupIds();
    case OdDgModelList::kNamedViews:
      break;
    }
    return model->namedViewIds();
  }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(list().size()); }

  void start(bool atBeginning, bool skipErased) override
  {
    pos = atBeginning ? 0 : size() - 1;
    if (skipErased)
      skip(atBeginning);
  }
  bool done() const override { return pos < 0 || pos >= size(); }
  OdDgElementId item() const override
  {
    return done() ? OdDgElementId() : list()[static_cast<std::size_t>(pos)];
  }
  void step(bool forward, bool skipErased) override
  {
    if (done())
      return;
    pos += forward ? 1 : -1;
    if (skipErased)
      skip(forward);
  }
  bool seek(const OdDgElementId& id) override
  {
    for (pos = 0; pos < size(); ++pos)
      if (list()[static_cast<std::size_t>(pos)] == id)
        return true;
    return false;
  }
  OdRxObjectPtr clone() const override
  {
    OdSmartPtr<ModelListIterator> it(new OdRxObjectImpl<ModelListIterator>(), kOdRxAttach);
    it->model = model;
    it->which = which;
    it->pos = pos;
    return OdRxObjectPtr(it.get());
  }
  void skip(bool forward)
  {
    while (!done())
    {
      const OdDgElementId id = list()[static_cast<std::size_t>(pos)];
      if (!id.isNull() && !id.isErased())
        return;
      pos += forward ? 1 : -1;
    }
  }
};
} // namespace

OdDgElementIteratorPtr odDgCreateModelIterator(const OdDgModel* model, OdDgModelList which, bool atBeginning,
                                               bool skipErased)
{
  if (!model)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<ModelListIterator> it(new OdRxObjectImpl<ModelListIterator>(), kOdRxAttach);
  it->model = const_cast<OdDgModel*>(model);
  it->which = which;
  it->start(atBeginning, skipErased);
  return OdDgElementIteratorPtr(it.get());
}

OdDgElementIteratorPtr odDgCreateModelIterator(const OdDgModel* model, bool graphic, bool atBeginning,
                                               bool skipErased)
{
  return odDgCreateModelIterator(model, graphic ? OdDgModelList::kGraphic : OdDgModelList::kControl, atBeginning,
                                 skipErased);
}

OdDgElementIteratorPtr OdDgModel::createGraphicElementsIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateModelIterator(this, true, atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgModel::createControlElementsIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateModelIterator(this, false, atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgModel::createViewGroupIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateModelIterator(this, OdDgModelList::kViewGroups, atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgModel::createNamedViewIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateModelIterator(this, OdDgModelList::kNamedViews, atBeginning, skipErased);
}

bool displayArrayContains(const std::vector<OdDgDisplayArrayItem>& items, const OdDgElementId& id)
{
  for (const OdDgDisplayArrayItem& item : items)
    if (item.elementId == id)
      return true;
  return false;
}

bool findIdRange(const std::vector<OdDgElementId>& list, const std::vector<OdDgElementId>& ids, std::size_t& first,
                 std::size_t& last)
{
  first = 0;
  last = 0;
  bool found = false;
  for (const OdDgElementId& id : ids)
  {
    for (std::size_t i = 0; i < list.size(); ++i)
    {
      if (list[i] != id)
        continue;
      if (!found || i < first)
        first = i;
      if (!found || i > last)
        last = i;
      found = true;
      break;
    }
  }
  return found;
}

bool containsRasterFrame(const std::vector<OdDgElementId>& ids)
{
  const OdRxClass* frame = OdDgRasterFrame::desc();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && frame && e->isKindOf(frame))
      return true;
  }
  return false;
}

void rescaleLineStyleDefinition(const OdDgElementId& id, double factor)
{
  if (id.isNull())
    return;
  OdDgElementPtr definition = id.openObject();
  if (OdDgLineStyleDefTableRecord* record = dynamic_cast<OdDgLineStyleDefTableRecord*>(definition.get()))
    record->scaleWithReferencedDefinitions(factor);
}

bool odDgModelHasNoAttachments(const OdDgModel& model)
{
  const OdRxClass* kinds[] = {OdDgReferenceAttachmentHeader::desc(), OdDgRasterAttachmentHeader::desc(),
                              OdDgTerrainControlElement::desc()};
  for (const OdDgElementId& id : model.controlElementIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    for (const OdRxClass* kind : kinds)
      if (kind && e->isKindOf(kind))
        return false;
  }
  return true;
}

bool OdDgModel::isLevelOrderComplete() const
{
  return ::isLevelOrderComplete(m_levelOrder);
}

bool isLevelOrderComplete(const std::vector<OdInt32>& levelOrder)
{
  const OdUInt32 n = static_cast<OdUInt32>(levelOrder.size());
  for (std::size_t i = 0; i < levelOrder.size(); ++i)
    if (static_cast<OdUInt32>(levelOrder[i]) + static_cast<OdUInt32>(i) < n)
      return false;
  return true;
}

OdResult OdDgModel::kindTransformBy(const OdGeMatrix3d& xform)
{
  // Copies: a transformed element may add to or take from the lists.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(graphicElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject(kDgForWrite);
    if (!e.isNull())
      e->transformBy(xform);
  }
  const OdRxClass* raster = OdDgRasterAttachmentHeader::desc();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject(kDgForWrite);
    if (e.isNull())
      continue;
    // A framed raster attachment follows its frame, a graphic element
    // transformed above: moving it too would move it twice.
    if (raster && e->isKindOf(raster) && !odDgRasterAttachmentFrameId(*e).isNull())
      continue;
    e->transformBy(xform);
  }
  return eOk;
}
