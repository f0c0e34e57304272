#include "drawing/DgDrawingServices.h"

#include "database/DgDatabaseHooks.h"
#include "drawing/DgGsLayoutHelper.h"
#include "drawing/DgShxExport.h"
#include "linestyles/DgLineStyleShapeFont.h"

namespace
{
void writeShxShape(const OdDgElement& cell, OdStreamBuf* output)
{
  OdDgShxExport exporter;
  exporter.exportShape(cell, output);
}

OdRxObjectPtr setupDeviceForModelView(const OdDgElementId& model, const OdDgElementId& view, OdGsDevice* device,
                                      OdGiContextForDgDatabase* context, bool drawReferences)
{
  return OdRxObjectPtr(odDgSetupModelViews(model, view, device, context, drawReferences).get());
}
} // namespace

void odDgRegisterDrawingServices(std::vector<std::function<void()>>& undo)
{
  // Line style point symbols become shapes of their shape fonts in the SHX
  // export's compiled form.
  odDgLsSetShapeWriter(&writeShxShape);
  undo.push_back([] { odDgLsSetShapeWriter(nullptr); });
  // The database draws its thumbnail through the model and view set-up.
  odDgDatabaseHooks().setupDeviceForModelView = &setupDeviceForModelView;
}
