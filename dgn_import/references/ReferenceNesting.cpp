// The chain of referenced models being imported. It is process-wide, like
// the import context stack: one import runs per process at a time, and a
// nested run for a separate reference drawing stays on the same chain.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "OdAnsiString.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "references/DgnReferenceImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
struct NestingEntry
{
  OdString key;
  OdString identity;
  OdUInt32 nestDepth = 0;
  OdDgElementId attachment;
};

std::vector<NestingEntry>& chain()
{
  static std::vector<NestingEntry> s_chain;
  return s_chain;
}

// The model the outermost entry was entered from: the host of the first
// attachment on the chain. A reference back to it is as much a loop as one
// to an entry.
OdString& chainRoot()
{
  static OdString s_root;
  return s_root;
}

} // namespace

OdUInt32 getReferenceNestingDepth()
{
  return static_cast<OdUInt32>(chain().size());
}

OdDgElementId getReferenceNestingAttachment(OdUInt32 index)
{
  return index < chain().size() ? chain()[index].attachment : OdDgElementId();
}

OdUInt32 getReferenceNestingNestDepth(OdUInt32 index)
{
  return index < chain().size() ? chain()[index].nestDepth : 0;
}

OdString getReferenceNestingKey(OdUInt32 index)
{
  return index < chain().size() ? chain()[index].key : OdString();
}

bool referenceNestingAllowsAnother()
{
  const std::size_t n = chain().size();
  for (std::size_t i = 0; i < n; ++i)
    if (chain()[i].nestDepth < n - i)
      return false;
  return true;
}

bool isReferenceKeyNested(const OdString& key)
{
  for (const NestingEntry& entry : chain())
    if (entry.key == key)
      return true;
  return false;
}

OdString canonicalFilePath(const OdString& path)
{
  if (path.isEmpty())
    return path;
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::u8path(OdAnsiString(path, CP_UTF_8).c_str()), error);
  if (error)
    return path;
  return OdString(canonical.u8string().c_str(), CP_UTF_8);
}

OdString referencedModelIdentity(const OdDgModel* model)
{
  if (!model)
    return OdString();
  const OdDgDatabase* db = model->database();
  OdString identity = canonicalFilePath(db ? db->getFilename() : OdString());
  OdString handle;
  handle.format(L"%08X", static_cast<unsigned>(model->elementId().getHandle()));
  return identity + handle;
}

bool isModelOnReferenceChain(const OdString& identity)
{
  if (identity.isEmpty())
    return false;
  if (identity == chainRoot())
    return true;
  for (const NestingEntry& entry : chain())
    if (entry.identity == identity)
      return true;
  return false;
}

void warnReference(const OdString& text)
{
  DgnImporter* importer = currentImporter();
  OdDbHostAppServicesObject* services = importer ? importer->hostServices() : nullptr;
  if (services)
    services->warning(OdError(eExtendedError, text));
}

DgnReferenceNestingScope::DgnReferenceNestingScope(const OdString& key, const OdString& identity, OdUInt32 nestDepth,
                                                   const OdDgElementId& attachment, const OdString& hostIdentity,
                                                   const OdString& label)
{
  const OdString named = label.isEmpty() ? key : label;
  if (chain().empty())
  {
    chainRoot() = hostIdentity;
    m_rootSet = true;
  }
  if (isModelOnReferenceChain(identity))
  {
    warnReference(OdString(L"Reference cycle not followed: ") + named);
  }
  else if (chain().size() >= kMaxReferenceNesting)
  {
    warnReference(OdString(L"Reference nesting too deep, not followed: ") + named);
  }
  else
  {
    NestingEntry entry;
    entry.key = key;
    entry.identity = identity;
    entry.nestDepth = nestDepth;
    entry.attachment = attachment;
    chain().push_back(entry);
    m_entered = true;
    return;
  }
  if (m_rootSet)
  {
    chainRoot() = OdString();
    m_rootSet = false;
  }
}

DgnReferenceNestingScope::~DgnReferenceNestingScope()
{
  if (m_entered && !chain().empty())
    chain().pop_back();
  if (m_rootSet)
    chainRoot() = OdString();
}
} // namespace TD_DGN_IMPORT
