// Symbol names (layers, blocks, styles, layouts...): checking and repairing
// names that come from elsewhere (other formats, users) before they name a
// record.
#pragma once

#include "OdResult.h"
#include "OdString.h"

class OdDbDatabase;

namespace OdDbSymUtil
{
// Whether the name may name a record: not empty, at most 255 characters,
// no control character and none of < > / \ " : ; ? * | , = ` (a vertical
// bar passes when allowed).
bool isValidSymbolName(const OdString& name, bool allowVerticalBar = false);

// The name with every character a symbol name may not hold replaced by
// `substitute`: the characters above for drawings from R2000 on (and
// without a database); for older drawings everything but letters, digits,
// "$", "-" and "_", with letters upper-cased and the name cut to 31
// characters. A name that begins with a blank gets the substitute put
// before it when insertPrefixForLeadingSpaces is set; trailing blanks are
// dropped. eInvalidInput when the substitute is itself not allowed in a
// name; an empty name repairs to an empty name.
OdResult repairSymbolName(OdString& repaired, const OdString& name, const OdDbDatabase* pDb,
                          bool allowVerticalBar = false, OdChar substitute = L'_',
                          bool insertPrefixForLeadingSpaces = true);
} // namespace OdDbSymUtil
