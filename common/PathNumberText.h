#pragma once
// Small path and number text routines. A separator is "/" or "\"; the
// backslash of a "\U+XXXX" character escape is not one.

#include <string>

#include "OdString.h"

int lastSeparatorPosition(const std::string& path);
int lastSeparatorPosition(const OdString& path);
bool firstSeparator(const char* text, char& separator);
const char* lastSeparator(const char* text);
bool isNumberText(const std::string& text);
bool isDigitsOnly(const std::string& text);
int digitsToInt(const std::string& text);
// Replaces every occurrence left to right; inserted text is never searched again.
std::string& replaceAll(std::string& text, const std::string& from, const std::string& to);
std::wstring replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);
int segmentsIntersect(double x1, double y1, double x2, double y2,
                      double x3, double y3, double x4, double y4,
                      double& x, double& y);
