// Any bytes laid over a model header stream: the header is refused or read,
// its unit factors stay finite, and what it writes reads back and writes
// again to the same bytes. The linkage classes run, so that the sheet
// linkages are read as such; an edited sheet is written and read back too.
// The model over the header draws its sheet and measures it whatever the
// sheet values are (not finite, huge, inverted).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgModelSheet.h"
#include "module/DgModule.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  // Short inputs would only ever be refused as too short: they patch a
  // good header at the offset their first two bytes give instead.
  CDGModel seed;
  seed.setName(OdString("Model"));
  OdDgModelBytes bytes = seed.toStream(1, 1.0);
  if (size >= CDGModel::kFixedSize)
    bytes.assign(data, data + size);
  else if (size >= 2)
  {
    const std::size_t at = 4096 + (static_cast<std::size_t>(data[0] | (data[1] << 8)) % 1024);
    const std::size_t n = size - 2;
    if (bytes.size() < at + n)
      bytes.resize(at + n);
    std::memcpy(bytes.data() + at, data + 2, n);
  }
  try
  {
    CDGModel m;
    if (m.readFromStream(&bytes) != 0)
      abort();
    for (int from = 0; from < 5; ++from)
      for (int to = 0; to < 5; ++to)
        if (!std::isfinite(m.getUnitConversionFactor(from, to)))
          abort();
    (void)m.getName();
    (void)m.getDescription();
    const OdDgModelBytes first = m.toStream(m.storedEntryCount(), 1.0);
    CDGModel again;
    if (again.readFromStream(&first) != 0)
      abort();
    if (again.toStream(again.storedEntryCount(), 1.0) != first)
      abort();

    // A sheet edit rebuilds the sheet linkages; what they say reads back.
    SheetDefinition& d = again.sheetDefinition();
    d.setWidth(d.getWidth() + 1.0);
    d.setAnnotationScale(d.getAnnotationScale() + 0.5);
    d.setExtensionValue(d.getExtensionValue() == 0 ? 1 : 0);
    const OdDgModelBytes edited = again.toStream(again.storedEntryCount(), 1.0);
    CDGModel back;
    if (back.readFromStream(&edited) != 0)
      abort();
    if (back.sheetDefinition().getAnnotationScale() != d.getAnnotationScale())
      abort();
    // A sheet left at the linkage's defaults is not stored at all.
    if (again.getType() == 1 && back.linkages().count(0x56ED) != 0 && back.sheetDefinition().getWidth() != d.getWidth())
      abort();
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdDgModelPtr model = OdDgModel::createObject();
    model->setHeaderData(bytes);
    dgntest::RecordingDraw draw;
    odDgDrawModelSheet(*model, &draw);
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      if (p.points.size() != 5)
        abort();
    OdGeExtents3d box;
    odDgModelGetSheetBoundaryExtents(*model, box);
    OdDgSheetModelValues sheet(*model);
    (void)sheet.getSheetSizeName();
    sheet.setStandardSheetSize(static_cast<int>(size % 24));
  }
  catch (const OdError&)
  {
  }
  return 0;
}
