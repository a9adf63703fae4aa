#pragma once

// The native call road: a page's `cef.uiapp.<fn>(args...)` becomes a
// synchronous request of "tarnwick://app/bridge/<fn>?<arguments as JSON>",
// answered on the main thread by the one registered dispatcher. The reply
// is a JSON object: {"value": ...} for a value, {} for none (the call then
// yields undefined).
//
// Only the interface page's own top frame holds the road: the script that
// defines `cef.uiapp` (a Proxy, so that any function name goes through) is
// put into that frame alone, and it carries a secret drawn once per run in
// a request header of every call. A call without the secret, or from
// another origin, or from any window but the interface page's, is refused
// on the native side: it does nothing, answers {} and logs one line (so many
// lines a few seconds at most, RefusalLog.h). So is a call whose name or
// arguments exceed the road's bounds, before any other work is done on it:
// the page's road sends arguments beyond the bound as a mere mark, and the
// native side looks at no more of a URL than the bound, so that a text of
// sixteen megabytes is refused as fast as a short one.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Answers one call: the function's name and its arguments (a JSON array);
// no value for none.
using BridgeDispatcher = std::function<std::optional<nlohmann::json>(
    const std::string& function, const nlohmann::json& arguments)>;

// The request header that carries the run's secret.
inline constexpr const char* kBridgeSecretHeader = "X-Tarnwick-Bridge";

// The road's bounds, far above what any page call needs (the longest name
// is 26 bytes; the longest texts are a password, a chat line cut to 141
// bytes and a popup's message cut to 256 characters).
inline constexpr size_t kBridgeMaxFunctionName = 64;         // bytes
inline constexpr size_t kBridgeMaxArgumentsText = 64 * 1024;  // the JSON text, bytes
inline constexpr size_t kBridgeMaxArgumentsQuery = 3 * kBridgeMaxArgumentsText; // encoded
inline constexpr size_t kBridgeMaxArguments = 16;             // values
inline constexpr size_t kBridgeMaxTextArgument = 16 * 1024;   // one text value, bytes
inline constexpr int kBridgeMaxNesting = 4;                   // arrays and objects in a value
// The query the page's road sends in place of arguments it found beyond
// kBridgeMaxArgumentsQuery itself: the call is refused as oversized without
// the text ever leaving the page.
inline constexpr const char* kBridgeOversizedQuery = "!";

// A call as it arrived from a page.
struct BridgeCall {
    std::string function;  // decoded name
    std::string arguments; // decoded JSON text
    std::string secret;    // the secret header's value; empty: none
    std::string origin;    // the request's Origin header; empty: none
    bool oversized = false; // the encoded arguments were beyond the bound: left undecoded
    bool otherWindow = false; // made in a web view other than the interface page's
};

// Installs the dispatcher (an empty one answers every call with none).
void setBridgeDispatcher(BridgeDispatcher dispatcher);

// The origin of the interface page; calls may carry it or no Origin at all.
inline constexpr const char* kBridgeOrigin = "tarnwick://app";

// This run's secret (hex digits), drawn from the system's random source at
// the first use.
const std::string& bridgeSecret();

// The reply body of a call of the page: refused (none and one log line,
// RefusalLog.h) unless it comes from the interface page's own window with
// the run's secret and no foreign origin and its arguments were not
// oversized; else answerBridgeCall.
std::string answerPageBridgeCall(const BridgeCall& call);

// The reply body of a call whose arguments arrived as JSON text, made by
// the native side itself (or by a page call that passed its checks). A name
// that is not a plain identifier within the bound, arguments beyond the
// bounds (checked on the text's size before it is parsed) and text that is
// not a JSON array are answered with none and one log line, and the
// dispatcher is not asked.
std::string answerBridgeCall(const std::string& function, const std::string& argumentsJson);

// The script run at the start of the interface page's top frame, with the
// run's secret in it.
std::string bridgeUserScript();
