#pragma once
#include <string>

// Release of a DWG or DXF file from its header: 8..14, 2000..2013; -2 not a
// dwg/dxf name, -10 cannot be opened, -999 unknown version text.
int getDwgVersion(const std::string& path, std::string& version);
