#pragma once

// What the loopback server answers in real mode: one handler per service
// path, run in one database transaction per request. Each area of the
// service registers its paths in its own ServerRoutes_<area>.cpp, and
// addServerRoutes lists the areas.

#include "tools/server/ServerDatabase.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One part of a multipart form, as it arrived.
struct FormPart {
    std::string name;
    std::string value;
};

// A request as the server received it.
struct ReceivedRequest {
    std::string method;
    std::string path; // with its leading '/'
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<FormPart> parts; // in arrival order
    std::string peer;            // the peer's address

    // The first part of that name; null when absent.
    const std::string* field(std::string_view name) const;
    // The first header of that name, compared ignoring case; null when absent.
    const std::string* header(std::string_view name) const;
};

struct RouteContext;

struct ServerReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml";
    // When set, run once the request's transaction has committed, outside
    // the database's lock, to build the body from what the handler read:
    // long replies (a state's base64, a list) hold up no other player.
    std::function<void(ServerReply&)> finish = nullptr;
    // When set, run once the request's transaction has committed, outside
    // the database's lock, for work that would hold up every other request
    // (a turn played again by the rules); the handler it gives then runs in
    // a transaction of its own, and its reply is the request's.
    std::function<std::function<ServerReply(RouteContext&)>()> outside = nullptr;
};

// An XML reply: the root element with attributes and text, escaped.
std::string xmlReply(std::string_view root,
                     const std::vector<std::pair<std::string, std::string>>& attributes = {},
                     std::string_view text = {});
// The "Error" reply with its text.
ServerReply errorReply(std::string_view text);
// text with '&', '<', '>' and '"' escaped (XML and HTML alike).
std::string escapeMarkup(std::string_view text);

class ServerBot;
struct PreparedPassword;

struct RouteContext {
    const ReceivedRequest& request;
    ServerDatabase& database;
    // The opponent bot; null when the server runs without one.
    ServerBot* bot = nullptr;
    // The civ names a game may take; null or empty: the server has no
    // content, and a name is only checked for its form.
    const std::vector<std::string>* civs = nullptr;
    // The request's password work, done before its transaction; null when
    // none was done.
    const PreparedPassword* password = nullptr;
    // Holds bytes of the server's budget of long replies for this request
    // until its reply has been taken: a route that builds a long reply
    // reserves what building it takes before it reads what it is built
    // from. False (nothing more held) when the budget has not that much
    // left; null: no budget, every reservation holds.
    std::function<bool(size_t bytes)> reserveReply = nullptr;

    // reserveReply, when there is one.
    bool holdReply(size_t bytes) const { return !reserveReply || reserveReply(bytes); }

    // The form part of that name; empty when absent.
    std::string field(std::string_view name) const;
    // The civ the form part "civName" names, as the content spells it (ASCII
    // case ignored); empty when it names none. Without content, a name of 1
    // to 32 letters and digits.
    std::string civName() const;
};

// The form part of that name as a game id: a whole decimal number above 0.
bool gameIdField(const RouteContext& context, std::string_view name, int64_t& id);

using RouteHandler = std::function<ServerReply(RouteContext&)>;
// Path without its leading '/' to handler.
using ServerRoutes = std::map<std::string, RouteHandler, std::less<>>;

// The reply a request gets when the server has no room for it now.
ServerReply busyReply();

// Whether an option text (Server.cfg) would have the client send its turns
// as turn records: its "SubmitTurnVersion" above 2, read as the client
// reads it. The server refuses that form, so it never hands out such a
// text.
bool selectsTurnRecords(std::string_view optionText);

// The server clock in seconds: the system clock plus the setting
// "clockOffset" (seconds, 0 when unset).
int64_t serverClock(ServerDatabase& database);

void addServerRoutes(ServerRoutes& routes);
void addClockRoutes(ServerRoutes& routes);
void addAccountRoutes(ServerRoutes& routes);
void addNewsRoutes(ServerRoutes& routes);
void addGameRoutes(ServerRoutes& routes);
void addMatchRoutes(ServerRoutes& routes);
void addChatRoutes(ServerRoutes& routes);
