// Untrusted bytes as the element records a point symbol keeps, read into a
// cell, and as the fields of each raster attachment component kind, whose
// getters are asked and one setter run. Every path must end without a
// crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "elements/DgElement.h"
#include "linestyles/DgLineStyleSymbolCells.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "references/DgRasterComponentElements.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
template <class T> OdSmartPtr<T> withData(const std::uint8_t* data, std::size_t size)
{
  OdSmartPtr<T> made = T::createObject();
  const OdDgByteArray own(data, data + size);
  try
  {
    return T::cast(odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own)).get());
  }
  catch (const OdError&)
  {
    return OdSmartPtr<T>();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static OdDgModuleScope module;
  try
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    OdBinaryData bytes;
    for (std::size_t i = 0; i < size; ++i)
      bytes.push_back(data[i]);
    odDgAddElementsFromRecords(cell.get(), bytes);
    (void)cell->members(false);
  }
  catch (const OdError&)
  {
  }
  try
  {
    if (auto geo = withData<OdDgRasterAttachmentComponentGeo>(data, size))
    {
      (void)geo->getOrigin();
      (void)geo->getVVector();
      geo->setFirstValue(1.0);
    }
    if (auto render = withData<OdDgRasterAttachmentComponentRender>(data, size))
    {
      (void)render->getViewFlag(3);
      (void)render->getColor4();
      render->setDisplayPlane(2);
    }
    if (auto clip = withData<OdDgRasterAttachmentComponentClip>(data, size))
    {
      OdGePoint2dArray points;
      clip->getClipPoints(points);
      clip->setClipFlag(true);
    }
    if (auto t = withData<OdDgRasterAttachmentComponentTransparency>(data, size))
    {
      if (t->getEntriesCount() > 0)
        (void)t->getEntry(t->getEntriesCount() - 1);
      t->addEntry({1, 0.5});
      t->removeEntry(0);
    }
    if (auto t = withData<OdDgRasterAttachmentComponentRGBTransparency>(data, size))
    {
      if (t->getEntriesCount() > 0)
        (void)t->getEntry(t->getEntriesCount() - 1);
      t->addEntry({1, 2, 0.5});
      t->removeEntry(0);
    }
  }
  catch (const OdError&)
  {
  }
  return 0;
}
