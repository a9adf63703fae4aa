/*
 * Checks each native call made by the page and, if it passes, hands it to the one dispatcher
 * installed with setBridgeDispatcher, returning the reply body. answerPageBridgeCall checks where
 * the call came from and its secret. answerBridgeCall then checks the name and the size and shape
 * of the arguments, and only after that asks the dispatcher. Every refusal answers {} and logs a
 * line. bridgeSecret draws the secret once, and bridgeUserScript puts it into the page script that
 * sends it as a header.
 */
#include "platform/browser/BridgeDispatcher.h"

#include "platform/browser/RefusalLog.h"

#include <cstdio>
#include <random>

namespace {

// A function-local static, so setBridgeDispatcher and the answering functions share one instance
// whichever is used first.
BridgeDispatcher& dispatcher() {
    static BridgeDispatcher instance;
    return instance;
}

// Letters, digits and underscores, not starting with a digit: every name
// the page's namespace can hold, and safe to write into a log line.
bool isFunctionName(const std::string& name) {
    // For example "ab_1" passes, while "1ab", "a-b" and a 65-byte name fail.
    if (name.empty() || name.size() > kBridgeMaxFunctionName ||
        (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// Compares without stopping at the first difference.
bool sameSecret(const std::string& given, const std::string& secret) {
    // Timing reveals only whether the lengths differ; for equal lengths the whole loop always
    // runs.
    if (given.size() != secret.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

// Callers pass only names that passed isFunctionName, so the log line holds identifier characters
// only.
void refuseOversized(const std::string& function) {
    logRefusal("bridge: refused a call of " + function + ": its arguments are beyond the bounds");
}

// The arguments of a call within the bounds, or a discarded value.
nlohmann::json parseArguments(const std::string& text, bool& withinBounds) {
    // The size test comes before parsing, so oversized text is never parsed.
    withinBounds = text.size() <= kBridgeMaxArgumentsText;
    if (!withinBounds)
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // Exceptions are off: malformed text yields a discarded value, which is not an array and so is
    // refused by the caller. The callback keeps every element and only records a breach: a depth
    // above 4 or a string value above 16 KB.
    nlohmann::json arguments = nlohmann::json::parse(
        text,
        [&withinBounds](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
            if (depth > kBridgeMaxNesting ||
                (event == nlohmann::json::parse_event_t::value && value.is_string() &&
                 value.get_ref<const std::string&>().size() > kBridgeMaxTextArgument))
                withinBounds = false;
            return true;
        },
        false);
    // The count bound applies to the top-level array only.
    if (arguments.is_array() && arguments.size() > kBridgeMaxArguments)
        withinBounds = false;
    return arguments;
}

} // namespace

void setBridgeDispatcher(BridgeDispatcher newDispatcher) {
    dispatcher() = std::move(newDispatcher);
}

const std::string& bridgeSecret() {
    // The static's initialiser runs once, even with concurrent first callers, giving 32 hex digits
    // from four 32-bit draws.
    static const std::string secret = [] {
        std::random_device source; // the kernel's random source
        std::string text;
        for (int i = 0; i < 4; ++i) {
            char word[9];
            std::snprintf(word, sizeof word, "%08x", unsigned(source()));
            text += word;
        }
        return text;
    }();
    return secret;
}

std::string answerPageBridgeCall(const BridgeCall& call) {
    // Each refusal returns before the next check, so the secret is compared only for calls from
    // the interface window with an accepted origin.
    if (call.otherWindow) {
        logRefusal("bridge: refused a call from a window other than the interface page's");
        return "{}";
    }
    if (!call.origin.empty() && call.origin != kBridgeOrigin) {
        logRefusal("bridge: refused a call from another origin");
        return "{}";
    }
    if (!sameSecret(call.secret, bridgeSecret())) {
        logRefusal("bridge: refused a call that did not come from the interface page");
        return "{}";
    }
    // An oversized call's name is logged only if it is a plain name; otherwise a generic line
    // keeps arbitrary text out of the log.
    if (call.oversized) {
        if (isFunctionName(call.function))
            refuseOversized(call.function);
        else
            logRefusal("bridge: refused a call whose function name is not a name");
        return "{}";
    }
    return answerBridgeCall(call.function, call.arguments);
}

std::string answerBridgeCall(const std::string& function, const std::string& argumentsJson) {
    if (!isFunctionName(function)) {
        logRefusal("bridge: refused a call whose function name is not a name");
        return "{}";
    }
    bool withinBounds = true;
    const nlohmann::json arguments = parseArguments(argumentsJson, withinBounds);
    if (!withinBounds) {
        refuseOversized(function);
        return "{}";
    }
    if (!arguments.is_array()) {
        logRefusal("bridge: the arguments of " + function + " are not a JSON array");
        return "{}";
    }
    // With no dispatcher installed, a valid call answers none without a log line.
    if (!dispatcher())
        return "{}";
    const std::optional<nlohmann::json> value = dispatcher()(function, arguments);
    if (!value)
        return "{}";
    // The output is compact, and invalid UTF-8 in the value is replaced instead of making dump
    // throw.
    return nlohmann::json{{"value", *value}}.dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace);
}

std::string bridgeUserScript() {
    // The script does nothing if cef.uiapp already exists. The secret is hex digits only, so it is
    // spliced into the JavaScript string without escaping. The Proxy answers undefined for 'then'
    // so the object is not taken for a promise. A failed request, a status other than 200 or a
    // reply that does not parse gives undefined.
    return R"JS((function () {
  if (window.cef && window.cef.uiapp) return;
  var secret = ')JS" +
           bridgeSecret() + R"JS(';
  function call(name, args) {
    var query = encodeURIComponent(JSON.stringify(args));
    // Arguments beyond the bound never leave the page: the call says so.
    if (query.length > )JS" + std::to_string(kBridgeMaxArgumentsQuery) + R"JS() query = ')JS" +
           kBridgeOversizedQuery + R"JS(';
    var request = new XMLHttpRequest();
    request.open('GET', 'tarnwick://app/bridge/' + encodeURIComponent(name) + '?' + query, false);
    request.setRequestHeader(')JS" +
           kBridgeSecretHeader + R"JS(', secret);
    try { request.send(null); } catch (e) { return undefined; }
    if (request.status !== 200) return undefined;
    try {
      var reply = JSON.parse(request.responseText);
      return ('value' in reply) ? reply.value : undefined;
    } catch (e) { return undefined; }
  }
  var uiapp = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string' || name === 'then') return undefined;
      return function () { return call(name, Array.prototype.slice.call(arguments)); };
    }
  });
  window.cef = window.cef || {};
  window.cef.uiapp = uiapp;
})();
)JS";
}
