// The list of references being imported and the keys of referenced-model
// blocks. The list is process-wide, like the import context stack: one
// import runs per process at a time, and a nested run for a separate
// reference drawing stays on the same list.
#include <filesystem>
#include <string>
#include <system_error>

#include "OdAnsiString.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "references/DgnReferenceImport.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Built before main and gone after it, so that the list outlives every
// import run.
OdArray<XRefImportEntry> xrefImportList;
XRefImportEntry xrefImportSetAside;

// The model the outermost entry was entered from: the host of the first
// attachment on the list. A reference back to it is as much a loop as one
// to an entry.
OdString xrefImportRoot;

// The low 32 bits of a handle: keys and probes name a model by them.
OdString handleDigits(const wchar_t* format, const OdDgElementId& id)
{
  OdString digits;
  digits.format(format, static_cast<unsigned>(id.getHandle() & 0xFFFFFFFFu));
  return digits;
}

// What a referenced model is on the list: its file's canonical path (so that
// two spellings of one file are one) and its handle as "%08X".
OdString modelIdentity(const OdString& path, const OdDgElementId& model)
{
  return canonicalFilePath(path) + handleDigits(L"%08X", model);
}

OdString modelIdentity(const OdDgElementId& model)
{
  const OdDgDatabase* db = model.database();
  return modelIdentity(db ? db->getFilename() : OdString(), model);
}
} // namespace

OdString xrefSwitchSignature()
{
  // The switches that change what a referenced model's import makes come
  // after the six of the view signature: constructions decide whether
  // construction elements come along at all, and the others are kept
  // apart as well, so that no attachment takes a block made under switches
  // it does not show.
  const OdDgnImportViewFlags f = OdDgnImportViewFlags::getCurrent();
  const bool rest[] = {f.getShowTextNodes(), f.getShowCustomLineStyles(), f.getShowLineWeights(),
                       f.getShowConstructions(), f.getShowTransparency()};
  OdString s = OdDgnImportViewFlags::currentSignature();
  for (bool on : rest)
    s += on ? L'1' : L'0';
  return s;
}

OdString composeXRefKey(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                        const OdString& suffix)
{
  OdString key = text + handleDigits(L"%08X", model);
  key += second.isNull() ? OdString(L"0") : handleDigits(L"%x", second);
  key += suffix;
  key += xrefSwitchSignature();
  return key;
}

OdDbObjectId findXRefBlock(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                           const OdString& suffix)
{
  DgnImportContext* context = currentImportContext();
  if (!context)
    return OdDbObjectId();
  auto found = context->xrefBlocks.find(composeXRefKey(text, model, second, suffix));
  return found == context->xrefBlocks.end() ? OdDbObjectId() : found->second;
}

void setXRefBlock(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                  const OdString& suffix, const OdDbObjectId& block)
{
  if (DgnImportContext* context = currentImportContext())
    context->xrefBlocks[composeXRefKey(text, model, second, suffix)] = block;
}

OdUInt32 getXRefImportDepth()
{
  return xrefImportList.size();
}

void pushXRefImport(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                    const OdDgElementId& attachment, OdUInt32 nestDepth, const OdString& suffix)
{
  XRefImportEntry entry;
  entry.key = composeXRefKey(text, model, second, suffix);
  entry.nestDepth = nestDepth;
  entry.attachment = attachment;
  entry.identity = modelIdentity(model);
  xrefImportList.push_back(entry);
}

void popXRefImport()
{
  if (!xrefImportList.isEmpty())
    xrefImportList.removeLast();
}

bool isXRefNestingAllowed()
{
  const OdUInt32 n = xrefImportList.size();
  for (OdUInt32 i = 0; i < n; ++i)
    if (xrefImportList[i].nestDepth < n - i)
      return false;
  return true;
}

bool isXRefBeingImported(const OdString& path, const OdDgElementId& model)
{
  // The entries are compared by the identity of their model, not by the
  // start of their keys: a key carries the attachment's named group between
  // the path and the handle, and two spellings of one path are one file.
  const OdString probe = modelIdentity(path, model);
  if (!xrefImportRoot.isEmpty() && probe == xrefImportRoot)
    return true;
  for (const XRefImportEntry& entry : xrefImportList)
    if (entry.identity == probe)
      return true;
  return false;
}

OdDgElementId getXRefImportAttachment(OdUInt32 index)
{
  return index < xrefImportList.size() ? xrefImportList[index].attachment : OdDgElementId();
}

OdString getXRefImportKey(OdUInt32 index)
{
  return index < xrefImportList.size() ? xrefImportList[index].key : OdString();
}

void setAsideLastXRefImport()
{
  if (xrefImportList.isEmpty())
  {
    xrefImportSetAside.key = OdString();
    return;
  }
  xrefImportSetAside = xrefImportList.last();
  xrefImportList.removeLast();
}

void restoreSetAsideXRefImport()
{
  if (xrefImportSetAside.key.isEmpty())
    return;
  xrefImportList.push_back(xrefImportSetAside);
  xrefImportSetAside.key = OdString();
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

void warnReference(const OdString& text)
{
  DgnImporter* importer = currentImporter();
  OdDbHostAppServicesObject* services = importer ? importer->hostServices() : nullptr;
  if (services)
    services->warning(OdError(eExtendedError, text));
}

DgnReferenceNestingScope::DgnReferenceNestingScope(const OdString& text, const OdDgElementId& model,
                                                   const OdDgElementId& second, const OdDgElementId& attachment,
                                                   OdUInt32 nestDepth, const OdString& suffix,
                                                   const OdDgElementId& host, const OdString& label)
{
  const OdString named = label.isEmpty() ? text : label;
  if (xrefImportList.isEmpty())
  {
    xrefImportRoot = host.isNull() ? OdString() : modelIdentity(host);
    m_rootSet = true;
  }
  const OdDgDatabase* db = model.database();
  if (isXRefBeingImported(db ? db->getFilename() : OdString(), model))
  {
    warnReference(OdString(L"Reference cycle not followed: ") + named);
  }
  else if (getXRefImportDepth() >= kMaxReferenceNesting)
  {
    warnReference(OdString(L"Reference nesting too deep, not followed: ") + named);
  }
  else
  {
    pushXRefImport(text, model, second, attachment, nestDepth, suffix);
    m_entered = true;
    return;
  }
  if (m_rootSet)
  {
    xrefImportRoot = OdString();
    m_rootSet = false;
  }
}

DgnReferenceNestingScope::~DgnReferenceNestingScope()
{
  if (m_entered)
    popXRefImport();
  if (m_rootSet)
    xrefImportRoot = OdString();
}

XRefImportSetAsideScope::XRefImportSetAsideScope()
{
  setAsideLastXRefImport();
  m_entry = xrefImportSetAside;
}

XRefImportSetAsideScope::~XRefImportSetAsideScope()
{
  // The scope's own copy goes back: a set-aside made and restored inside
  // the scope has overwritten the one slot meanwhile.
  xrefImportSetAside = m_entry;
  restoreSetAsideXRefImport();
}
} // namespace TD_DGN_IMPORT
