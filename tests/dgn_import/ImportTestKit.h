// Ids for the import tests: drawing and DGN ids with chosen handles, made
// from stubs that the kit owns (no database needed for what only compares
// and stores ids).
#pragma once

#include <deque>

#include "OdDbObjectId.h"
#include "OdDbStub.h"
#include "database/DgElementId.h"

namespace importtest
{
class IdKit
{
public:
  OdDbObjectId dbId(OdUInt64 handle)
  {
    m_dbStubs.emplace_back(nullptr, OdDbHandle(handle));
    return OdDbObjectId(&m_dbStubs.back());
  }
  OdDgElementId dgId(OdUInt64 handle)
  {
    m_dgStubs.emplace_back();
    m_dgStubs.back().handle = handle;
    return OdDgElementId(&m_dgStubs.back());
  }

private:
  std::deque<OdDbStub> m_dbStubs;
  std::deque<OdDgElementStub> m_dgStubs;
};
} // namespace importtest
