// Code pages known to the platform. The enumerator values are the numbers
// stored in drawings (the DWGCODEPAGE setting and the DGN font tables), so
// their order is fixed.
#pragma once

#include "OdPlatformTypes.h"

enum OdCodePageId
{
  CP_UNDEFINED = 0,
  CP_ASCII = 1,
  CP_8859_1 = 2,
  CP_8859_2 = 3,
  CP_8859_3 = 4,
  CP_8859_4 = 5,
  CP_8859_5 = 6,
  CP_8859_6 = 7,
  CP_8859_7 = 8,
  CP_8859_8 = 9,
  CP_8859_9 = 10,
  CP_DOS437 = 11,
  CP_DOS850 = 12,
  CP_DOS852 = 13,
  CP_DOS855 = 14,
  CP_DOS857 = 15,
  CP_DOS860 = 16,
  CP_DOS861 = 17,
  CP_DOS863 = 18,
  CP_DOS864 = 19,
  CP_DOS865 = 20,
  CP_DOS869 = 21,
  CP_DOS932 = 22,
  CP_MACINTOSH = 23,
  CP_BIG5 = 24,
  CP_KSC5601 = 25,
  CP_JOHAB = 26,
  CP_DOS866 = 27,
  CP_ANSI_1250 = 28,
  CP_ANSI_1251 = 29,
  CP_ANSI_1252 = 30,
  CP_GB2312 = 31,
  CP_ANSI_1253 = 32,
  CP_ANSI_1254 = 33,
  CP_ANSI_1255 = 34,
  CP_ANSI_1256 = 35,
  CP_ANSI_1257 = 36,
  CP_ANSI_874 = 37,
  CP_ANSI_932 = 38,
  CP_ANSI_936 = 39,
  CP_ANSI_949 = 40,
  CP_ANSI_950 = 41,
  CP_ANSI_1361 = 42,
  CP_ANSI_1200 = 43,
  CP_ANSI_1258 = 44,
  CP_UTF_8 = 45,
  CP_CNT = 46
};

// "CP_ANSI_1252" for CP_ANSI_1252; null for a value outside the enumeration.
const char* odCodePageName(OdCodePageId id);

// The enumerator whose name equals `name` ignoring ASCII case; CP_UNDEFINED
// with found = false when there is none.
OdCodePageId odCodePageFromName(const char* name, bool* found = nullptr);

// True when texts of this page can be converted (every enumerator except
// CP_UNDEFINED, which means "the default conversion", and out-of-range ids).
bool odIsValidCodePage(OdCodePageId id);

// True for pages whose characters take more than one byte (DBCS pages and
// UTF-8); false for single-byte pages.
bool odIsMultiByteCodePage(OdCodePageId id);

// The page narrow text is written in when no page is named: UTF-8. Reading
// narrow text with no page named (CP_UNDEFINED) takes well-formed UTF-8 as
// UTF-8 and anything else as Windows-1252, whose five unused bytes decode to
// the Latin-1 control characters, so no byte of an old 8-bit text is lost.
OdCodePageId odDefaultCodePage();

// Windows code page number (1252, 932, 65001, ...) of an id, 0 when none.
unsigned odCodePageToWindowsNumber(OdCodePageId id);
// The id of a Windows code page number; CP_UNDEFINED when there is none.
OdCodePageId odCodePageFromWindowsNumber(unsigned number);
