// A complex element of a type no class reads (a proxy, as the nested mask
// groups of files whose group class is not known are read), holding an
// attach path linkage with the given handles.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "elements/DgElement.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "tables/DgTables.h"

namespace dgntest
{
inline OdDgElementPtr newAttachPathProxy(const std::vector<OdUInt64>& attachPath)
{
  std::vector<OdUInt8> b(40, 0);
  const OdInt16 type = 200;
  std::memcpy(b.data() + 4, &type, 2);
  const OdUInt16 flags = 0x2000;
  std::memcpy(b.data() + 6, &flags, 2);
  const OdUInt32 words = static_cast<OdUInt32>((b.size() - 4) / 2);
  std::memcpy(b.data() + 8, &words, 4);
  std::memcpy(b.data() + 12, &words, 4);
  OdDgElementPtr e = odDgCreateElementFromRecord(b);
  EXPECT_TRUE(dynamic_cast<OdDgComplexProxyElement*>(e.get()));
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l = OdDgReferenceAttachPathLinkageImpl::createObject();
  for (OdUInt64 h : attachPath)
    l->addId(h);
  EXPECT_EQ(eOk, odDgAppendLinkage(*e, *l));
  return e;
}
} // namespace dgntest
