/*
 * Turns a DWF file held in memory into calls on an import sink, one sheet per run. DwfImporter
 * loads the file named by its properties and passes the bytes to odDwfImportFromMemory, which
 * tells a zip package from a single W2D stream by the leading bytes. For a package, the manifest
 * (or, without one, the entry names) yields a list of sheets, and the streams of the chosen sheet
 * go through the W2D reader in turn. Helpers report trouble by throwing ImportFailure, which
 * odDwfImportFromMemory turns into a result code and a message. The message list is shared down
 * the whole path, so notes gathered before a failure are kept.
 */
#include "OdDwfImport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include <tinyxml.h>
#include <zip.h>

#include "OdError.h"
#include "OdImportDatabaseSink.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "OdW2dReader.h"

RX_DEFINE_BUILTIN_MEMBERS(TD_DWF_IMPORT::OdDwfImport, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(TD_DWF_IMPORT::OdDwfImportModule, OdRxModule, nullptr)

const OdChar* const kOdDwfImportModuleName = L"TD_Dwf7Import";

using namespace TD_DWF_IMPORT;

namespace
{
// Carries both the code the caller gets and the text for the message list. It does not derive from
// std::exception, so it needs its own catch clause.
struct ImportFailure
{
  OdImportResult result;
  std::string message;
};

// Discarding closes the archive without writing anything back, which suits packages that are
// opened read-only.
struct ZipCloser
{
  void operator()(zip_t* z) const { zip_discard(z); }
};

// One entry of the package, read with a cap: the sizes a zip declares are
// not trusted, the bytes that come out are counted.
std::vector<OdUInt8> readEntry(zip_t* archive, const std::string& name, std::size_t cap)
{
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0)
    throw ImportFailure{kImportBadFile, "DWF: package entry \"" + name + "\" is missing"};
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (!file)
  {
    const int code = zip_error_code_zip(zip_get_error(archive));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
      throw ImportFailure{kImportBadPassword, "DWF: the password is missing or wrong for \"" + name + "\""};
    if (code == ZIP_ER_ENCRNOTSUPP)
      throw ImportFailure{kImportDecryptionError, "DWF: \"" + name + "\" is encrypted by an unknown method"};
    throw ImportFailure{kImportBadFile, "DWF: cannot open package entry \"" + name + "\""};
  }
  std::vector<OdUInt8> out;
  OdUInt8 buffer[65536];
  for (;;)
  {
    // A read may return fewer bytes than asked for, so the loop ends only on 0 (end of entry) or a
    // negative value (error). A wrong password can show up here as well as at opening, hence the
    // second check below.
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0)
    {
      const int code = zip_error_code_zip(zip_file_get_error(file));
      zip_fclose(file);
      if (code == ZIP_ER_WRONGPASSWD)
        throw ImportFailure{kImportBadPassword, "DWF: the password is wrong for \"" + name + "\""};
      throw ImportFailure{kImportBadFile, "DWF: package entry \"" + name + "\" is damaged"};
    }
    if (got == 0)
      break;
    // Tested before the append, so the result never grows past the cap, while an entry of exactly
    // cap bytes is accepted. With a cap of 100000, a first read of 65536 leaves room for 34464
    // more; one byte beyond that closes the entry and throws.
    if (out.size() + static_cast<std::size_t>(got) > cap)
    {
      zip_fclose(file);
      throw ImportFailure{kImportBadFile, "DWF: package entry \"" + name + "\" inflates beyond the limit"};
    }
    out.insert(out.end(), buffer, buffer + got);
  }
  zip_fclose(file);
  return out;
}

// 16u << 20 is 16777216 bytes. A smaller per-entry cap from the caller still wins, since sheetsOf
// takes the lesser of the two.
constexpr std::size_t kMaxManifestBytes = 16u << 20;
constexpr int kMaxManifestDepth = 256;

// The deepest element nesting of an XML text, counted from its tags only.
int xmlDepth(const std::vector<OdUInt8>& xml)
{
  // For "<a><b/></a>" the depth goes 1, 2, back to 1 at "/>" and to 0 at "</a>", so the result is
  // 2. Tags starting with "<?" or "<!" do not count. The loop stops one byte short of the end
  // because each step looks at a pair; writing the bound as i + 1 also keeps an empty text from
  // wrapping around.
  int depth = 0, deepest = 0;
  for (std::size_t i = 0; i + 1 < xml.size(); ++i)
  {
    if (xml[i] == '<')
    {
      const OdUInt8 next = xml[i + 1];
      if (next == '/')
        --depth;
      else if (next != '?' && next != '!')
        deepest = std::max(deepest, ++depth);
    }
    else if (xml[i] == '/' && xml[i + 1] == '>')
      --depth;
  }
  return deepest;
}

