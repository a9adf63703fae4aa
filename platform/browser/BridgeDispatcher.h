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
// another origin, is refused on the native side: it does nothing, answers
// {} and logs one line.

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

// The longest function name the road takes (the page's longest is 26).
inline constexpr size_t kBridgeMaxFunctionName = 64;

// A call as it arrived from a page.
struct BridgeCall {
    std::string function;  // decoded name
    std::string arguments; // decoded JSON text
    std::string secret;    // the secret header's value; empty: none
    std::string origin;    // the request's Origin header; empty: none
};

// Installs the dispatcher (an empty one answers every call with none).
void setBridgeDispatcher(BridgeDispatcher dispatcher);

// The origin of the interface page; calls may carry it or no Origin at all.
inline constexpr const char* kBridgeOrigin = "tarnwick://app";

// This run's secret (hex digits), drawn from the system's random source at
// the first use.
const std::string& bridgeSecret();

// The reply body of a call of the page: refused (none and one log line)
// unless it carries the run's secret and no foreign origin; else
// answerBridgeCall.
std::string answerPageBridgeCall(const BridgeCall& call);

// The reply body of a call whose arguments arrived as JSON text, made by
// the native side itself (or by a page call that passed its checks). A name
// that is not a plain identifier within the bound and text that is not a
// JSON array are answered with none and one log line, and the dispatcher is
// not asked.
std::string answerBridgeCall(const std::string& function, const std::string& argumentsJson);

// The script run at the start of the interface page's top frame, with the
// run's secret in it.
std::string bridgeUserScript();
