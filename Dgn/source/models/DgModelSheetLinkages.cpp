// The sheet definition of a model and the three linkages that store it.
#include "registry/DgExtensionRegistries.h"
#include "models/DgModelRecord.h"
#include "linkages/DgSheetLinkages.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kSheetId = 0x56ED;
constexpr OdUInt16 kAnnotationScaleId = 0x56EE;
constexpr OdUInt16 kExtensionId = 0x5701;

// The first linkage of `id` as its typed object; null when the model has
// none or when it does not read as its kind (too short, or the classes are
// not registered): such a linkage is only carried.
template <class Impl>
OdSmartPtr<Impl> firstTyped(const OdDgModelLinkages& linkages, OdUInt16 id)
{
  for (const OdDgModelLinkages::Item& item : linkages.items())
    if (item.id == id)
    {
      OdDgAttributeLinkagePtr l = odDgCreateLinkage(item.bytes.data(), item.bytes.size());
      return Impl::cast(l.get());
    }
  return OdSmartPtr<Impl>();
}

// The linkage of `id` gets `bytes`, in the place of the first one of that
// id; the others of the id go. No bytes remove them all.
void replaceAll(OdDgModelLinkages& linkages, OdUInt16 id, const OdDgLinkageBytes* bytes)
{
  auto& items = linkages.items();
  bool placed = false;
  for (auto it = items.begin(); it != items.end();)
  {
    if (it->id != id)
    {
      ++it;
      continue;
    }
    if (bytes && !placed)
    {
      it->bytes = *bytes;
      placed = true;
      ++it;
      continue;
    }
    it = items.erase(it);
  }
  if (bytes && !placed)
    linkages.add(id, *bytes);
}

// Starts from the stored linkage so that the values nobody here interprets
// stay; a new object where there is none or where the stored one does not
// read. Creating one throws OdError(eNotInitializedYet) while the linkage
// classes are not registered.
template <class Impl, class Set>
void rebuild(OdDgModelLinkages& linkages, OdUInt16 id, Set set)
{
  OdSmartPtr<Impl> l = firstTyped<Impl>(linkages, id);
  if (l.isNull())
    l = Impl::createObject();
  set(*l);
  if (!l->hasNonDefaultData())
  {
    replaceAll(linkages, id, nullptr);
    return;
  }
  const OdDgLinkageBytes bytes = odDgLinkageStoredForm(*l);
  replaceAll(linkages, id, &bytes);
}
} // namespace

void CDGModel::sheetFromLinkages()
{
  // The setters below would mark the linkages changed; the caller clears
  // the marks once the definition is read.
  if (OdSmartPtr<OdDgSheetModelLinkageImpl> s = firstTyped<OdDgSheetModelLinkageImpl>(m_linkages, kSheetId))
  {
    m_sheet.setShowSheetBoundary(s->getFlag16());
    m_sheet.setShowPrintArea(s->getFlag0());
    m_sheet.setOrigin(s->getOriginX(), s->getOriginY());
    m_sheet.setRotation(s->getRotation());
    m_sheet.setWidth(s->getWidth());
    m_sheet.setHeight(s->getHeight());
    m_sheet.setTopMargin(s->getTopMargin());
    m_sheet.setLeftMargin(s->getLeftMargin());
    m_sheet.setBottomMargin(s->getBottomMargin());
    m_sheet.setRightMargin(s->getRightMargin());
    m_sheet.setSheetUnit(s->getUnits());
  }
  if (OdSmartPtr<OdDgSheetAnnotationScaleLinkageImpl> a =
          firstTyped<OdDgSheetAnnotationScaleLinkageImpl>(m_linkages, kAnnotationScaleId))
    m_sheet.setAnnotationScale(a->getAnnotationScale());
  if (OdSmartPtr<OdDgSheetModelExtensionLinkageImpl> e =
          firstTyped<OdDgSheetModelExtensionLinkageImpl>(m_linkages, kExtensionId))
    m_sheet.setExtensionValue(e->getExtensionValue());
}

void CDGModel::sheetToLinkages()
{
  const SheetDefinition& d = m_sheet;
  if (d.annotationScaleLinkageChanged())
    rebuild<OdDgSheetAnnotationScaleLinkageImpl>(
        m_linkages, kAnnotationScaleId,
        [&](OdDgSheetAnnotationScaleLinkageImpl& l) { l.setAnnotationScale(d.getAnnotationScale()); });
  // The sheet itself and its extension are stored for sheet models only.
  if (m_info.type != 1)
    return;
  if (d.sheetLinkageChanged())
    rebuild<OdDgSheetModelLinkageImpl>(m_linkages, kSheetId, [&](OdDgSheetModelLinkageImpl& l) {
      l.setFlag16(d.getShowSheetBoundary());
      l.setFlag0(d.getShowPrintArea());
      l.setOriginX(d.getOriginX());
      l.setOriginY(d.getOriginY());
      l.setRotation(d.getRotation());
      l.setWidth(d.getWidth());
      l.setHeight(d.getHeight());
      l.setTopMargin(d.getTopMargin());
      l.setLeftMargin(d.getLeftMargin());
      l.setBottomMargin(d.getBottomMargin());
      l.setRightMargin(d.getRightMargin());
      l.setUnits(d.getSheetUnit());
    });
  if (d.extensionLinkageChanged())
    rebuild<OdDgSheetModelExtensionLinkageImpl>(
        m_linkages, kExtensionId,
        [&](OdDgSheetModelExtensionLinkageImpl& l) { l.setExtensionValue(d.getExtensionValue()); });
}
