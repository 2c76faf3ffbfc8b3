/*
 * Puts a FilterDecision into one line of text: describe() starts with the name from ruleName() and
 * adds a phrase chosen by the reason, filling in entry or whitelistEntry where that reason uses
 * them. List entries and hosts go through quoted(), so a line break in them cannot split the line.
 */
#include "filter/filterdecision.h"

namespace zoobrix {

namespace {

// Escapes quotes and backslashes as well as tab, carriage return and newline: a"b becomes "a\"b".
// Other control characters pass unchanged.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

const char* ruleName(FilterRule rule)
{
    // Without a default case a compiler can warn about an enumerator that was forgotten here; a
    // value outside the enumeration gives an empty name.
    switch (rule) {
    case FilterRule::whitelist:
        return "whitelist";
    case FilterRule::blacklist:
        return "blacklist";
    case FilterRule::popupList:
        return "pop-up list";
    }
    return "";
}

std::string FilterDecision::describe() const
{
    std::string text = ruleName(rule);
    text += ": ";
    switch (reason) {
    case FilterReason::ruleOff:
        return text + "off";
    case FilterReason::unparseable:
        return text + "not a valid address";
    case FilterReason::schemeNotAllowed:
        return text + "addresses beginning with " + quoted(entry) + " are not allowed";
    // For the two frame reasons entry is a scheme or fixed label, hence no quotes: "whitelist:
    // about:srcdoc inside a frame of an allowed page".
    case FilterReason::frameOfAllowedPage:
        return text + entry + " inside a frame of an allowed page";
    case FilterReason::notInAllowedFrame:
        return text + entry + " is allowed only inside a frame of an allowed page";
    case FilterReason::exceptionAddress:
        return text + "always allowed: " + entry;
    case FilterReason::exceptionHost:
        return text + "always allowed: site " + quoted(entry);
    case FilterReason::shortener:
        return text + "address-shortening service " + quoted(entry);
    case FilterReason::listEntry:
        return text + "entry " + quoted(entry);
    case FilterReason::homeHost:
        return text + "start page host " + quoted(entry);
    case FilterReason::notListed:
        return text + "no entry matches";
    case FilterReason::allowedByWhitelist:
        return text + "entry " + quoted(entry) + " outweighed by whitelist entry " + quoted(whitelistEntry);
    }
    return text;
}

} // namespace zoobrix
