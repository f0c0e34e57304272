#pragma once
// Placeholder texts of drawings: a field name between "$$$" or "%%%" triples
// becomes the conversion date or time, the user, the source drawing's name or
// the value of a variable of the parameter file.

#include <string>

// The field name of a text that is a field, else empty.
std::string textFieldName(const std::string& content);

// The new text of a field; false when the text is no field or no rule or
// variable gives it a value. multiLine chooses the file-name form of
// "dwgspec": "A-101.dwg" for multiline text, prefix + "A-101%2Edwg" for
// single-line text.
bool substituteTextField(const std::string& content, bool multiLine, const std::string& inputFile,
                         const std::string& defaultPrefix, std::string& out);