// Attributes may carry the manifest's namespace prefix ("dwf:href") or not.
const char* attribute(const TiXmlElement* e, const char* localName)
{
  for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
  {
    const char* name = a->Name();
    // Only the part after the last colon is compared, so "dwf:href" and "href" both match "href".
    // The returned pointer belongs to the XML document and is valid only as long as that lives.
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, localName) == 0)
      return a->Value();
  }
  return nullptr;
}

bool hasLocalName(const TiXmlElement* e, const char* localName)
{
  const char* name = e->Value();
  const char* colon = std::strrchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, localName) == 0;
}

bool endsWith(const char* text, const char* tail)
{
  // A missing attribute arrives here as null and counts as no match. The length test below must
  // come before the comparison, or text + n - m would point before the start of the text.
  if (!text)
    return false;
  const std::size_t n = std::strlen(text), m = std::strlen(tail);
  return n >= m && std::strcmp(text + n - m, tail) == 0;
}

// Walks depth first and appends in document order, which later becomes the drawing order of the
// streams. It also descends into elements that matched, so nested resources are found at any
// level.
void collectResources(const TiXmlElement* e, std::vector<const TiXmlElement*>& out)
{
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
  {
    if (hasLocalName(c, "Resource"))
      out.push_back(c);
    collectResources(c, out);
  }
}

struct Sheet
{
  std::string title;
  std::vector<std::string> streams; // W2D entries, drawn in order
};

// The 2D sheets of the package in manifest order; 3D streams are noted.
std::vector<Sheet> sheetsOf(zip_t* archive, std::size_t cap, bool noteW3d, std::vector<std::string>& messages)
{
  std::vector<Sheet> sheets;
  if (zip_name_locate(archive, "manifest.xml", 0) < 0)
  {
    // No manifest: each W2D entry is a sheet, in archive order.
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i)
    {
      // The name can be null, in which case the length of 0 drops the entry. The suffix test is
      // case-sensitive, and a name that is just ".w2d" is not taken.
      const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
      const std::size_t len = name ? std::strlen(name) : 0;
      if (len > 4 && std::strcmp(name + len - 4, ".w2d") == 0)
        sheets.push_back(Sheet{name, {name}});
    }
    return sheets;
  }
  // A manifest is a few kilobytes; its XML is parsed by recursion, so a
  // hostile one is refused by size and by depth before parsing.
  std::vector<OdUInt8> bytes = readEntry(archive, "manifest.xml", std::min<std::size_t>(cap, kMaxManifestBytes));
  if (xmlDepth(bytes) > kMaxManifestDepth)
    throw ImportFailure{kImportBadFile, "DWF: the manifest nests too deep"};
  // TinyXML parses a zero-terminated string, so the terminator has to be in place before Parse. It
  // is added after the depth check, which works on the entry's own bytes.
  bytes.push_back(0);
  TiXmlDocument doc;
  doc.Parse(reinterpret_cast<const char*>(bytes.data()), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error() || !doc.RootElement())
    throw ImportFailure{kImportBadFile, "DWF: the manifest is not readable XML"};
  std::vector<const TiXmlElement*> sections;
  // Sections in document order.
  std::function<void(const TiXmlElement*)> walk = [&](const TiXmlElement* e) {
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    {
      if (hasLocalName(c, "Section"))
        sections.push_back(c);
      else
        walk(c);
    }
  };
  walk(doc.RootElement());
  for (const TiXmlElement* section : sections)
  {
    const char* type = attribute(section, "type");
    std::vector<const TiXmlElement*> resources;
    collectResources(section, resources);
    Sheet sheet;
    const char* title = attribute(section, "title");
    // Title and stream names are copied into strings because the sheets outlive the XML document
    // they come from.
    sheet.title = title ? title : "";
    for (const TiXmlElement* r : resources)
    {
      const char* mime = attribute(r, "mime");
      const char* href = attribute(r, "href");
      const char* role = attribute(r, "role");
      if (!mime || !href)
        continue;
      if (std::strcmp(mime, "application/x-w2d") == 0)
      {
        // A W2D resource without a role is taken as drawing content; one with any other role is
        // only noted. These notes are made before the section type is tested, so they can also
        // come from sections that do not become sheets.
        if (role && std::strcmp(role, "2d streaming graphics") != 0)
        {
          messages.push_back(std::string("DWF: ") + role + " stream \"" + href + "\" skipped");
          continue;
        }
        sheet.streams.push_back(href);
      }
      else if (std::strcmp(mime, "application/x-w3d") == 0 && noteW3d)
        messages.push_back(std::string("DWF: 3D stream \"") + href + "\" noted and skipped: 3D is not imported");
    }
    // Sheet sections are typed "<vendor>.dwf.ePlot"; the global section
    // ("...ePlotGlobal") holds no drawing.
    if (endsWith(type, ".dwf.ePlot") && !sheet.streams.empty())
      sheets.push_back(sheet);
  }
  return sheets;
}

