// DXF texts of hostile block structures, made by the tests that need them:
// reference cycles and nestings that multiply into more entities than any
// drawing should expand to.
#pragma once

#include <string>

namespace dxftest
{
// Group code and value lines.
inline void dxfGroup(std::string& out, int code, const std::string& value)
{
  out += std::to_string(code) + "\n" + value + "\n";
}

// A drawing whose blocks hold themselves: the anonymous dimension block
// "*D1" holds a line from (0,0) to (10,0) and the dimension drawn through
// it; block A holds a line from (0,0) to (1,0) and a reference to B, and B
// one back to A. Model space holds the dimension and a reference to A.
inline std::string blockCyclesDxf()
{
  std::string d;
  auto line = [&](double x0, double y0, double x1, double y1) {
    dxfGroup(d, 0, "LINE");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 10, std::to_string(x0));
    dxfGroup(d, 20, std::to_string(y0));
    dxfGroup(d, 30, "0");
    dxfGroup(d, 11, std::to_string(x1));
    dxfGroup(d, 21, std::to_string(y1));
    dxfGroup(d, 31, "0");
  };
  auto dimension = [&]() {
    dxfGroup(d, 0, "DIMENSION");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 2, "*D1");
    dxfGroup(d, 10, "0");
    dxfGroup(d, 20, "0");
    dxfGroup(d, 30, "0");
    dxfGroup(d, 11, "5");
    dxfGroup(d, 21, "1");
    dxfGroup(d, 31, "0");
    dxfGroup(d, 70, "0");
    dxfGroup(d, 13, "0");
    dxfGroup(d, 23, "0");
    dxfGroup(d, 33, "0");
    dxfGroup(d, 14, "10");
    dxfGroup(d, 24, "0");
    dxfGroup(d, 34, "0");
  };
  auto insert = [&](const char* block, double y) {
    dxfGroup(d, 0, "INSERT");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 2, block);
    dxfGroup(d, 10, "0");
    dxfGroup(d, 20, std::to_string(y));
    dxfGroup(d, 30, "0");
  };
  auto block = [&](const char* name, int flags) {
    dxfGroup(d, 0, "BLOCK");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 2, name);
    dxfGroup(d, 70, std::to_string(flags));
    dxfGroup(d, 10, "0");
    dxfGroup(d, 20, "0");
    dxfGroup(d, 30, "0");
    dxfGroup(d, 3, name);
  };
  auto endBlock = [&]() {
    dxfGroup(d, 0, "ENDBLK");
    dxfGroup(d, 8, "0");
  };
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "BLOCKS");
  block("*D1", 1);
  line(0, 0, 10, 0);
  dimension();
  endBlock();
  block("A", 0);
  line(0, 0, 1, 0);
  insert("B", 1);
  endBlock();
  block("B", 0);
  insert("A", 1);
  endBlock();
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "ENTITIES");
  dimension();
  insert("A", 0);
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "EOF");
  return d;
}

// `levels` levels of placement, `fan` references each: model space places
// block L1 `fan` times, each L<i> places L<i+1> `fan` times, and the last
// block holds one line, so that the drawing expands to fan^levels lines,
// every one in a place of its own (copies of a level lie side by side,
// further apart than the whole level below spans).
inline std::string nestedBlocksDxf(int levels, int fan)
{
  std::string d;
  auto inserts = [&](int level) {
    // Level `level` places copies of a span of fan^(levels-level-1) units.
    double step = 2.0;
    for (int i = level + 1; i < levels; ++i)
      step *= fan;
    for (int k = 0; k < fan; ++k)
    {
      dxfGroup(d, 0, "INSERT");
      dxfGroup(d, 8, "0");
      dxfGroup(d, 2, "L" + std::to_string(level + 1));
      dxfGroup(d, 10, std::to_string(k * step));
      dxfGroup(d, 20, "0");
      dxfGroup(d, 30, "0");
    }
  };
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "BLOCKS");
  for (int level = 1; level <= levels; ++level)
  {
    const std::string name = "L" + std::to_string(level);
    dxfGroup(d, 0, "BLOCK");
    dxfGroup(d, 8, "0");
    dxfGroup(d, 2, name);
    dxfGroup(d, 70, "0");
    dxfGroup(d, 10, "0");
    dxfGroup(d, 20, "0");
    dxfGroup(d, 30, "0");
    dxfGroup(d, 3, name);
    if (level == levels)
    {
      dxfGroup(d, 0, "LINE");
      dxfGroup(d, 8, "0");
      dxfGroup(d, 10, "0");
      dxfGroup(d, 20, "0");
      dxfGroup(d, 30, "0");
      dxfGroup(d, 11, "1");
      dxfGroup(d, 21, "1");
      dxfGroup(d, 31, "0");
    }
    else
      inserts(level);
    dxfGroup(d, 0, "ENDBLK");
    dxfGroup(d, 8, "0");
  }
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "SECTION");
  dxfGroup(d, 2, "ENTITIES");
  inserts(0);
  dxfGroup(d, 0, "ENDSEC");
  dxfGroup(d, 0, "EOF");
  return d;
}
} // namespace dxftest
