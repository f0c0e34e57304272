/*
 * Turns a file path into a shared font: getFont looks in the map, else offers the opened stream to
 * the registered loaders in turn and stores the first font they give. Loaders must be added before
 * a file they read is requested. One mutex guards both the map and the loader list. The big-font
 * lookup at the end uses only a fixed table.
 */
#include "OdFontTable.h"

#include <algorithm>

#include "OdError.h"
#include "OdFileStream.h"

void OdFontTable::addLoader(Loader loader)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (loader && std::find(m_loaders.begin(), m_loaders.end(), loader) == m_loaders.end())
    m_loaders.push_back(loader);
}

OdFontPtr OdFontTable::getFont(const OdString& filePath, OdString* pReason)
{
  std::vector<Loader> loaders;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_fonts.find(filePath);
    if (it != m_fonts.end())
      return it->second;
    // Loaders run on this copy with the mutex released, so a slow read does not block other
    // threads.
    loaders = m_loaders;
  }
  OdString reason;
  OdFontPtr font;
  try
  {
    OdStreamBufPtr stream = OdFileStream::create(filePath, OdFileMode::kFileRead);
    for (Loader loader : loaders)
    {
      OdString why;
      font = loader(stream.get(), filePath, &why);
      if (!font.isNull())
        break;
      // The first reason given wins; later loaders fill it only while it is still empty.
      if (reason.isEmpty())
        reason = why;
    }
    if (font.isNull() && reason.isEmpty())
      reason = OdString(L"no font reader accepts the file");
  }
  catch (const OdError& e)
  {
    reason = e.description();
  }
  // Failures are not stored, so the next request opens the file again.
  if (font.isNull())
  {
    if (pReason)
      pReason->format(L"Font file %ls cannot be loaded: %ls", filePath.c_str(), reason.c_str());
    return font;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Another thread may have loaded the same file meanwhile: keep the first.
  auto inserted = m_fonts.emplace(filePath, font);
  return inserted.first->second;
}

bool OdFontTable::isLoaded(const OdString& filePath) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fonts.count(filePath) != 0;
}

void OdFontTable::clear()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Loaders stay registered, so later requests read their files anew.
  m_fonts.clear();
}

OdFontTable& odgiFontTable()
{
  static OdFontTable table;
  return table;
}

namespace
{
// The big fonts drawings commonly name, by the script they hold.
const struct
{
  const wchar_t* fileName;
  OdCodePageId codePage;
} kBigFonts[] = {
  {L"bigfont.shx", CP_ANSI_932},  {L"extfont.shx", CP_ANSI_932},  {L"extfont2.shx", CP_ANSI_932},
  {L"@extfont2.shx", CP_ANSI_932}, {L"chineset.shx", CP_ANSI_950}, {L"gbcbig.shx", CP_ANSI_936},
  {L"gbenor.shx", CP_ANSI_936},   {L"gbeitc.shx", CP_ANSI_936},   {L"whgtxt.shx", CP_ANSI_949},
  {L"whgdtxt.shx", CP_ANSI_949},  {L"whtgtxt.shx", CP_ANSI_949},  {L"whtmtxt.shx", CP_ANSI_949},
};
} // namespace

OdCodePageId odBigFontCodePage(const OdString& fileName)
{
  // The later of the two separators ends the folder: "fonts/BigFont" becomes "BigFont", then
  // "bigfont.shx", giving CP_ANSI_932.
  const int slash = std::max(fileName.reverseFind(L'/'), fileName.reverseFind(L'\\'));
  OdString name = fileName.mid(slash + 1);
  name.makeLower();
  if (name.find(L'.') < 0)
    name += L".shx";
  for (const auto& font : kBigFonts)
    if (name == OdString(font.fileName))
      return font.codePage;
  return CP_UNDEFINED;
}
