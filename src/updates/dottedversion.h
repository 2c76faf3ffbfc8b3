#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoobrix {

// A version written as numbers separated by dots ("3.0.0.4"), compared number by number from the left;
// missing numbers count as 0, so "3.0.1" equals "3.0.1.0" and is newer than "3.0.0.4".
class DottedVersion
{
public:
    // Nothing unless text is digits and dots only, every number has at least one digit, and each fits in
    // 32 bits.
    static std::optional<DottedVersion> parse(std::string_view text);

    std::strong_ordering operator<=>(const DottedVersion& other) const;
    bool operator==(const DottedVersion& other) const { return (*this <=> other) == 0; }

    const std::vector<std::uint32_t>& numbers() const { return m_numbers; }

private:
    explicit DottedVersion(std::vector<std::uint32_t> numbers) : m_numbers(std::move(numbers)) {}
    std::vector<std::uint32_t> m_numbers;
};

} // namespace zoobrix
