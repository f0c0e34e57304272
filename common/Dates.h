#pragma once
// Date stamps, hexadecimal and padded numbers, random texts (from a generator
// seeded by the system's random source).

#include <string>

std::string currentDateTimeText();          // "%Y-%m-%d-%H%M%S", local time
std::string toHexText(const std::string& text);
std::string formatHex4(int value);
std::string formatPadded(int value, int width, char fill);
// A whole number from low to high, both included (low <= high).
int randomNumber(int low, int high);
char randomLetter();
char randomLetterOrDigit();
char randomCharacter();                     // same as randomLetterOrDigit
std::string randomText(int length, bool anyCharacter);
