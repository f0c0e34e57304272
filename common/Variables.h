#pragma once
// Named texts from the "Variables" section of the JSON parameter file, looked
// up by the text fields of a drawing while it is vectorized. The list is filled
// while the parameters are read and only read afterwards, on the one
// conversion thread.

#include <string>
#include <vector>

struct CVariable
{
  std::string prefix;
  std::string name;
  std::string value;
  double number = 0.0;

  // Puts the variable into variableList: an entry of the same name (ignoring
  // case) takes this one's prefix, value and number and keeps its place and
  // spelling (result true); otherwise a copy is appended (result false).
  bool AddVariable() const;
};

// Filled through AddVariable only (it keeps a lookup index in step with it).
extern std::vector<CVariable> variableList;

// Copies the variable named `key` (ignoring case) into `variable`, with the
// break marks "/n" and "/P" of prefix and value turned into the paragraph
// code "\P"; false, and `variable` untouched, when there is none.
bool FindVariable(const std::string& key, CVariable& variable);
