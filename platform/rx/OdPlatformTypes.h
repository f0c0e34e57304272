// Fixed-width integer names used by every floor of the platform and by the
// file readers, which map record fields byte for byte onto them.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t OdInt8;
typedef std::uint8_t OdUInt8;
typedef std::int16_t OdInt16;
typedef std::uint16_t OdUInt16;
typedef std::int32_t OdInt32;
typedef std::uint32_t OdUInt32;
typedef std::int64_t OdInt64;
typedef std::uint64_t OdUInt64;
typedef std::intptr_t OdIntPtr;
typedef std::uintptr_t OdUIntPtr;

// Text is kept as UTF-32 code points; wchar_t is 32 bits wide on every
// platform this program runs on, which the static_assert below guards.
typedef wchar_t OdChar;
static_assert(sizeof(OdChar) == 4, "OdChar must hold a full Unicode code point");

typedef unsigned char OdByte;
typedef double OdDouble;
