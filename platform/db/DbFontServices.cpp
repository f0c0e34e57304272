// Font services: installed fonts by name and loading text styles for a
// drawing through its host services.

#include "OdDbFontServices.h"

#include <mutex>

#include "DbGiContext.h"
#include "OdDbHostAppServices.h"
#include "OdGiTextStyle.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"

RX_DEFINE_BUILTIN_MEMBERS(OdDbFontServices, OdRxObject, nullptr)

namespace
{
bool endsWithIgnoringCase(const OdString& name, const char* ext)
{
  const OdString tail(ext);
  return name.getLength() >= tail.getLength() && name.right(tail.getLength()).iCompare(tail) == 0;
}

bool isTrueTypeName(const OdString& name)
{
  return endsWithIgnoringCase(name, ".ttf") || endsWithIgnoringCase(name, ".ttc") ||
         endsWithIgnoringCase(name, ".otf");
}

// The drawing context a style is loaded against: files are found by the
// host services of the drawing when it has them, else in its folder.
class FontLookupContext : public OdGiContext
{
public:
  explicit FontLookupContext(OdDbDatabase* pDb) : m_pDb(pDb)
  {
    if (pDb)
    {
      m_pFolderContext = OdGiContextForDbDatabase::createObject();
      m_pFolderContext->setDatabase(pDb);
    }
  }
  void* database() const override { return m_pDb; }
  OdString findFile(const OdString& fileName) const override
  {
    OdDbHostAppServices* pHost = m_pDb ? m_pDb->appServices() : nullptr;
    if (pHost)
    {
      const OdDbBaseHostAppServices::FindFileHint hint =
          isTrueTypeName(fileName) ? OdDbBaseHostAppServices::kTrueTypeFontFile : OdDbBaseHostAppServices::kFontFile;
      const OdString found = pHost->findFile(fileName, m_pDb, hint);
      if (!found.isEmpty())
        return found;
    }
    return m_pFolderContext.isNull() ? OdString() : m_pFolderContext->findFile(fileName);
  }

private:
  OdDbDatabase* m_pDb;
  OdGiContextForDbDatabasePtr m_pFolderContext;
};

class StaticFontServices : public OdDbFontServices
{
public:
  void addRef() override {}
  void release() override {}
};

StaticFontServices g_fontServices;
} // namespace

OdString OdDbFontServices::getFontFilePath(const OdString& fontName, OdDbHostAppServices*) const
{
  if (fontName.isEmpty())
    return OdString();
  // SHX files live beside drawings or in a host's folders, which the host
  // searches itself; the system knows TrueType and OpenType fonts only.
  if (endsWithIgnoringCase(fontName, ".shx"))
    return OdString();
  return odgiFindSystemFont(fontName);
}

void OdDbFontServices::loadStyleRec(OdGiTextStyle& style, OdDbDatabase* pDb) const
{
  const FontLookupContext context(pDb);
  style.loadStyleRec(&context);
}

void odDbRegisterFontServices()
{
  static std::once_flag registered;
  std::call_once(registered, [] { odrxSysRegistry()->putAt(OdString(L"OdDbFontServices"), &g_fontServices); });
}
