#pragma once
// Cutting paths into folder, name and extension, in narrow and wide forms.

#include <string>

#include "OdString.h"

// Folder keeps its closing separator; true when an extension was found.
bool splitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension);
bool splitPath(const OdString& path, OdString& folder, OdString& name, OdString& extension);
std::string getLowerExtension(const std::string& path);  // ".ext" lower-cased, or empty
OdString getExtension(const OdString& path);               // at most 4 characters, no dot
OdString getBaseName(const OdString& path);
bool detectPathSeparator(const OdString& path, wchar_t& separator);
std::string leftPart(const std::string& text, size_t count);
std::string rightPart(const std::string& text, size_t count);
