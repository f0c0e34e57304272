/*
 * Defines the shared output state and its values at program start.
 */
#include "SvgUnitState.h"

std::string svgRootElementId = "#brwSVG";
std::string svgCurrentBlockName;
std::string svgCurrentAttributeId;
std::vector<std::string> svgOpenGroupNames;
int svgAttributeCount = 0;
int svgNodeCounter = 0;
