#include "database/DgMaterialAssignments.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "tables/DgTables.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "OdError.h"
#include "OdFileStream.h"
#include "OdRxSystemServices.h"

namespace
{
const char* const kSignature = "MV_AS--0";

// Material and palette files are small text files; anything larger is not
// one and is not read into memory.
constexpr std::size_t kMaxTextFile = 64u << 20;

bool readWhole(const OdString& path, std::string& bytes)
{
  std::ifstream in(path.toUtf8(), std::ios::binary);
  if (!in)
    return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<unsigned long long>(size) > kMaxTextFile)
    return false;
  in.seekg(0, std::ios::beg);
  bytes.assign(static_cast<std::size_t>(size), '\0');
  in.read(&bytes[0], size);
  return static_cast<std::streamoff>(in.gcount()) == size;
}

bool readablePath(const OdString& path)
{
  if (path.isEmpty())
    return false;
  struct stat st;
  const std::string p = path.toUtf8();
  return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}

OdString wide(const std::string& line)
{
  return OdString(line);
}

std::string narrow(const OdString& text)
{
  return text.toUtf8();
}

std::wstring lower(std::wstring s)
{
  for (wchar_t& c : s)
    c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

// An assignment line: "level" colour. False when it gives no level and
// colour.
bool parseAssignment(const std::wstring& line, std::wstring& level, OdInt32& color)
{
  const std::size_t open = line.find(L'"');
  const std::size_t close = open == std::wstring::npos ? open : line.find(L'"', open + 1);
  if (close == std::wstring::npos)
    return false;
  level = line.substr(open + 1, close - open - 1);
  const std::size_t blank = line.find(L' ', close + 1);
  if (blank == std::wstring::npos || blank + 1 >= line.size())
    return false;
  const std::wstring text = line.substr(blank + 1);
  long value = std::wcstol(text.c_str(), nullptr, 10);
  // Beyond 32 bits the colour is cut to the nearest end, not wrapped.
  value = std::max<long>(std::min<long>(value, 0x7FFFFFFFL), -0x7FFFFFFFL - 1);
  color = static_cast<OdInt32>(value);
  return true;
}

// The rendering parameter line: key TAB value, the value without the TABs
// and double quotes around it, into the material table.
void parseRendering(const std::wstring& line, OdDgMaterialTable& table)
{
  const std::size_t tab = line.find(L'\t');
  if (tab == std::wstring::npos)
    return;
  static const std::pair<const wchar_t*, int> kKeys[] = {
    {L"top", OdDgMaterialTable::kRenderTop},     {L"bottom", OdDgMaterialTable::kRenderBottom},
    {L"left", OdDgMaterialTable::kRenderLeft},   {L"right", OdDgMaterialTable::kRenderRight},
    {L"front", OdDgMaterialTable::kRenderFront}, {L"back", OdDgMaterialTable::kRenderBack}};
  const std::wstring key = lower(line.substr(0, tab));
  std::wstring value = line.substr(tab + 1);
  const auto trimmed = [](wchar_t c) { return c == L'\t' || c == L'"'; };
  while (!value.empty() && trimmed(value.front()))
    value.erase(value.begin());
  while (!value.empty() && trimmed(value.back()))
    value.pop_back();
  for (const auto& k : kKeys)
    if (key == k.first)
    {
      table.setRenderingParameter(k.second, OdString(value));
      table.setHasRenderingParameters(true);
    }
}

// Registers a palette file once and reads its materials, unless it is a
// DGN file (registered only).
// A palette file is looked for by the host, then by its bare name in the
// host's palette folders (which need not be its material file folders).
OdString findPalette(const OdDgDatabase* db, const OdString& name)
{
  OdDgHostAppServices* services = db->appServices();
  if (!services || name.isEmpty())
    return OdString();
  const OdString found = services->findFile(name, db);
  if (!found.isEmpty())
    return found;
  std::vector<OdString> folders;
  services->getPaletteFolders(folders);
  return OdDgHostAppServices::findInFolders(name, folders);
}

void registerPalette(OdDgDatabase* db, const OdString& name, bool dgnTest)
{
  OdDgMaterialAssignments& store = db->materialAssignments();
  const OdString path = findPalette(db, name);
  if (path.isEmpty())
    return;
  if (std::find(store.loadedPalettes.begin(), store.loadedPalettes.end(), path) != store.loadedPalettes.end())
    return;
  store.loadedPalettes.push_back(path);
  if (dgnTest)
  {
    const std::wstring n = name.toStdWString();
    if (n.size() > 4 && lower(n.substr(n.size() - 4)) == L".dgn")
      return;
  }
  std::vector<OdString> names;
  try
  {
    OdStreamBufPtr in = odrxSystemServices()->createFile(path, OdFileMode::kFileRead, OdFileMode::kShareDenyWrite,
                                                         OdFileMode::kOpenExisting);
    if (in.isNull())
      return;
    listPaletteMaterialNames(*in, names);
  }
  catch (const OdError&)
  {
    // A palette that cannot be read holds no material for the list.
    return;
  }
  for (const OdString& material : names)
    store.paletteMaterials.emplace_back(material, path);
}

// The tables the database holds; nothing is looked for among elements a
// partial read left unloaded.
OdDgElementPtr levelTableOf(OdDgDatabase* db)
{
  OdDgElementPtr table = db->getBuiltinTable(kDgLevelTable, kDgOpenForRead);
  return table.isNull() || table->elementId().isNull() || table->isErased() ? OdDgElementPtr() : table;
}

// The material table the database keeps, or null when it has none. A file
// without one leaves the database its own (empty tables are not saved).
OdSmartPtr<OdDgMaterialTable> materialTableOf(OdDgDatabase* db)
{
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForRead);
  return table.get() && !table->isErased() ? table : OdSmartPtr<OdDgMaterialTable>();
}

