#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zoobrix {

// The parents' password as the password file holds it: a salted, slow one-way hash on one line,
//
//     $pbkdf2-sha256$i=600000$<salt>$<hash>
//
// PBKDF2 with HMAC-SHA-256, the iteration count, a 16-byte random salt and the 32-byte hash, salt and hash
// in base64 without padding. A line that starts with "$", a method name of lower-case letters, digits and
// hyphens and another "$" is in the hashed form and is never taken for a plain password; any other line
// is a password of an earlier version, kept as plain text.
class PasswordHash
{
public:
    static constexpr std::string_view method = "pbkdf2-sha256";
    static constexpr int defaultIterations = 600000;
    // A line asking for more is taken as damaged: checking it would hold the parent for minutes.
    static constexpr int maxIterations = 10000000;
    static constexpr std::size_t saltBytes = 16;
    static constexpr std::size_t hashBytes = 32;

    // A hashed line for password with a fresh salt from the system's random generator. Slow by design
    // (about 0.2 s with the default count): call it off the user-interface thread. Throws
    // std::runtime_error when no random salt can be had.
    static std::string makeLine(std::string_view password, int iterations = defaultIterations);
    // The same with a given salt (saltBytes long).
    static std::string makeLine(std::string_view password, int iterations,
                                std::span<const unsigned char> salt);

    // Whether line is in the hashed form, of this method or of another.
    static bool isHashedForm(std::string_view line);

    enum class Match
    {
        right,
        wrong,
        unknownMethod, // the hashed form of another method: no typed text matches
        malformed      // the hashed form of this method, but not readable: no typed text matches
    };
    // Whether typed is the password that line holds: by its hash when line is in the hashed form, else
    // by comparing the texts exactly (letter case and blanks count). Slow for a hashed line.
    static Match matches(std::string_view line, std::string_view typed);
};

} // namespace zoobrix
