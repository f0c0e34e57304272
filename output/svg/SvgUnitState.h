#pragma once
// Process-wide state of the viewer SVG output. It exists before the first
// device is created and lives until the program ends, so that values which the
// viewer needs unique over a whole run (block numbers, node numbers) and the
// root element id survive from one file to the next.

#include <string>
#include <vector>

// Id of the root svg element and CSS selector of the background rule.
// "#brwSVG" until a device replaces it with "brwSVG" and a number from 1 to 100.
extern std::string svgRootElementId;
// Block name ("<class>_<number>") of the block group being written (UTF-8).
extern std::string svgCurrentBlockName;
// "lm_Attrib_<number>" of the block group being written, or empty (UTF-8).
extern std::string svgCurrentAttributeId;
// Handles of the open block groups that carry one, innermost last.
extern std::vector<std::string> svgOpenGroupNames;
// Number of attribute values of the block group being written.
extern int svgAttributeCount;
// Number of the last "NODE_" written by the block and path writers.
extern int svgNodeCounter;
