// A position in a live list of object ids, shared by the block-entity and the
// symbol-table iterators. The list is read afresh on every call, so ids added
// while a walk is under way are met and nothing is read past the end.
#pragma once

#include <cstddef>
#include <vector>

#include "OdDbObjectId.h"

class DbIdCursor
{
public:
  using Ids = std::vector<OdDbObjectId>;

  void start(const Ids& ids, bool atBeginning, bool skipErased)
  {
    m_pos = ids.empty() ? kDone : (atBeginning ? 0 : ids.size() - 1);
    skip(ids, atBeginning, skipErased);
  }

  bool done(const Ids& ids) const { return m_pos >= ids.size(); }

  void step(const Ids& ids, bool forward, bool skipErased)
  {
    if (done(ids))
      return;
    move(forward);
    skip(ids, forward, skipErased);
  }

  OdDbObjectId current(const Ids& ids) const { return done(ids) ? OdDbObjectId() : ids[m_pos]; }

  bool seek(const Ids& ids, const OdDbObjectId& id)
  {
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id)
      {
        m_pos = i;
        return true;
      }
    m_pos = kDone;
    return false;
  }

private:
  static constexpr std::size_t kDone = static_cast<std::size_t>(-1);

  void move(bool forward) { m_pos = forward ? m_pos + 1 : (m_pos == 0 ? kDone : m_pos - 1); }

  void skip(const Ids& ids, bool forward, bool skipErased)
  {
    if (!skipErased)
      return;
    while (!done(ids) && ids[m_pos].isErased())
      move(forward);
  }

  std::size_t m_pos = kDone;
};
