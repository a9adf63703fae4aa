#pragma once

// The bound on the length of the addresses our page asks for. An address
// of many megabytes costs the main loop dearly before any handler of ours
// sees it: the engine copies and parses it again on the main thread for
// each message about the request, even one a content rule blocks. So our
// page's own frames never send one: a script run before the page's own
// hands any address beyond kSchemeMaxUrlBytes (as it will be sent, escapes
// counted) that the page gives to XMLHttpRequest, fetch, an element's
// src, href, data, poster or srcset (set as a property or an attribute)
// over to kRefusedUrlAddress instead, whose request the scheme answers 404
// with a line in the refusal log. Addresses in markup or style sheets are
// not looked at.

#include <string>

inline constexpr const char* kRefusedUrlAddress = "tarnwick://app/refused/long-url";

// The script, for every frame of our page, at the start of its document.
std::string pageUrlBoundScript();