// A record opened for write; null when it cannot be.
OdDgElementPtr openRecordForWrite(OdDgDatabase& db, const OdDgElementId& id)
{
  try
  {
    return db.openForWrite(id);
  }
  catch (const OdError&)
  {
    return OdDgElementPtr();
  }
}

// The lines go to a file beside the target, which takes the target's name
// only when it is whole: a write that fails leaves the file there was.
void writeLines(const OdString& path, const std::vector<std::string>& lines)
{
  const std::string target = path.toUtf8();
  const std::string part = target + ".part";
  bool written = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
      out << line << "\r\n";
    out.close();
    written = !out.fail();
  }
  // The file there was keeps its permissions.
  struct stat existing;
  if (written && ::stat(target.c_str(), &existing) == 0)
    written = ::chmod(part.c_str(), existing.st_mode & 07777) == 0;
  if (!written || std::rename(part.c_str(), target.c_str()) != 0)
  {
    std::remove(part.c_str());
    throw OdError(eFileAccessErr, OdString("The material assignment file cannot be written: ") + path);
  }
}
} // namespace

OdString odDgMaterialFileName(const OdString& dgnPath)
{
  std::wstring path = dgnPath.toStdWString();
  path.resize(path.size() > 4 ? path.size() - 4 : 0);
  return OdString(path + L".mat");
}

OdString odDgFindMaterialFile(const OdDgDatabase* database, const OdString& name)
{
  if (name.isEmpty())
    return OdString();
  // The material file of the drawing itself is named from the drawing's
  // own path, which the caller chose: it is taken where it lies.
  if (database && !database->getFilename().isEmpty() &&
      name == odDgMaterialFileName(database->getFilename()) && readablePath(name))
    return name;
  OdDgHostAppServices* services = database ? database->appServices() : nullptr;
  if (!services)
    return OdString();
  const OdString found = services->findFile(name, database);
  if (!found.isEmpty())
    return found;
  std::vector<OdString> folders;
  services->getMaterialPaths(folders);
  return OdDgHostAppServices::findInFolders(name, folders);
}

std::vector<std::string> odDgReadMaterialFileLines(const std::string& bytes)
{
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i)
  {
    if (bytes[i] == '\r')
    {
      lines.push_back(line);
      line.clear();
      ++i;                                           // the byte after the carriage return
      continue;
    }
    line.push_back(bytes[i]);
  }
  return lines;
}

