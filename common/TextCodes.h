#pragma once
// Text of drawings as the output devices receive it: control codes rewritten
// into characters, 8-bit codes of the Windows Latin-1 page into Unicode, and
// the code page that a big font's text is read in.

#include <string>

// The Unicode character of a code of Windows code page 1252; codes the page
// leaves undefined, and codes from 256 on, stay as they are.
wchar_t cp1252ToUnicode(unsigned code);

// A text "-X-..." with an upper-case letter X becomes dash, X, blank, dash
// followed by the rest of the text; true when it was rewritten.
bool rewriteDashLetterMarker(std::wstring& text);

// Rewrites the control codes of a text (escaped parentheses, "%%" codes,
// "\U+" escapes, "|a"/"|e", leading ",n;" prefixes); underline reports
// "%%U". Numeric codes "%%nnn" up to 255 are read as code page 1252.
std::wstring cleanTextCodes(const std::wstring& text, bool& underline);

// The code page number (of the code page table) of a big font by its kind
// as the font services classify it: 1 Japanese, 2 traditional Chinese,
// 3 Korean, 4 Korean Johab, 5 simplified Chinese; 0 for any other kind.
int codePageOfBigFontKind(int kind);
