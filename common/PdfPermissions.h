#pragma once
// The two-letter codes of the PDF access restrictions, shared by the DENY
// option and the JSON key "Deny".

#include <string>

class CParseCommandLine;

// Sets the restriction whose code ("Ed", "Co", ...) equals `code` ignoring
// case; false when no restriction has that code.
bool setPdfRestriction(CParseCommandLine& parameters, const std::string& code);

// Cuts the text into words at blanks, commas, tabs, line feeds and "(" and
// sets the restriction named by the first two characters of each word.
void setPdfRestrictionsFromText(CParseCommandLine& parameters, const std::string& text);
