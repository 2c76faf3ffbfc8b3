/*
 * Makes and checks password lines of the form $method$i=count$salt$hash, with salt and hash in
 * base64 without padding. makeLine derives the hash with PBKDF2 and HMAC-SHA256. matches takes a
 * line apart, derives a hash from the typed password with the line's own count and salt, and
 * compares the two; a line not in this form is compared as plain text.
 */
#include "supervision/passwordhash.h"

#include <array>
#include <charconv>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zoobrix {

namespace {

constexpr std::string_view iterationsField = "i=";

std::string base64(std::span<const unsigned char> bytes)
{
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun and a closing zero byte, hence
    // the + 1. A 16-byte salt gives 24 characters, and 22 once the two padding signs are removed.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

bool base64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Decodes base64 without padding; nothing when text is not such base64.
std::optional<std::vector<unsigned char>> fromBase64(std::string_view text)
{
    // A remainder of 1 is impossible: a single last character carries 6 bits, less than a byte.
    if (text.empty() || text.size() % 4 == 1) {
        return std::nullopt;
    }
    // EVP_DecodeBlock tolerates blanks around the text, and a = in it would upset the padding
    // worked out below, so both are refused first.
    for (const char c : text) {
        if (!base64Character(c)) {
            return std::nullopt;
        }
    }
    std::string padded(text);
    // 22 characters need 2 signs and 43 need 1; for 24 the outer % 4 turns 4 into 0.
    const std::size_t padding = (4 - text.size() % 4) % 4;
    padded.append(padding, '=');
    std::vector<unsigned char> bytes(padded.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(padded.data()),
                                        static_cast<int>(padded.size()));
    if (decoded < 0 || static_cast<std::size_t>(decoded) < padding) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes: 24 padded characters decode to 18 bytes,
    // and less 2 for the padding 16 remain.
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    // Only the canonical text of these bytes: no stray bits in the last character.
    if (base64(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

std::array<unsigned char, PasswordHash::hashBytes> derive(std::string_view password, int iterations,
                                                          std::span<const unsigned char> salt)
{
    std::array<unsigned char, PasswordHash::hashBytes> hash{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        // Without the exception a failure would pass on the zero-filled array as if it were a
        // hash.
        throw std::runtime_error("the password could not be hashed");
    }
    return hash;
}

// The fields of a line after "$<method>$".
std::vector<std::string_view> split(std::string_view text)
{
    // The first field is the method, as matches passes the line without its first $. Empty fields
    // are kept: "a$$b" gives "a", "" and "b". The views point into the caller's line, which must
    // outlive them.
    std::vector<std::string_view> fields;
    for (std::size_t dollar = text.find('$'); dollar != std::string_view::npos; dollar = text.find('$')) {
        fields.push_back(text.substr(0, dollar));
        text.remove_prefix(dollar + 1);
    }
    fields.push_back(text);
    return fields;
}

std::optional<int> iterationsOf(std::string_view field)
{
    if (field.substr(0, iterationsField.size()) != iterationsField) {
        return std::nullopt;
    }
    field.remove_prefix(iterationsField.size());
    int iterations = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), iterations);
    // On an empty field from_chars reports an error, so front() is never asked of an empty view.
    // "0600" and "600x" are refused, which leaves one spelling for each count.
    if (ec != std::errc() || end != field.data() + field.size() || iterations < 1 ||
        iterations > PasswordHash::maxIterations || field.front() == '0') {
        return std::nullopt;
    }
    return iterations;
}

} // namespace

std::string PasswordHash::makeLine(std::string_view password, int iterations)
{
    std::array<unsigned char, saltBytes> salt{};
    // A new salt for each line makes equal passwords give different lines.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw std::runtime_error("no random salt for the password");
    }
    return makeLine(password, iterations, salt);
}

std::string PasswordHash::makeLine(std::string_view password, int iterations,
                                   std::span<const unsigned char> salt)
{
    if (iterations < 1 || iterations > maxIterations || salt.size() != saltBytes) {
        throw std::invalid_argument(
            "a password hash needs a count from 1 to maxIterations and a 16-byte salt");
    }
    const auto hash = derive(password, iterations, salt);
    std::string line = "$";
    line.append(method).append("$").append(iterationsField).append(std::to_string(iterations));
    line.append("$").append(base64(salt)).append("$").append(base64(hash));
    return line;
}

// Looks only at the start of the line: "$a$rest" passes, while "$A$rest" and "$5" do not and are
// compared as plain text.
bool PasswordHash::isHashedForm(std::string_view line)
{
    if (line.size() < 3 || line.front() != '$') {
        return false;
    }
    const std::size_t end = line.find('$', 1);
    if (end == std::string_view::npos || end == 1) {
        return false;
    }
    for (const char c : line.substr(1, end - 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

PasswordHash::Match PasswordHash::matches(std::string_view line, std::string_view typed)
{
    if (!isHashedForm(line)) {
        // A password of an earlier version, in plain text.
        const bool same =
            line.size() == typed.size() && CRYPTO_memcmp(line.data(), typed.data(), line.size()) == 0;
        return same ? Match::right : Match::wrong;
    }
    const std::vector<std::string_view> fields = split(line.substr(1));
    // Tested before the number of fields, since a line of another method may have a different
    // number.
    if (fields.front() != method) {
        return Match::unknownMethod;
    }
    if (fields.size() != 4) {
        return Match::malformed;
    }
    const std::optional<int> iterations = iterationsOf(fields[1]);
    const auto salt = fromBase64(fields[2]);
    const auto hash = fromBase64(fields[3]);
    // A longer salt is accepted, but the hash must have exactly hashBytes bytes, because the
    // comparison below reads that many from both sides.
    if (!iterations || !salt || !hash || salt->size() < saltBytes || hash->size() != hashBytes) {
        return Match::malformed;
    }
    const auto typedHash = derive(typed, *iterations, *salt);
    // CRYPTO_memcmp takes equally long wherever the first difference lies, so the time does not
    // tell how much of the hash agrees.
    return CRYPTO_memcmp(typedHash.data(), hash->data(), hashBytes) == 0 ? Match::right : Match::wrong;
}

} // namespace zoobrix
