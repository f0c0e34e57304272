/*
 * Finds the DXF test files and brings two views of a drawing into one form, so that a test can
 * compare them. The text of the counting script is parsed into counts per file and block; the same
 * kind of counts is taken by walking the database the reader built. Keys are record names, with
 * plus-sign entries for vertices and attributes that hang on another entity. A folder that cannot
 * be opened gives an empty list, not an error.
 */
#include "DxfTestSupport.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "OdAnsiString.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"

namespace dxftest
{
namespace
{
std::string upper(std::string s)
{
  // toupper is undefined for negative values other than EOF, and bytes of UTF-8 names can be
  // negative as plain char, hence the cast.
  for (char& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void walk(const std::string& dir, std::vector<std::string>& out)
{
  DIR* d = ::opendir(dir.c_str());
  if (!d)
    return;
  while (dirent* e = ::readdir(d))
  {
    const std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
      continue;
    // The name must be longer than four characters, so a file called just .dxf is not taken.
    if (S_ISDIR(st.st_mode))
      walk(path, out);
    else if (upper(name).size() > 4 && upper(name).substr(name.size() - 4) == ".DXF")
      out.push_back(path);
  }
  ::closedir(d);
}
} // namespace

BlockCounts countEntities(OdDbDatabase* pDb)
{
  BlockCounts counts;
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = it->getRecord();
    auto& c = counts[upper(OdAnsiString(pBlock->getName(), CP_UTF_8).str())];
    for (OdDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
      OdDbEntityPtr pEntity = e->entity();
      ++c[OdAnsiString(pEntity->dxfName(), CP_UTF_8).str()];
      if (OdDbPolylineBasePtr pPoly = OdDbPolylineBase::cast(pEntity.get()))
        if (pPoly->vertexIds().length())
          c["+VERTEX"] += int(pPoly->vertexIds().length());
      if (OdDbBlockReferencePtr pRef = OdDbBlockReference::cast(pEntity.get()))
        if (pRef->attributeIds().length())
          c["+ATTRIB"] += int(pRef->attributeIds().length());
    }
  }
  return counts;
}

std::map<std::string, BlockCounts> parseOracle(const std::string& text)
{
  std::map<std::string, BlockCounts> out;
  std::istringstream in(text);
  std::string line;
  BlockCounts* pCurrent = nullptr;
  while (std::getline(in, line))
  {
    if (line.compare(0, 5, "FILE ") == 0)
    {
      // The pointer stays good while more files are added, as a std::map does not move its
      // entries.
      pCurrent = &out[line.substr(5)];
      continue;
    }
    if (!pCurrent)
      continue;
    if (line.compare(0, 6, "ERROR ") == 0)
    {
      (*pCurrent)["ERROR"]["ERROR"] = 1;
      continue;
    }
    // A count line is the block name, a tab, then items such as LINE=2,ARC=1.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
      continue;
    auto& c = (*pCurrent)[line.substr(0, tab)];
    std::istringstream items(line.substr(tab + 1));
    std::string item;
    while (std::getline(items, item, ','))
    {
      const std::size_t eq = item.rfind('=');
      if (eq != std::string::npos)
        c[item.substr(0, eq)] = std::stoi(item.substr(eq + 1));
    }
  }
  return out;
}

std::vector<std::string> testdataDxfFiles()
{
  std::vector<std::string> files;
  walk(std::string(VT_TESTDATA) + "/dxf", files);
  // readdir gives no fixed order; sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}
} // namespace dxftest
