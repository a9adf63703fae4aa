#pragma once

// Where one request ends in the bytes a connection sends, found as they
// arrive and the way httplib reads them: the request line and the header
// lines up to the first empty one ("\r\n"), then, for a POST, a body of its
// Content-Length or in chunks (Transfer-Encoding "chunked", no trailer). No
// other method has a body here. Framing headers a proxy in front could read
// otherwise end the request at its head, refused (RFC 9112 sections 5.1 and
// 6.3): a header name with blanks before its colon, a Content-Length that is
// empty, not plain decimal digits or a list of different values, two
// lengths that differ, a Transfer-Encoding other than "chunked" alone or
// given twice, a length beside a transfer coding, a GET with a body (which
// httplib would read as the next request). The connection loop feeds
// it what comes and keeps the request's bytes until the request is whole or
// cut; a worker then reads exactly those bytes (ConnectionStream).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class RequestFraming {
public:
    enum class Outcome {
        Open,         // more is to come
        Whole,        // the request has arrived whole
        HeadTooLarge, // cut at the head's bound without its end
        TooLarge,     // the body is over the bound (declared, or as it came)
        Malformed,    // chunk framing that httplib would not read
        Conflicting,  // headers that leave where the body ends unsure: a
                      // name with blanks before its colon, a length that is
                      // not one plain decimal, two different lengths, a
                      // coding other than one "chunked", a length with a
                      // Transfer-Encoding (RFC 9112 sections 5.1, 6.3), or
                      // a GET with a body
    };

    RequestFraming(size_t maxHeadBytes, size_t maxBodyBytes)
        : mMaxHeadBytes(maxHeadBytes), mMaxBodyBytes(maxBodyBytes) {}

    // Takes what arrived; the number of its first bytes that belong to this
    // request (the rest begin the next one). Takes nothing once the request
    // is no longer Open.
    size_t feed(std::string_view data);

    Outcome outcome() const { return mOutcome; }
    bool headRead() const { return mState != State::Head; }
    // Once the head is read: its method, and the declared body length (0
    // without one, or when the body comes in chunks).
    const std::string& method() const { return mMethod; }
    uint64_t declaredLength() const { return mDeclared; }
    // The bytes of the request taken so far.
    size_t bytes() const { return mBytes; }
    // The bytes it will hold once whole, as far as known now: its head and
    // a declared body.
    size_t expectedBytes() const {
        return mState == State::Body ? mBytes + static_cast<size_t>(mLeft) : mBytes;
    }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    // One line of the head, of a chunk's size or end or of the trailer,
    // ended by '\n'; false when it is too long.
    bool takeLine(std::string_view data, size_t& used, size_t bound);
    void headLine();
    void chunkLine();
    void finish(Outcome outcome);

    const size_t mMaxHeadBytes;
    const size_t mMaxBodyBytes;
    State mState = State::Head;
    Outcome mOutcome = Outcome::Open;
    std::string mHead;
    std::string mLine;
    bool mLineDone = false;
    bool mRequestLineRead = false;
    std::string mMethod;
    uint64_t mDeclared = 0;
    bool mChunked = false;
    uint64_t mLeft = 0; // of the body, or of the chunk
    size_t mBytes = 0;
    size_t mBodyBytes = 0;
};
