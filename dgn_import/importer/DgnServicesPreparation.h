// What an import does to the DGN host services before it reads a drawing
// of its own: the RSC line-style map is dropped, the run's RSC files (when
// there are any) and fast font (when given) become the services' lists,
// the new-level display default follows the import's switch, the resource
// font map is dropped for one that holds only the fast font (the read's
// database loads the files of the lists into it) and the line styles are
// loaded afresh from those lists, so that the drawing's fonts and styles
// are the configured ones. The lists are set first: the fast font takes
// the run's name, and the styles are read from the run's files.
#pragma once

#include <vector>

#include "OdString.h"

class OdDgHostAppServices;

void prepareDgnServicesForRead(OdDgHostAppServices& services, const std::vector<OdString>& resourceFiles,
                               const OdString& fastFont, bool showNewXRefLevels);
