#include "importer/DgnServicesPreparation.h"

#include "database/DgHostAppServices.h"

void prepareDgnServicesForRead(OdDgHostAppServices& services, const std::vector<OdString>& resourceFiles,
                               const OdString& fastFont, bool showNewXRefLevels)
{
  services.releaseLineStyleResources();
  if (!resourceFiles.empty())
    services.setResourceFiles(resourceFiles);
  if (!fastFont.isEmpty())
    services.setFastFont(fastFont);
  services.setShowNewXRefLevels(showNewXRefLevels);
  // The fonts of the files named wait for the read's database: only the
  // fast font is in the map until it is made.
  services.releaseResourceFonts();
  std::vector<OdString> files;
  services.getResourceFiles(files);
  // Without files the map would stay empty; the first database made over
  // services that name some builds it.
  if (!files.empty())
    services.reloadLineStyleResources();
}
