// A recording draw whose traits carry DGN drawing data, as a view's do, for
// the drawings that apply an annotation scale.
#pragma once

#include "DgRecordingDraw.h"
#include "DgModelDrawFixture.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdRxObjectImpl.h"

namespace dgntest
{
// Drawing data of annotation scale `scale`; `extra` bit 3 switches
// annotation scaling off.
inline OdGiAuxiliaryDataPtr annotationDrawingData(double scale, OdUInt8 extra = 0)
{
  OdGiAuxDataForDgDatabasePtr a = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  a->setScale(scale);
  a->setExtraSwitches(extra);
  return OdGiAuxiliaryDataPtr(a.get());
}

class AnnotationDraw : public RecordingDraw
{
public:
  explicit AnnotationDraw(OdGiAuxiliaryData* data) { traits.data = data; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable AuxTraits traits;
};
} // namespace dgntest
