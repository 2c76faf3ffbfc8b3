/*
 * Classifies single characters and trims texts; the trimming only narrows the caller's view, so a
 * result is valid no longer than the text behind it.
 */
#include "base/text.h"

namespace zoobrix {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view trimmed(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // With " ab " and a space as blank, first is 1 and the last kept index 2, giving length 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view trimmedControlsAndSpaces(std::string_view text)
{
    // Where char is signed, bytes from 0x80 up would compare as negative and be trimmed without
    // this cast.
    const auto isControlOrSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && isControlOrSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isControlOrSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace zoobrix
