// Feeds arbitrary native calls to the page's bridge: the first line is the
// function's name, the rest its arguments as JSON text. A name line that
// starts with "@" makes the call one that did not come from our top frame:
// the next byte picks what it carries (no secret, a wrong one, the secret
// from another origin or from a page of the data folder, arguments beyond
// the bound, or the secret and our origin from another window, a popup),
// the rest is the name.
// The client's server is a closed local port, so the requests fail at once;
// statements go to the recording page host. prepLaunch (the game data's
// load) is left out.

#include "shell/bridge/CocosV8Handler.h"
#include "shell/page/PageHost.h"

#include "platform/browser/BridgeDispatcher.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Bridge {
    Bridge() : handler(service, store) {
        const std::string closed = "http://127.0.0.1:1/";
        service.setSecureStorage(&store);
        service.setBaseUrls(closed, closed, closed, closed);
        setPageHost(&page);
        installBridgeDispatcher(handler);
    }
    BSecureStorage store;
    WebService service;
    RecordingPageHost page;
    CocosV8Handler handler;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Bridge bridge;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = bytes.find('\n');
    std::string function(bytes.substr(0, end));
    const std::string arguments(end == std::string_view::npos ? std::string_view()
                                                              : bytes.substr(end + 1));
    BridgeCall call{function, arguments, bridgeSecret(), "", false};
    if (function.size() >= 2 && function[0] == '@') {
        call.function = function.substr(2);
        switch (function[1] % 6) {
        case 0:
            call.secret.clear();
            break;
        case 1:
            call.secret.back() ^= 1;
            break;
        case 2:
            call.origin = "http://127.0.0.1:8080";
            break;
        case 3:
            call.origin = "tarnwick://data";
            break;
        case 4:
            call.origin = kBridgeOrigin;
            call.otherWindow = true;
            break;
        default:
            call.oversized = true;
            break;
        }
    }
    if (call.function == "prepLaunch")
        return 0;
    answerPageBridgeCall(call);
    return 0;
}
