#pragma once
// Trimming, replacing, splitting and list membership. White space is blank,
// tab, line feed, vertical tab, form feed and carriage return.

#include <string>
#include <vector>

#include "OdArray.h"
#include "OdString.h"

std::string& trimLeft(std::string& text);
std::string& trimRight(std::string& text);
std::string& trim(std::string& text);
std::string& trimWhitespace(std::string& text); // same as trim
std::wstring& trimLeft(std::wstring& text);
std::wstring& trimRight(std::wstring& text);
std::wstring& trim(std::wstring& text);
// Trims with the wide string's own white-space test; returns a copy.
OdString trim(OdString& text);
std::string toLowerCopy(std::string text);
std::wstring toLowerCopy(std::wstring text);

std::string replaceChar(std::string& text, char from, char to);
std::string removeWhitespace(std::string& text);
int removeBlanks(char* text);

// Cuts at every character of the delimiter set; empty pieces are kept.
int split(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiters);
int splitToList(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiters);
// Cuts at the delimiter text; an empty text gives no piece.
int split(OdArray<OdString>& pieces, const OdString& text, const OdString& delimiter);
// Pieces of a ";" list from the last to the first, upper-cased when asked.
void splitSemicolonList(OdString text, OdArray<OdString>& pieces, bool upperCase);
// Cuts at the delimiter text and keeps double-quoted phrases together.
int splitQuoted(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiter);

bool contains(const std::vector<int>& list, int value);
bool contains(const std::vector<double>& list, double value);
bool contains(const std::vector<std::string>& list, const std::string& value);
bool containsIgnoreCase(const std::vector<std::string>& list, const std::string& text);
int indexOfIgnoreCase(const std::vector<std::string>& list, const std::string& text);
bool findInList(const std::vector<std::string>& list, const std::string& text,
                std::vector<std::string>::const_iterator& position);