std::vector<OdString> odDgReadPaletteMaterials(const std::string& bytes)
{
  std::vector<OdString> names;
  std::size_t from = 0;
  for (;;)
  {
    const std::size_t at = bytes.find("material", from);
    if (at == std::string::npos)
      break;
    const std::size_t end = bytes.find('\r', at);
    if (end == std::string::npos)
      break;
    // A word right before the CR leaves no name (its length would be
    // negative): it is skipped.
    const std::size_t start = at + 9;
    if (start <= end)
      names.push_back(wide(bytes.substr(start, end - start)));
    from = end + 1;
  }
  return names;
}

void listPaletteMaterialNames(OdStreamBuf& stream, std::vector<OdString>& names)
{
  // The whole file, wherever the stream stands; a stream too large to be a
  // palette lists nothing.
  const OdUInt64 length = stream.length();
  if (length == 0 || length > kMaxTextFile)
    return;
  try
  {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    stream.seek(0, OdDb::kSeekFromStart);
    stream.getBytes(&bytes[0], bytes.size());
    const std::vector<OdString> found = odDgReadPaletteMaterials(bytes);
    names.insert(names.end(), found.begin(), found.end());
  }
  catch (const std::bad_alloc&)
  {
    // The library reports exhausted memory as its own error, like every
    // other failure of a load.
    throw OdError(eOutOfMemory);
  }
}

void OdDgDatabase::readMaterialAssignmentFile()
{
  OdDgDatabase* db = this;
  const OdString path = odDgFindMaterialFile(db, odDgMaterialFileName(db->getFilename()));
  std::string bytes;
  if (path.isEmpty() || !readWhole(path, bytes))
  {
    if (OdDgHostAppServices* services = db->appServices())
      for (const OdString& palette : services->getDefaultPalettes())
        registerPalette(db, palette, false);
    return;
  }
  const std::vector<std::string> lines = odDgReadMaterialFileLines(bytes);
  if (lines.empty() || lines[0] != kSignature)
    return;
  OdDgElementPtr levels = levelTableOf(db);
  OdSmartPtr<OdDgMaterialTable> materials = materialTableOf(db);
  auto addAssignment = odDgDatabaseHooks().addLevelMaterialAssignment;
  OdString material;
  bool inAssign = false, inRendering = false;
  for (std::size_t i = 1; i < lines.size(); ++i)
  {
    const std::string& line = lines[i];
    if (line.empty())
      continue;
    if (line == "assign")
    {
      inAssign = true;
      inRendering = false;
    }
    else if (line == "rendering_parameters")
    {
      inRendering = true;
      inAssign = false;
    }
    else if (line == "end")
    {
      material = OdString();
      inAssign = inRendering = false;
    }
    else if (inAssign)
    {
      if (levels.isNull())
        continue;
      const std::wstring text = wide(line).toStdWString();
      if (text.find(L'"') == std::wstring::npos)
      {
        material = OdString(text);
        continue;
      }
      std::wstring levelName;
      OdInt32 color = 0;
      if (!parseAssignment(text, levelName, color) || material.isEmpty())
        continue;
      const OdDgElementId level = odDgTableGetAt(levels.get(), OdString(levelName));
      if (level.isNull() || !addAssignment)
        continue;
      OdDgElementPtr record = openRecordForWrite(*db, level);
      if (record.isNull() || !odDgIsDatabaseKind(*record, kDgLevelTableRecordClass))
        continue;
      addAssignment(*record, color, material);
    }
    else if (inRendering)
    {
      if (materials.get())
        parseRendering(wide(line).toStdWString(), *materials);
    }
    else if (line.compare(0, 8, "palette ") == 0)
      registerPalette(db, wide(line.substr(8)), true);
  }
}