void readStream(const std::vector<OdUInt8>& bytes, const OdImportProperties& props, OdImportSink& sink,
                std::vector<std::string>& messages, std::size_t& primitives, std::size_t cap)
{
  OdW2dOptions options;
  options.preserveColorIndices = props.getBool("PreserveColorIndices");
  options.maxInflatedBytes = cap;
  // Declared outside the try block so that the reader's messages can still be copied when read
  // throws. On failure they go in ahead of the failure's own text, and the primitive count is left
  // as it was.
  OdW2dReader reader(sink, options);
  try
  {
    reader.read(bytes.data(), bytes.size());
  }
  catch (const OdError& e)
  {
    messages.insert(messages.end(), reader.messages().begin(), reader.messages().end());
    throw ImportFailure{kImportBadFile, e.description().toUtf8()};
  }
  messages.insert(messages.end(), reader.messages().begin(), reader.messages().end());
  primitives += reader.primitiveCount();
}

OdImportResult importPackage(const OdUInt8* data, std::size_t size, const OdImportProperties& props,
                             OdImportSink& sink, std::vector<std::string>& messages, std::size_t cap)
{
  zip_error_t error;
  zip_error_init(&error);
  // The zero argument leaves the buffer with the caller: libzip reads straight from data, which
  // must stay valid until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source)
    throw ImportFailure{kImportFail, "DWF: cannot read the package"};
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive)
  {
    // A successful open takes over the source, and closing the archive releases it. After a failed
    // open it still belongs to this function and is freed here.
    zip_source_free(source);
    zip_error_fini(&error);
    throw ImportFailure{kImportBadFile, "DWF: the package is not a readable zip archive"};
  }
  zip_error_fini(&error);
  const std::string password = props.getString("Password").toUtf8();
  // Must be set before sheetsOf, which may already have to open an encrypted manifest through
  // readEntry.
  if (!password.empty())
    zip_set_default_password(archive.get(), password.c_str());

  const std::vector<Sheet> sheets = sheetsOf(archive.get(), cap, props.getBool("ImportW3d"), messages);
  if (sheets.empty())
    throw ImportFailure{kImportBadFile, "DWF: the package holds no 2D sheet"};
  const OdInt64 layout = props.getInteger("LayoutNumber");
  if (layout > static_cast<OdInt64>(sheets.size()))
    throw ImportFailure{kImportPageNotFound, "DWF: sheet " + std::to_string(layout) + " asked for, the package has " +
                                               std::to_string(sheets.size())};
  // Sheets are numbered from 1, so a LayoutNumber of 2 picks sheets[1]. Zero and negative values,
  // including the default of -1, pick the first sheet. The checks above guarantee that the index
  // exists: the list is not empty and the number is not above its size.
  const Sheet& sheet = sheets[layout >= 1 ? static_cast<std::size_t>(layout - 1) : 0];
  std::size_t primitives = 0;
  // Each stream is inflated and drawn before the next one is opened. If a later stream fails, what
  // earlier ones sent to the sink is not taken back here.
  for (const std::string& stream : sheet.streams)
    readStream(readEntry(archive.get(), stream, cap), props, sink, messages, primitives, cap);
  // An empty sheet still counts as a success; the message is the only sign of it.
  if (primitives == 0)
    messages.push_back("DWF: sheet \"" + sheet.title + "\" draws nothing");
  return kImportSuccess;
}

std::vector<OdImportPropertyDef> dwfProperties()
{
  // The names must match the strings used with the get calls elsewhere in this file, since
  // properties are looked up by name.
  return {{"Database", OdVariant(static_cast<const OdRxObject*>(nullptr))},
          {"DwfPath", OdVariant(OdString())},
          {"Password", OdVariant(OdString())},
          {"PaperWidth", OdVariant(297.0)},
          {"PaperHeight", OdVariant(210.0)},
          {"Background", OdVariant(OdInt32(16777215))},
          {"PreserveColorIndices", OdVariant(false)},
          {"LayoutNumber", OdVariant(OdInt32(-1))},
          {"ImportW3d", OdVariant(true)}};
}

class DwfImporter : public OdDwfImport
{
public:
  DwfImporter()
  {
    m_props = odDwfImportDefaultProperties();
  }

  // Hands out the importer's own property object, not a copy, so values set through it are what
  // the next import() reads.
  OdRxDictionaryPtr properties() override { return OdRxDictionaryPtr(m_props.get()); }
  const std::vector<std::string>& messages() const override { return m_messages; }

