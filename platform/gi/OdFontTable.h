// OdFontTable: opens font files by name, hands each to the font loaders it
// knows (the SHX reader registers one) and keeps every loaded font for the
// rest of its life, so one file is read once. The platform ships no fonts of
// its own: a file that is missing or that no loader accepts gives no font,
// with the reason, and the caller falls back to a font of its choice.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "OdCodePage.h"
#include "OdFont.h"
#include "OdString.h"

class OdStreamBuf;

class OdFontTable
{
public:
  // A loader answers a font read from the stream, or null (reason set when
  // given) when the stream is not a font it reads.
  typedef OdFontPtr (*Loader)(OdStreamBuf* pStream, const OdString& fileName, OdString* pReason);

  // Loaders are tried in the order they were added; adding one twice is
  // harmless.
  void addLoader(Loader loader);

  // The font of that file, loaded on first use. Null when the file cannot be
  // opened or no loader reads it; pReason receives a message naming the file
  // and the cause.
  OdFontPtr getFont(const OdString& filePath, OdString* pReason = nullptr);

  // Whether the file has been loaded (successfully) already.
  bool isLoaded(const OdString& filePath) const;
  void clear();

private:
  mutable std::mutex m_mutex;
  std::vector<Loader> m_loaders;
  std::map<OdString, OdFontPtr> m_fonts;
};

// The process-wide font table.
OdFontTable& odgiFontTable();

// The code page whose double-byte codes a big font of that file name holds
// its characters under: the name without its folder, ".shx" added when it
// has none, compared ignoring case. CP_UNDEFINED for a big font the
// platform does not know.
OdCodePageId odBigFontCodePage(const OdString& fileName);
