#pragma once
// Finding the file that an image path stored in a drawing means. Only regular
// files inside the drawing's folder or a configured reference folder qualify.

#include <string>
#include <vector>

#include "OdString.h"

// Why a lookup found nothing: the message for the log and its value (the
// last place looked at, or empty).
struct ImageLookupMiss
{
  std::string message;
  std::string value;
};

// A stored name is looked for as it is, by its name in the working folder
// and beside the drawing (then as a PNG of the same name), then in the
// folder it names relative to the drawing ("./sub/", "../sub/", "sub/").
bool findReferencedImage(const std::string& storedReference, std::string& found,
                         bool repository, const OdString& drawingPath, ImageLookupMiss* miss = nullptr);
// Further folders whose files drawings may reference (the XREF search path).
void setReferenceImageFolders(const std::vector<std::string>& folders);
// Whether a file found elsewhere for a drawing's image is one the drawing may
// reference: a regular file inside its folder or a reference folder.
bool isReferencedImageAllowed(const std::string& path, const OdString& drawingPath);
