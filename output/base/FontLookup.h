#pragma once
// Finds the file of an installed font from its full name through Fontconfig.
// Every name is searched at most once per run: answers, found or not, are kept
// for the whole process.

#include <string>

// 1 found (path holds the file), 0 not found (path empty).
int lxGetFontPath(const std::string& name, std::string& path);

// The reduced full name used for matching: cut at " Italic", " Bold",
// " Regular" and " Condensed" (in this order) and trimmed.
std::string ReducedFontName(const std::string& fullName);
