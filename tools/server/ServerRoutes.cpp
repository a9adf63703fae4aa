/*
 * Provides the helpers that route handlers share: finding form parts and headers on a received
 * request, resolving a civ name, reading a game id, building escaped XML replies, the error and
 * busy replies, and the offset server clock. Handlers reach request data through RouteContext and
 * build bodies with xmlReply. addServerRoutes fills one path-keyed map by calling each area's
 * registration function in turn.
 */
#include "tools/server/ServerRoutes.h"

#include "rules/core/NoCase.h"
#include "service/ServiceReply.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

// A linear scan, so with a repeated name the earliest part wins.
const std::string* ReceivedRequest::field(std::string_view name) const {
    for (const FormPart& part : parts)
        if (part.name == name)
            return &part.value;
    return nullptr;
}

const std::string* ReceivedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalsNoCase(key, name))
            return &value;
    return nullptr;
}

std::string RouteContext::field(std::string_view name) const {
    const std::string* value = request.field(name);
    return value != nullptr ? *value : std::string();
}

std::string RouteContext::civName() const {
    const std::string name = field("civName");
    // Without content, "Rome2" comes back as given, while "New Rome" (a space) or a 33-character
    // name gives an empty string.
    if (civs == nullptr || civs->empty()) {
        const bool word = !name.empty() && name.size() <= 32 &&
                          std::all_of(name.begin(), name.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) != 0;
                          });
        return word ? name : std::string();
    }
    // Returns the list's own spelling, so a form value of "rome" against an entry "Rome" yields
    // "Rome".
    for (const std::string& civ : *civs)
        if (equalsNoCase(civ, name))
            return civ;
    return {};
}

bool gameIdField(const RouteContext& context, std::string_view name, int64_t& id) {
    const std::string* text = context.request.field(name);
    // A missing part, text that parseDecimal refuses, and 0 or a negative value all give false.
    return text != nullptr && parseDecimal(*text, id) && id > 0;
}

namespace {

// Only these four characters are replaced; an apostrophe passes through, which suits xmlReply
// because it wraps attribute values in double quotes.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::string xmlReply(std::string_view root,
                     const std::vector<std::pair<std::string, std::string>>& attributes,
                     std::string_view text) {
    std::string out = "<";
    out += root;
    for (const auto& [name, value] : attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value);
        out += '"';
    }
    // Empty text gives a self-closed element, so xmlReply("Error") is "<Error/>".
    if (text.empty())
        return out + "/>";
    out += '>';
    appendEscaped(out, text);
    return out + "</" + std::string(root) + ">";
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    appendEscaped(out, text);
    return out;
}

ServerReply errorReply(std::string_view text) {
    // An error is still HTTP 200 with an Error element; only busyReply uses another status.
    return {200, xmlReply("Error", {}, text)};
}

ServerReply busyReply() {
    return {503, xmlReply("Error", {}, "ServerBusy")};
}

int64_t serverClock(ServerDatabase& database) {
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // strtoll reads a setting that is not a number as 0, and "-3600" puts the clock an hour back.
    return now + std::strtoll(database.setting("clockOffset", "0").c_str(), nullptr, 10);
}

void addServerRoutes(ServerRoutes& routes) {
    addClockRoutes(routes);
    addAccountRoutes(routes);
    addNewsRoutes(routes);
    addGameRoutes(routes);
    addMatchRoutes(routes);
    addChatRoutes(routes);
}
