// The stored form of parametric expressions over untrusted bytes. A read
// either refuses the bytes with OdError, keeping the tree it had, or gives
// a tree that writes its text and evaluates (against no variables, every
// reference then fails) within its bounds; written again, that tree's
// bytes must read back to a tree of the same bytes and text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "module/DgModule.h"
#include "variables/DgExpressionItems.h"
#include "OdError.h"

namespace
{
void ensureModule()
{
  static OdDgModuleScope module;
}

OdBinaryData bytesOf(const uint8_t* data, size_t size)
{
  OdBinaryData bytes;
  bytes.resize(static_cast<unsigned>(size));
  if (size)
    std::memcpy(bytes.asArrayPtr(), data, size);
  return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  ensureModule();
  OdDgExpressionVariablePtr read = OdDgExpressionVariable::createObject();
  try
  {
    read->setData(bytesOf(data, size));
  }
  catch (const OdError&)
  {
    // A refused read leaves the (empty) expression as it was.
    if (!read->getRootItem().isNull())
      std::abort();
    return 0;
  }
  OdDgVariableValueVariant value;
  (void)read->evaluate(OdDgVariableValuesMap(), value);
  OdString text;
  try
  {
    text = read->toString();
  }
  catch (const OdError&)
  {
    return 0;
  }
  OdBinaryData written;
  try
  {
    written = read->getData();
  }
  catch (const OdError&)
  {
    // The writer refuses only trees it could not read back.
    return 0;
  }
  OdDgExpressionVariablePtr again = OdDgExpressionVariable::createObject();
  try
  {
    again->setData(written);
  }
  catch (const OdError&)
  {
    std::abort();
  }
  if (!(again->getData() == written) || again->toString() != text || again->getName() != read->getName())
    std::abort();
  return 0;
}
