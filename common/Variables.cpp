#include "Variables.h"

#include "PathNumberText.h"
#include "TextConversion.h"

std::vector<CVariable> variableList;

bool CVariable::AddVariable() const
{
  for (CVariable& entry : variableList) {
    if (equalsIgnoreCase(entry.name, name)) {
      entry.prefix = prefix;
      entry.value = value;
      entry.number = number;
      return true;
    }
  }
  variableList.push_back(*this);
  return false;
}

bool FindVariable(const std::string& key, CVariable& variable)
{
  for (const CVariable& entry : variableList) {
    if (!equalsIgnoreCase(entry.name, key))
      continue;
    variable = entry;
    // Multi-line drawing texts break paragraphs with "\P"; the parameter file
    // writes breaks as "/n" or "/P" because backslashes are awkward there.
    for (std::string* text : {&variable.prefix, &variable.value}) {
      replaceAll(*text, "/n", "\\P");
      replaceAll(*text, "/P", "\\P");
    }
    return true;
  }
  return false;
}
