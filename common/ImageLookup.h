#pragma once
// Finding the file that an image path stored in a drawing means. Only regular
// files inside the drawing's folder or a configured reference folder qualify.

#include <string>
#include <vector>

#include "OdString.h"

bool findReferencedImage(const std::string& storedReference, std::string& found,
                         bool repository, const OdString& drawingPath);
// Further folders whose files drawings may reference (the XREF search path).
void setReferenceImageFolders(const std::vector<std::string>& folders);
