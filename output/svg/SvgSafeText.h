#pragma once
// Texts from the drawing on their way into the viewer SVG: attribute values
// and character data, link targets, CSS font family names and the bodies of
// the comments that carry the pages of a unified file.

#include <string>

#include "OdString.h"

// XML text for an attribute value or character data. A text that arrives with
// its ampersands already written as "&amp;" keeps them single; every other
// markup character becomes an entity and characters XML cannot carry are
// dropped.
std::string SvgXmlText(const std::string& utf8);

// True for a link that a browser would run as a script or that carries its own
// content (javascript:, vbscript:, data:), compared the way browsers read the
// scheme: ignoring case, leading blanks and embedded control characters.
bool IsScriptLink(const std::string& utf8Link);

// A font family name made harmless inside a style attribute: characters that
// would end the declaration, the attribute or the rule are removed, and the
// rest is valid UTF-8 without characters XML cannot carry.
std::string CssFamilyName(const std::string& utf8Name);

// The text of an XML comment body: "--" may not appear inside a comment and a
// body may not end in "-", so such hyphens become character references, which
// the viewer turns back into hyphens when it takes the page out of the comment.
std::string CommentBodyText(const std::string& text);

// The content of a text made only of printable ASCII characters without
// markup or escapes (most texts of a drawing): the text without its leading
// and trailing blanks, which is what both devices' general content rules give
// for it. False, and content unchanged, for every other text.
bool PlainTextContent(const OdString& text, std::string& content);
