// Text conversions of the kit: code point lists from and to UTF-8, and PDF
// text strings (PDFDocEncoding, or UTF-16BE with a byte-order mark when a
// character has no PDFDocEncoding code).
#pragma once

#include <list>
#include <string>

class UnicodeString
{
public:
  typedef std::list<unsigned long> ULongList;

  UnicodeString() = default;

  // Malformed UTF-8 never fails: each byte that does not start a valid
  // sequence becomes U+FFFD, so hostile text cannot stop a page.
  UnicodeString& FromUTF8(const std::string& utf8);
  // Code points beyond U+10FFFF and surrogates are written as U+FFFD.
  std::string ToUTF8() const;

  const ULongList& GetUnicodeList() const { return codes; }
  ULongList& GetUnicodeList() { return codes; }

private:
  ULongList codes;
};

class PDFTextString
{
public:
  PDFTextString() = default;
  // Takes the bytes as they stand, as PDFDocEncoding or as UTF-16BE with BOM.
  explicit PDFTextString(const std::string& bytes) : text(bytes) {}

  PDFTextString& FromUTF8(const std::string& utf8);
  std::string ToUTF8String() const;

  const std::string& ToString() const { return text; }
  bool IsEmpty() const { return text.empty(); }

  // The string as a PDF string token: a literal "(...)" with "(", ")" and "\"
  // escaped and control bytes written as octal escapes, so no text can end
  // the string early or inject operators.
  std::string ToLiteral() const;

private:
  std::string text;
};