  OdImportResult import() override
  {
    m_messages.clear();
    OdImportSinkPtr pSink = odImportSinkFor(m_props->getObject("Database").get());
    if (pSink.isNull())
    {
      m_messages.push_back("DWF: no drawing to import into");
      return kImportFail;
    }
    const std::string path = m_props->getString("DwfPath").toUtf8();
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
      m_messages.push_back("DWF: cannot open \"" + path + "\"");
      return kImportCantOpenFile;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives size 0, fails every signature test in odDwfImportFromMemory
    // and ends as kImportBadFile.
    std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
      m_messages.push_back("DWF: cannot read \"" + path + "\"");
      return kImportCantOpenFile;
    }
    const OdImportResult r = odDwfImportFromMemory(bytes.data(), bytes.size(), *m_props, *pSink, m_messages);
    // Runs after a failed import too: failures derived from std::exception, OdError and
    // ImportFailure come back as a result code, not as an exception.
    pSink->finish();
    return r;
  }

private:
  OdSmartPtr<OdImportProperties> m_props;
  std::vector<std::string> m_messages;
};

class DwfImportModule : public OdDwfImportModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
  OdDwfImportPtr create() override { return OdRxObjectImpl<DwfImporter, OdDwfImport>::createObject(); }
};
} // namespace

OdImportResult odDwfImportFromMemory(const OdUInt8* data, std::size_t size, const OdImportProperties& props,
                                     OdImportSink& sink, std::vector<std::string>& messages,
                                     std::size_t maxEntryBytes)
{
  try
  {
    sink.setLayoutSize(props.getDouble("PaperWidth"), props.getDouble("PaperHeight"));
    // The header takes 12 bytes, as in "(DWF V06.00)" with its closing bracket at index 11, and a
    // package has the zip signature right after it. This test has to come before the single-stream
    // one below, which such a file would also pass.
    if (size >= 16 && std::memcmp(data, "(DWF V", 6) == 0 && data[11] == ')' &&
        std::memcmp(data + 12, "PK", 2) == 0)
    {
      // Writers count the zip's offsets from the start of the file, header
      // included; a package whose offsets start after the header is read
      // from there.
      zip_error_t error;
      zip_error_init(&error);
      zip_source_t* probe = zip_source_buffer_create(data, size, 0, &error);
      // The consistency check makes libzip compare the zip's records with each other, so that the
      // archive opens at the full range only if its offsets fit there. This archive is a probe and
      // is discarded at once; importPackage opens its own over the range chosen.
      zip_t* whole = probe ? zip_open_from_source(probe, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
      if (whole)
        zip_discard(whole);
      else if (probe)
        zip_source_free(probe);
      zip_error_fini(&error);
      return whole ? importPackage(data, size, props, sink, messages, maxEntryBytes)
                   : importPackage(data + 12, size - 12, props, sink, messages, maxEntryBytes);
    }
    if (size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0)
      return importPackage(data, size, props, sink, messages, maxEntryBytes);
    if (size >= 12 && std::memcmp(data, "(DWF V", 6) == 0 && data[11] == ')')
    {
      // A single-stream DWF: the whole file is one sheet.
      const OdInt64 layout = props.getInteger("LayoutNumber");
      // Only numbers above 1 are refused; 1, 0 and the default -1 all mean the single sheet.
      if (layout > 1)
        throw ImportFailure{kImportPageNotFound, "DWF: sheet " + std::to_string(layout) + " asked for, the file has 1"};
      std::size_t primitives = 0;
      readStream(std::vector<OdUInt8>(data, data + size), props, sink, messages, primitives, maxEntryBytes);
      if (primitives == 0)
        messages.push_back("DWF: the sheet draws nothing");
      return kImportSuccess;
    }
    messages.push_back("DWF: not a DWF file");
    return kImportBadFile;
  }
  catch (const ImportFailure& f)
  {
    messages.push_back(f.message);
    return f.result;
  }
  catch (const OdError& e)
  {
    // Faults in a W2D stream do not arrive here, because readStream has already turned them into
    // an ImportFailure with kImportBadFile.
    messages.push_back("DWF: " + e.description().toUtf8());
    return kImportFail;
  }
  catch (const std::exception& e)
  {
    // Out of memory or a library's own failure: the run fails, the caller
    // goes on.
    messages.push_back(std::string("DWF: ") + e.what());
    return kImportFail;
  }
}

OdSmartPtr<OdImportProperties> odDwfImportDefaultProperties()
{
  // Each call builds a separate object, so importers do not share property values.
  OdSmartPtr<OdImportProperties> props = OdRxObjectImpl<OdImportProperties, OdImportProperties>::createObject();
  props->define(dwfProperties());
  return props;
}

OdRxModule* odDwfImportCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<DwfImportModule, DwfImportModule>::createModule(moduleName);
}
