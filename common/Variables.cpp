#include "Variables.h"

#include <unordered_map>

#include "PathNumberText.h"
#include "TextConversion.h"

std::vector<CVariable> variableList;

namespace {

// Position in variableList by lower-case name. A parameter file may define
// many thousands of variables; a walk of the whole list for each of them
// would take minutes. Entries are added and changed only through AddVariable,
// so the index follows the list; should the list have been emptied or added
// to behind its back, its changed length has the index rebuilt.
std::unordered_map<std::string, std::size_t>& nameIndex()
{
  static std::unordered_map<std::string, std::size_t> index;
  return index;
}

std::string indexKey(std::string name)
{
  toLowerCase(name);
  return name;
}

std::unordered_map<std::string, std::size_t>& currentIndex()
{
  auto& index = nameIndex();
  if (index.size() != variableList.size()) {
    index.clear();
    for (std::size_t i = 0; i < variableList.size(); ++i)
      index.emplace(indexKey(variableList[i].name), i);
  }
  return index;
}

// The entry named `name` ignoring case, or null.
CVariable* findEntry(const std::string& name)
{
  auto& index = currentIndex();
  const auto found = index.find(indexKey(name));
  if (found == index.end())
    return nullptr;
  if (found->second < variableList.size() && equalsIgnoreCase(variableList[found->second].name, name))
    return &variableList[found->second];
  // The list was rewritten with as many entries as before: look it up afresh.
  index.clear();
  for (CVariable& entry : variableList)
    if (equalsIgnoreCase(entry.name, name))
      return &entry;
  return nullptr;
}

} // namespace

bool CVariable::AddVariable() const
{
  if (CVariable* entry = findEntry(name)) {
    entry->prefix = prefix;
    entry->value = value;
    entry->number = number;
    return true;
  }
  variableList.push_back(*this);
  auto& index = nameIndex();
  if (index.size() + 1 == variableList.size())
    index.emplace(indexKey(name), variableList.size() - 1);
  return false;
}

bool FindVariable(const std::string& key, CVariable& variable)
{
  const CVariable* entry = findEntry(key);
  if (!entry)
    return false;
  variable = *entry;
  // Multi-line drawing texts break paragraphs with "\P"; the parameter file
  // writes breaks as "/n" or "/P" because backslashes are awkward there.
  for (std::string* text : {&variable.prefix, &variable.value}) {
    replaceAll(*text, "/n", "\\P");
    replaceAll(*text, "/P", "\\P");
  }
  return true;
}
