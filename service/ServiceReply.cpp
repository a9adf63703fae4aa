/*
 * Turns a performed ServerRequest into a parsed XML reply and maps its root element to result
 * codes. It also parses decimals that must fill the whole text. The reply text is taken from the
 * request and parsed under a source label that names only the endpoint path. The first element
 * node becomes the root that rootIs, attribute and result read.
 */
#include "service/ServiceReply.h"

#include "service/ServerRequest.h"

#include "content/XmlSource.h"

#include <charconv>

namespace {

template <class Number> bool parseWhole(std::string_view text, Number& out) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Only a text read to its end counts: "12x", "", " 12" and a value out of the type's range all
    // fail, and out then keeps its old value.
    if (text.empty() || error != std::errc() || ptr != end)
        return false;
    out = value;
    return true;
}

template <class Number> bool attributeWhole(const XmlNode& root, const char* name, Number& out) {
    const XmlAttribute* found = xmlFindAttribute(&root, name);
    return found != nullptr &&
           parseWhole(std::string_view(found->value(), found->value_size()), out);
}

// The endpoint a reply answers, as its parse reports name it: the request's
// path, without the address's host and query (a query may carry a key).
std::string endpointOf(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos)
        return "/";
    // For a URL whose path is /Game/getGameList followed by a query, this gives
    // "/Game/getGameList". With no '?' or '#', npos makes substr run to the end.
    return url.substr(start, url.find_first_of("?#", start) - start);
}

} // namespace

bool parseDecimal(std::string_view text, int32_t& out) {
    return parseWhole(text, out);
}

bool parseDecimal(std::string_view text, int64_t& out) {
    return parseWhole(text, out);
}

bool replyAttributeDecimal(const XmlNode& root, const char* name, int32_t& out) {
    return attributeWhole(root, name, out);
}

bool replyAttributeDecimal(const XmlNode& root, const char* name, int64_t& out) {
    return attributeWhole(root, name, out);
}

ServiceReply::ServiceReply(ServerRequest& request, bool delivered) : mDelivered(delivered) {
    if (!mDelivered)
        return;
    mHolder.takeText(request.response());
    // A reply is never quoted: it may carry the account's keys.
    const XmlSource source("reply of " + endpointOf(request.url()), false);
    XmlNode* first = nullptr;
    // A reply that does not parse leaves the root unset here.
    if (!mHolder.parse(first))
        return;
    // Skips a declaration, comments and text before the root.
    mRoot = mHolder.document().first_node();
    while (mRoot != nullptr && mRoot->type() != rapidxml::node_element)
        mRoot = mRoot->next_sibling();
}

bool ServiceReply::rootIs(std::string_view name) const {
    return mRoot != nullptr && xmlNameEquals(mRoot, name);
}

bool ServiceReply::rootTextIs(std::string_view text) const {
    return mRoot != nullptr && xmlValueEquals(mRoot, text);
}

const char* ServiceReply::attribute(const char* name) const {
    if (mRoot == nullptr)
        return nullptr;
    const XmlAttribute* found = xmlFindAttribute(mRoot, name);
    return found != nullptr ? found->value() : nullptr;
}

// An undelivered request never reached the parser; checking it first tells it apart from a
// delivered reply whose root is unexpected.
int ServiceReply::result(std::string_view successRoot, const ReplyCodes& codes) const {
    if (!mDelivered)
        return codes.noReply;
    if (rootIs(successRoot))
        return codes.success;
    if (rootIs("Error"))
        return codes.error;
    return codes.other;
}

int ServiceReply::notLoggedInResult(std::string_view successRoot) const {
    if (rootIs(successRoot))
        return cReplySuccess;
    // An Error root whose text is anything other than NotLoggedIn counts as other, not as error.
    return rootIs("Error") && rootTextIs("NotLoggedIn") ? cReplyError : cReplyOther;
}

// request() runs as a constructor argument, before ServiceReply's constructor, so the reply always
// reads the finished response.
PerformedRequest::PerformedRequest(ServerRequest& request) : reply(request, request()) {}
