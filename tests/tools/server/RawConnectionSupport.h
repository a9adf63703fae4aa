#pragma once

// Talking to the loopback server over a bare socket, as a hostile client
// does: any header, any framing, from any loopback source address. A signed
// form is built as the client builds it (device, authKey, the fields, ver, t,
// h), so that the request reaches its route.

#include "service/RequestHash.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A connection to the server from source (any address of 127/8, which the
// server tells apart); -1 on failure.
inline int connectTo(int port, const char* source = "127.0.0.1") {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    close(fd);
    return -1;
}

inline bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// True once the server has answered or closed the connection.
inline bool serverEnded(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

struct RawReply {
    int status = 0; // 0: no reply
    std::string head;
    std::string body;

    // The value of the first header of that name (exact case); empty when
    // absent.
    std::string header(std::string_view name) const {
        const std::string key = "\r\n" + std::string(name) + ": ";
        const size_t at = head.find(key);
        if (at == std::string::npos)
            return {};
        const size_t start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// Reads one reply: until its Content-Length is in, the peer closes or
// timeout passes.
inline RawReply readRawReply(int fd, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string data;
    RawReply reply;
    // The head is looked for until it is in, then only the length counts
    // (a large reply is not searched again at every read).
    size_t end = std::string::npos;
    std::string length;
    for (;;) {
        if (reply.head.empty() && (end = data.find("\r\n\r\n")) != std::string::npos) {
            reply.head = data.substr(0, end);
            reply.status = std::atoi(data.c_str() + 9);
            length = reply.header("Content-Length");
        }
        if (!reply.head.empty() && !length.empty() && data.size() - end - 4 >= std::stoull(length))
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[65536];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    if (!reply.head.empty())
        reply.body = data.substr(reply.head.size() + 4);
    return reply;
}

using RawFields = std::vector<std::pair<std::string, std::string>>;

constexpr const char* cRawBoundary = "RawBoundary7f3a";

// A multipart body of those fields, in order.
inline std::string multipartBody(const RawFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += std::string("--") + cRawBoundary +
                "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                "\r\n";
    return body + "--" + cRawBoundary + "--\r\n";
}

// The multipart body of a request signed with authKey, own fields between
// the identity and the signature as the client sends them.
inline std::string signedBody(const std::string& authKey, const RawFields& own) {
    std::string hash;
    computeRequestHash("device-01", authKey, 1234, hash);
    RawFields fields = {{"device", "device-01"}, {"authKey", authKey}};
    fields.insert(fields.end(), own.begin(), own.end());
    fields.insert(fields.end(), {{"ver", "1"}, {"t", "1234"}, {"h", hash}});
    return multipartBody(fields);
}

// A whole POST of body to path with the extra header lines (each ending in
// "\r\n").
inline std::string postText(const std::string& path, const std::string& body,
                            const std::string& extraHeaders = {}) {
    return "POST /" + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" +
           cRawBoundary + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

// Sends request on a new connection from source and reads the reply.
inline RawReply rawExchange(int port, const std::string& request, const char* source = "127.0.0.1") {
    const int fd = connectTo(port, source);
    if (fd < 0)
        return {};
    RawReply reply;
    // Every caller expects an answer, so only a failing case waits this long;
    // a sanitized server decoding a large body on a busy machine can take
    // more than the default.
    if (sendAll(fd, request))
        reply = readRawReply(fd, std::chrono::seconds(120));
    close(fd);
    return reply;
}
