// What the loader is told about the records of attachments: the range block
// of a raster attachment header (90) or a reference attachment (100) is not
// the extents of anything drawn, so an attachment not loaded yet has no
// extents to report from its record.
#pragma once

#include <functional>
#include <vector>

void odDgRegisterAttachmentLoadRules(std::vector<std::function<void()>>& undo);
