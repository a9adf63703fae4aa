#include "tools/server/RequestFraming.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// A chunk's size line or a trailer line: the client sends none, httplib
// reads them into a small buffer.
constexpr size_t cMaxChunkLine = 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A Content-Length: plain decimal digits, or a list of them ("5, 5") that
// all say the same; a length past 64 bits reads as the largest.
bool readLength(std::string_view value, uint64_t& length) {
    bool first = true;
    while (true) {
        const size_t comma = value.find(',');
        std::string_view item = value.substr(0, comma);
        while (!item.empty() && isBlank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back()))
            item.remove_suffix(1);
        if (item.empty())
            return false;
        uint64_t number = 0;
        for (const char c : item) {
            if (c < '0' || c > '9')
                return false;
            const uint64_t digit = static_cast<uint64_t>(c - '0');
            number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
        }
        if (!first && number != length)
            return false;
        length = number;
        first = false;
        if (comma == std::string_view::npos)
            return true;
        value.remove_prefix(comma + 1);
    }
}

} // namespace

size_t RequestFraming::feed(std::string_view data) {
    size_t used = 0;
    while (used < data.size() && mOutcome == Outcome::Open) {
        const size_t before = used;
        switch (mState) {
        case State::Head:
            if (!takeLine(data, used, mMaxHeadBytes - mHead.size())) {
                mBytes += used - before;
                finish(Outcome::HeadTooLarge);
                return used;
            }
            if (mLineDone)
                headLine();
            break;
        case State::Body:
        case State::ChunkData: {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(mLeft, data.size() - used));
            used += take;
            mLeft -= take;
            if (mLeft == 0) {
                if (mState == State::Body)
                    finish(Outcome::Whole);
                else
                    mState = State::ChunkEnd;
            }
            break;
        }
        case State::ChunkSize:
        case State::ChunkEnd:
        case State::Trailer:
            if (!takeLine(data, used, cMaxChunkLine)) {
                mBytes += used - before;
                finish(Outcome::Malformed);
                return used;
            }
            if (mLineDone)
                chunkLine();
            break;
        case State::Done:
            return used;
        }
        mBytes += used - before;
        if (mState != State::Head) {
            mBodyBytes += used - before;
            // A chunked body is cut once it outgrows the bound (a declared
            // length was judged before a byte of it came).
            if (mBodyBytes > mMaxBodyBytes && mOutcome == Outcome::Open) {
                finish(Outcome::TooLarge);
                return used;
            }
        }
    }
    return used;
}

bool RequestFraming::takeLine(std::string_view data, size_t& used, size_t bound) {
    if (mLineDone) {
        mLine.clear();
        mLineDone = false;
    }
    const size_t newline = data.find('\n', used);
    const size_t end = newline == std::string_view::npos ? data.size() : newline + 1;
    const size_t room = bound > mLine.size() ? bound - mLine.size() : 0;
    const size_t take = std::min(end - used, room);
    mLine.append(data.substr(used, take));
    used += take;
    mLineDone = !mLine.empty() && mLine.back() == '\n';
    return mLineDone || take == end - (used - take);
}

void RequestFraming::headLine() {
    mHead += mLine;
    if (!mRequestLineRead) {
        mRequestLineRead = true;
        mMethod = mLine.substr(0, mLine.find(' '));
        return;
    }
    if (mLine != "\r\n")
        return;
    // The head is whole: the headers that frame the body, read strictly
    // (RFC 9112 sections 5.1 and 6.3). Whatever a proxy in front could read
    // otherwise ends the request at its head: a name with blanks before its
    // colon, a length that is empty, not plain digits or a list that
    // differs, a second length that differs, a transfer coding other than
    // chunked alone, a second transfer coding, or a length beside chunks.
    bool lengthSeen = false;
    bool encodingSeen = false;
    bool unsure = false;
    size_t start = mHead.find('\n') + 1;
    for (size_t end; (end = mHead.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(mHead.data() + start, end + 1 - start);
        if (line.size() < 2 || line[line.size() - 2] != '\r')
            continue;
        line.remove_suffix(2);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (colon > 0 && isBlank(line[colon - 1])) {
            unsure = true;
            break;
        }
        const std::string name(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && isBlank(value.front()))
            value.remove_prefix(1);
        if (strcasecmp(name.c_str(), "Content-Length") == 0) {
            uint64_t length = 0;
            // Another length that says otherwise: a proxy may have taken
            // either.
            if (!readLength(value, length) || (lengthSeen && length != mDeclared)) {
                unsure = true;
                break;
            }
            lengthSeen = true;
            mDeclared = length;
        } else if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0) {
            if (encodingSeen || strcasecmp(std::string(value).c_str(), "chunked") != 0) {
                unsure = true;
                break;
            }
            encodingSeen = true;
            mChunked = true;
        }
    }
    mHead.clear();
    mHead.shrink_to_fit();
    // A GET with a body: httplib reads none for it and would take the body
    // for the next request, where a proxy in front takes it for this one's.
    // Any other method is refused and its connection closed after the head.
    const bool getWithBody = mMethod == "GET" && (mChunked || mDeclared > 0);
    if (unsure || (lengthSeen && encodingSeen) || getWithBody) {
        mDeclared = 0;
        finish(Outcome::Conflicting);
    } else if (mMethod != "POST") {
        mDeclared = 0;
        finish(Outcome::Whole);
    } else if (mChunked) {
        mDeclared = 0;
        mState = State::ChunkSize;
    } else if (mDeclared > mMaxBodyBytes) {
        finish(Outcome::TooLarge);
    } else if (mDeclared == 0) {
        finish(Outcome::Whole);
    } else {
        mLeft = mDeclared;
        mState = State::Body;
    }
}

void RequestFraming::chunkLine() {
    if (mState == State::ChunkSize) {
        char* end = nullptr;
        const unsigned long size = std::strtoul(mLine.c_str(), &end, 16);
        if (end == mLine.c_str() || size == ULONG_MAX) {
            finish(Outcome::Malformed);
        } else if (size == 0) {
            mState = State::Trailer;
        } else {
            mLeft = size;
            mState = State::ChunkData;
        }
    } else if (mState == State::ChunkEnd) {
        if (mLine != "\r\n")
            finish(Outcome::Malformed);
        else
            mState = State::ChunkSize;
    } else {
        // httplib takes no trailer: the last chunk is followed by the end.
        finish(mLine == "\r\n" ? Outcome::Whole : Outcome::Malformed);
    }
}

void RequestFraming::finish(Outcome outcome) {
    mOutcome = outcome;
    mState = State::Done;
    mLine.clear();
    mHead.clear();
}
