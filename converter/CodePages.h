#pragma once
// Code pages of drawings and the default font that suits each, from the
// built-in table or the site's map file "vt_codepage_map.csv" (columns
// "codepage" and "font") in the working folder, else in the program's folder.

#include <string>
#include <vector>

class CDrawingConverter;

const int kCodePageCount = 46;

// The table's name ("CP_ANSI_1251") and built-in font for a code page
// number; null outside 0..45.
const char* codePageName(int number);
const char* codePageFont(int number);

// Reads the map file; true with the font of the first row whose "codepage"
// field names the code page (ignoring ASCII case). False when no row matches
// or the file cannot be used; error then says why (empty for no match).
bool findCodePageFontInMap(const std::string& mapPath, const std::string& codePageName, std::string& font,
                           std::string& error);

// One line of comma-separated text: fields may be enclosed in double quotes
// (then they may hold commas, and "" stands for one quote); blanks and tabs
// around a field are dropped. False for an unterminated quote.
bool splitCsvLine(const std::string& line, std::vector<std::string>& fields);

// The default font for a drawing's code page: unchanged unless the current
// default is Arial (any case) and the number is 1..45; then the map file in
// mapFolder (when there is one and it names the code page), else the table.
std::string codePageDefaultFont(const std::string& currentDefault, int codePage, const std::string& mapFolder);

// The folder of the running program, with its closing '/'.
std::string programFolderPath();

// Sets the converter's default font for the drawing's code page; 0.
int ApplyCodePageDefaultFont(CDrawingConverter& converter, int codePage);
