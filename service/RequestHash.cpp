/*
 * Builds the "h" signature of signed requests: computeRequestHash joins its texts, the key and the
 * time into one string, and sha256Hex hashes it with OpenSSL and writes the digest in uppercase
 * hexadecimal.
 */
#include "service/RequestHash.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

void computeRequestHash(std::string_view first, std::string_view second, int32_t t,
                        std::string& out) {
    std::string text;
    // Twelve extra bytes hold any int32 in decimal; the longest, "-2147483648", takes 11
    // characters.
    text.reserve(first.size() + second.size() + cRequestHashKey.size() + 12);
    text.append(first).append(second).append(cRequestHashKey).append(std::to_string(t));
    out = sha256Hex(text);
}

std::string sha256Hex(std::string_view text) {
    return sha256Hex({text});
}

std::string sha256Hex(std::initializer_list<std::string_view> pieces) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    for (const std::string_view piece : pieces)
        EVP_DigestUpdate(context.get(), piece.data(), piece.size());
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);

    std::string out;
    char hex[3];
    // SHA-256 yields length 32, so the result has 64 digits; each byte is written into a
    // three-byte buffer (two digits and the NUL), and only the two digits are kept.
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        out.append(hex, 2);
    }
    return out;
}