bool OdDgDatabase::collectMaterialAssignments(std::vector<std::string>& lines)
{
  OdDgDatabase* db = this;
  lines.clear();
  lines.push_back("assign");
  // Materials in order of first appearance, each with its (level, colour)
  // lines in the order met.
  std::vector<std::pair<OdString, std::vector<std::string>>> materials;
  OdDgElementPtr levels = db ? levelTableOf(db) : OdDgElementPtr();
  auto assignments = odDgDatabaseHooks().levelMaterialAssignments;
  if (levels.get() && assignments)
    for (const OdDgElementId& level : std::vector<OdDgElementId>(levels->childIds()))
    {
      if (level.isNull() || level.isErased())
        continue;
      OdDgElementPtr record = level.openObject();
      std::vector<std::pair<OdInt32, OdString>> pairs;
      if (record.isNull() || !assignments(*record, pairs) || pairs.empty())
        continue;
      const std::string name = narrow(odDgTableRecordName(record.get()));
      for (const std::pair<OdInt32, OdString>& a : pairs)
      {
        auto it = std::find_if(materials.begin(), materials.end(),
                               [&](const std::pair<OdString, std::vector<std::string>>& m) { return m.first == a.second; });
        if (it == materials.end())
        {
          materials.emplace_back(a.second, std::vector<std::string>());
          it = materials.end() - 1;
        }
        char color[16];
        std::snprintf(color, sizeof(color), "%d", static_cast<int>(a.first));
        it->second.push_back("\"" + name + "\" " + color);
      }
    }
  for (const auto& m : materials)
  {
    lines.push_back(narrow(m.first));
    lines.insert(lines.end(), m.second.begin(), m.second.end());
  }
  lines.push_back("end");
  return lines.size() > 2;
}

bool OdDgDatabase::collectRenderingParameters(std::vector<std::string>& lines)
{
  lines.clear();
  OdSmartPtr<OdDgMaterialTable> table = materialTableOf(this);
  if (table.isNull() || !table->getHasRenderingParameters())
    return false;
  lines.push_back("rendering_parameters");
  const std::pair<const char*, int> order[] = {{"Front", OdDgMaterialTable::kRenderFront},
                                               {"Back", OdDgMaterialTable::kRenderBack},
                                               {"Left", OdDgMaterialTable::kRenderLeft},
                                               {"Right", OdDgMaterialTable::kRenderRight},
                                               {"Top", OdDgMaterialTable::kRenderTop},
                                               {"Bottom", OdDgMaterialTable::kRenderBottom}};
  for (const auto& o : order)
    lines.push_back(std::string(o.first) + "\t" + narrow(table->getRenderingParameter(o.second)));
  lines.push_back("end");
  return true;
}

void odDgWriteMaterialAssignmentFile(OdDgDatabase* db, const OdString& target)
{
  if (!db)
    return;
  const OdString oldPath = db->getFilename().isEmpty()
                             ? OdString()
                             : odDgFindMaterialFile(db, odDgMaterialFileName(db->getFilename()));
  std::vector<std::string> assign, rendering;
  const bool hasAssignments = db->collectMaterialAssignments(assign);
  db->collectRenderingParameters(rendering);
  if (!hasAssignments && rendering.empty() && target == db->getFilename())
    return;
  std::vector<std::string> out;
  std::string oldBytes;
  const bool oldFound = !oldPath.isEmpty() && readWhole(oldPath, oldBytes);
  if (oldFound)
  {
    const std::vector<std::string> old = odDgReadMaterialFileLines(oldBytes);
    if (!old.empty() && old[0] == kSignature)
    {
      out.push_back(old[0]);
      bool skipping = false;
      for (std::size_t i = 1; i < old.size(); ++i)
      {
        const std::string& line = old[i];
        if (skipping)
        {
          if (line == "end")
            skipping = false;
          continue;
        }
        if (line == "assign")
        {
          out.insert(out.end(), assign.begin(), assign.end());
          skipping = true;
        }
        else if (line == "rendering_parameters")
        {
          out.insert(out.end(), rendering.begin(), rendering.end());
          skipping = true;
        }
        else
          out.push_back(line);
      }
    }
  }
  else if (!hasAssignments)
    return;
  if (out.empty())
  {
    out.push_back(kSignature);
    out.push_back(std::string());
    out.insert(out.end(), assign.begin(), assign.end());
  }
  writeLines(odDgMaterialFileName(target), out);
}
