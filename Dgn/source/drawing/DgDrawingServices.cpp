#include "drawing/DgDrawingServices.h"

#include "drawing/DgShxExport.h"
#include "linestyles/DgLineStyleShapeFont.h"

namespace
{
void writeShxShape(const OdDgElement& cell, OdStreamBuf* output)
{
  OdDgShxExport exporter;
  exporter.exportShape(cell, output);
}
} // namespace

void odDgRegisterDrawingServices(std::vector<std::function<void()>>& undo)
{
  // Line style point symbols become shapes of their shape fonts in the SHX
  // export's compiled form.
  odDgLsSetShapeWriter(&writeShxShape);
  undo.push_back([] { odDgLsSetShapeWriter(nullptr); });
}
