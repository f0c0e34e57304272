#pragma once
// The parameter help that "?" prints: a fixed table of sections and rows,
// built during static initialisation, and its printer.

#include <iosfwd>
#include <string>
#include <vector>

struct HelpRow
{
  std::string name;         // option as typed; empty: section row; blanks: continuation row
  std::string marker;       // three characters: "   ", or "*R " for raster options
  std::string description;  // explanation, or the section title
};

// Ends with the row named "Z"; section rows and only they have an empty name.
extern const std::vector<HelpRow> helpTable;

// Prints the heading, every row of helpTable and the library notices to
// standard output (or `out`). Always returns 0.
int PrintHelp();
int PrintHelp(std::ostream& out);
