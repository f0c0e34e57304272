#include "tags/DgnTagImport.h"

#include "OdDbBlockTableRecord.h"
#include "elements/DgElement.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Imports run on one thread at a time, but each on its own thread: the
// innermost scope is that thread's.
thread_local WaitingTagsScope* t_innermost = nullptr;
} // namespace

WaitingTagsScope::WaitingTagsScope() : m_outer(t_innermost)
{
  t_innermost = this;
}

WaitingTagsScope::~WaitingTagsScope()
{
  t_innermost = m_outer;
}

WaitingTagsScope* WaitingTagsScope::current()
{
  return t_innermost;
}

bool WaitingTagsScope::wait(const OdDgElementId& tag, const OdDbObjectId& owner)
{
  WaitingTagsScope* scope = t_innermost;
  if (!scope || scope->m_importing || tag.isNull() || owner.isNull())
    return false;
  scope->m_waiting.push_back({tag, owner});
  return true;
}

void WaitingTagsScope::importWaitingTags()
{
  std::vector<Waiting> waiting;
  waiting.swap(m_waiting);
  m_importing = true;
  struct Reset
  {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_importing};
  for (const Waiting& w : waiting)
  {
    OdDgElementPtr tag = w.tag.openObject();
    OdDbBlockTableRecordPtr owner = OdDbBlockTableRecord::cast(w.owner.openObject(OdDb::kForWrite).get());
    if (tag.isNull() || owner.isNull())
      continue;
    // Through the whole protocol, so that a failing tag is counted like
    // any other element and the others still come.
    tagImporter()->runImport(tag.get(), owner.get());
  }
}
} // namespace TD_DGN_IMPORT
