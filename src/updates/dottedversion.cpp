/*
 * Reads dotted version numbers and orders them; parse refuses bad text as a whole instead of
 * keeping the numbers read so far.
 */
#include "updates/dottedversion.h"

#include <algorithm>
#include <charconv>

namespace zoobrix {

std::optional<DottedVersion> DottedVersion::parse(std::string_view text)
{
    std::vector<std::uint32_t> numbers;
    std::size_t begin = 0;
    while (true) {
        // Without a further dot find gives npos, which min turns into the text's length: the mark
        // of the last part.
        const std::size_t dot = std::min(text.find('.', begin), text.size());
        const std::string_view part = text.substr(begin, dot - begin);
        // The empty part catches "", ".1", "1..2" and also "1.", where begin equals the text's
        // length.
        if (part.empty() ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::uint32_t number = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (ec != std::errc() || end != part.data() + part.size()) {
            return std::nullopt; // more than 32 bits
        }
        numbers.push_back(number);
        if (dot == text.size()) {
            break;
        }
        begin = dot + 1;
    }
    return DottedVersion(std::move(numbers));
}

std::strong_ordering DottedVersion::operator<=>(const DottedVersion& other) const
{
    const std::size_t count = std::max(m_numbers.size(), other.m_numbers.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t mine = i < m_numbers.size() ? m_numbers[i] : 0;
        const std::uint32_t theirs = i < other.m_numbers.size() ? other.m_numbers[i] : 0;
        // Numbers are compared, not digits: "3.0.10" is newer than "3.0.9", and "3.01" equals
        // "3.1".
        if (mine != theirs) {
            return mine <=> theirs;
        }
    }
    return std::strong_ordering::equal;
}

} // namespace zoobrix
