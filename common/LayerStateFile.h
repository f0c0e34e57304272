#pragma once
#include <string>
#include <vector>

// Applies a layer state file ("[on]", "[off]", "[part on]", ... then patterns)
// to parallel lists of layer names and on flags. Returns 0.
int readLayerStateFile(const std::string& fileName, const std::vector<std::string>& layerNames,
                       std::vector<bool>& layerOn);
// Nonzero when the whole text matches the whole pattern ("*" any run, "?" one character).
int wildcardMatch(const char* pattern, const char* text);
