#pragma once
// Text kinds side by side: SDK wide strings (OdString, 32-bit codes), narrow
// UTF-8 std::string, and single-byte Latin-1. Case changes touch ASCII only.

#include <string>
#include <vector>

#include "OdString.h"

// Encodings. odStringToUtf8 gives the bytes of a file name taken in with
// odFileNameToString back as they were, even where they are not UTF-8.
std::string odStringToUtf8(const OdString& text);
std::string utf32ToUtf8(const std::wstring& text);
void utf32ToUtf8(const std::wstring& text, std::string& out);
OdString utf8ToOdString(const std::string& text);
std::string utf8ToLatin1(const std::string& text);
std::string latin1ToUtf8(const std::string& text);
std::string wideToNarrow(const wchar_t* text);

// Case and comparison.
void toUpperCase(std::string& text);
void toLowerCase(std::string& text);
char* upperCaseBuffer(char* text);
char* lowerCaseBuffer(char* text);
void toLowerCaseWide(std::wstring& text);
bool equalsIgnoreCase(const std::string& a, const std::string& b);
bool equalsWideText(const std::wstring& a, const std::wstring& b);
bool isLetter(char c);
bool isLetter(int c);
bool isUpperLetter(char c);
bool isUpperLetter(int c);
bool isLowerLetter(char c);
bool isLowerLetter(int c);
bool hasNonLatin1(const OdString& text);

// Accent folding; true when the text changed.
bool foldAccentsUtf8(OdString& text);
bool foldAccentsLatin1(std::string& text);

// Splitting, filling, numbers, environment, colour.
bool splitAtChar(const std::string& text, std::vector<std::string>& pieces, char delimiter);
void fillText(char* buffer, int count, char c);
std::string intToString(int value);
std::string intToText(int value);
std::string formatInteger(int value); // same as intToText
std::string doubleToString(double value);
bool getEnvString(const char* name, std::string& value);
const char* getEnvText(const char* name);
int rgbToCmyk(int red, int green, int blue, double& c, double& m, double& y, double& k);
