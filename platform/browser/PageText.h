#pragma once

// Texts placed into statements run in the page. Every text a statement
// carries goes between quotes through escapedForPage (or the quoting forms
// below), so that the page receives exactly the same string whatever it
// holds: the one helper for every statement the native side builds, the
// browser layer's own included.

#include <string>
#include <string_view>

// The text escaped for a JavaScript string literal in either kind of
// quotes: backslash and both quotes get a backslash, control characters
// become \n, \r, \t or \u00XX, U+2028 and U+2029 become \u2028 and \u2029,
// and "</" becomes "<\/" so the text cannot close a script element.
std::string escapedForPage(std::string_view text);
// The escaped copy of text between single quotes, or double quotes: one
// argument of a page call.
std::string singleQuotedForPage(std::string_view text);
std::string doubleQuotedForPage(std::string_view text);
