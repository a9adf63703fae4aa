#pragma once

// Addresses that leave the client for the desktop's browser: the page's
// openExternalLink and the links of the news that would open a window. Only
// web addresses go; nothing else is opened, as a file, a program or a page
// of ours.

#include <functional>
#include <string>
#include <string_view>

// How an external address is opened. The default starts "xdg-open" with the
// address as its one argument (no shell); tests install a recorder.
using LinkOpener = std::function<void(const std::string& address)>;
// Installs opener; an empty one restores the default.
void setLinkOpener(LinkOpener opener);
// Whether the address may be opened: it begins "http://" or "https://" and
// holds no control characters.
bool isOpenableLink(std::string_view address);
// Opens an openable address with the opener; false (and nothing opened)
// for any other. With the default opener, notOpened (when given) runs, on
// another thread, when no program could open the address: "xdg-open" is
// missing or found nothing to open it with (a non-zero exit).
bool openExternalLink(const std::string& address, std::function<void()> notOpened = {});
