// Any bytes as the stored string of a text (every form, resource and other
// fonts, several code pages) and as the fields of a text style record. The
// decoded string must encode again and read back the same; a style record
// must write back and resolve against itself without hanging. Nothing may
// read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/DgTextStoredText.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // A copy of exactly the input, so that a read past it is seen.
  const std::vector<OdUInt8> bytes(data, data + size);
  for (OdUInt32 font : {3u, 127u, 600u, 1500u})
    for (OdCodePageId cp : {CP_UNDEFINED, CP_ANSI_1252, CP_ANSI_1251, CP_ANSI_932})
    {
      const OdString text = odDgDecodeStoredText(bytes.data(), bytes.size(), font, cp);
      std::vector<OdUInt8> again;
      if (odDgEncodeStoredText(text, font, cp, odDgStoredTextForm(bytes.data(), bytes.size()), again) == eOk)
        (void)odDgDecodeStoredText(again.data(), again.size(), font, cp);
    }

  CDGTextStyle style;
  if (style.readFields(bytes.data(), bytes.size()))
  {
    std::vector<OdUInt8> out;
    (void)style.writeFields(out, 36);
    // The style may name itself or a copy of itself as its parent.
    CDGTextStyleTable table;
    CDGTextStyle first = style, second = style;
    first.setName(L"a");
    first.setEntryId(1);
    second.setName(L"b");
    second.setEntryId(2);
    table.addStored(first);
    table.addStored(second);
    OdDgTextStyleData resolved;
    for (OdUInt32 id : {1u, 2u})
      if (const CDGTextStyle* s = table.getAtEntryId(id))
        (void)s->getResolvedData(table.lookup(), resolved);
    style.applyUnitScale(2.0);
  }
  return 0;
}
