#include "platform/browser/BridgeDispatcher.h"

#include <cstdio>
#include <random>

namespace {

BridgeDispatcher& dispatcher() {
    static BridgeDispatcher instance;
    return instance;
}

// Letters, digits and underscores, not starting with a digit: every name
// the page's namespace can hold, and safe to write into a log line.
bool isFunctionName(const std::string& name) {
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
    if (given.size() != secret.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

} // namespace

void setBridgeDispatcher(BridgeDispatcher newDispatcher) {
    dispatcher() = std::move(newDispatcher);
}

const std::string& bridgeSecret() {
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
    if (!call.origin.empty() && call.origin != kBridgeOrigin) {
        std::fprintf(stderr, "bridge: refused a call from another origin\n");
        return "{}";
    }
    if (!sameSecret(call.secret, bridgeSecret())) {
        std::fprintf(stderr, "bridge: refused a call that did not come from the interface page\n");
        return "{}";
    }
    return answerBridgeCall(call.function, call.arguments);
}

std::string answerBridgeCall(const std::string& function, const std::string& argumentsJson) {
    if (!isFunctionName(function)) {
        std::fprintf(stderr, "bridge: refused a call whose function name is not a name\n");
        return "{}";
    }
    const nlohmann::json arguments = nlohmann::json::parse(argumentsJson, nullptr, false);
    if (!arguments.is_array()) {
        std::fprintf(stderr, "bridge: the arguments of %s are not a JSON array\n",
                     function.c_str());
        return "{}";
    }
    if (!dispatcher())
        return "{}";
    const std::optional<nlohmann::json> value = dispatcher()(function, arguments);
    if (!value)
        return "{}";
    return nlohmann::json{{"value", *value}}.dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace);
}

std::string bridgeUserScript() {
    return R"JS((function () {
  if (window.cef && window.cef.uiapp) return;
  var secret = ')JS" +
           bridgeSecret() + R"JS(';
  function call(name, args) {
    var request = new XMLHttpRequest();
    request.open('GET', 'tarnwick://app/bridge/' + encodeURIComponent(name) + '?' +
                 encodeURIComponent(JSON.stringify(args)), false);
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
