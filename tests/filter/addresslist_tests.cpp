/*
 * Feeds sequences of addresses to the three insertion methods of AddressList and compares the
 * order that results, then checks exact lookup and clearing. A table row names its rule, and the
 * parameterised test calls the matching method for each address on a fresh list, so rows share no
 * state. A separate test covers what addUnlessPresent returns, contains and clear.
 */
#include "filter/addresslist.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

using Strings = std::vector<std::string>;

enum class Rule
{
    addUnlessPresent,
    insertAtTopUnlessTop,
    insertAtTopUnlessPresentNoCase
};

// The addresses go in from left to right; expected runs from the top of the list down, so under
// the two insertAtTop rules the latest address taken in comes first.
struct InsertionCase
{
    const char* name;
    Rule rule;
    Strings inserted;
    Strings expected;
};

// GoogleTest finds this overload through the namespace of InsertionCase and prints the name
// instead of the raw bytes of the struct.
void PrintTo(const InsertionCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddressListTest : public ::testing::TestWithParam<InsertionCase>
{};

TEST_P(AddressListTest, KeepsItsInsertionRule)
{
    const InsertionCase& c = GetParam();
    AddressList list;
    for (const std::string& address : c.inserted) {
        switch (c.rule) {
        case Rule::addUnlessPresent:
            list.addUnlessPresent(address);
            break;
        case Rule::insertAtTopUnlessTop:
            list.insertAtTopUnlessTop(address);
            break;
        case Rule::insertAtTopUnlessPresentNoCase:
            list.insertAtTopUnlessPresentNoCase(address);
            break;
        }
    }
    EXPECT_EQ(list.items(), c.expected);
    EXPECT_EQ(list.size(), c.expected.size());
}

// In the empty list's row the first "" equals the top of an empty list and is dropped, x goes in,
// and the second "" differs from x and lands on top: two items. In the accented row É and é are
// the same letter, but e and é are not.
INSTANTIATE_TEST_SUITE_P(
    Rules, AddressListTest,
    ::testing::Values(
        InsertionCase{"append once, exact",
                      Rule::addUnlessPresent,
                      {"http://a.example/", "http://b.example/", "http://a.example/", "http://A.example/"},
                      {"http://a.example/", "http://b.example/", "http://A.example/"}},
        InsertionCase{"top unless top",
                      Rule::insertAtTopUnlessTop,
                      {"http://a.example/", "http://a.example/", "http://b.example/", "http://a.example/",
                       "http://A.example/"},
                      {"http://A.example/", "http://a.example/", "http://b.example/", "http://a.example/"}},
        InsertionCase{"an empty list's top is empty", Rule::insertAtTopUnlessTop, {"", "x", ""}, {"", "x"}},
        InsertionCase{"top unless present, case ignored",
                      Rule::insertAtTopUnlessPresentNoCase,
                      {"http://a.example/", "http://b.example/", "HTTP://A.EXAMPLE/", "http://b.example/"},
                      {"http://b.example/", "http://a.example/"}},
        InsertionCase{"accented letters by the ANSI rules",
                      Rule::insertAtTopUnlessPresentNoCase,
                      {"http://école.example/", "http://ÉCOLE.example/", "http://ecole.example/"},
                      {"http://ecole.example/", "http://école.example/"}}));

TEST(AddressList, ContainsIsExactAndClearEmpties)
{
    AddressList list;
    EXPECT_TRUE(list.addUnlessPresent("http://a.example/"));
    EXPECT_FALSE(list.addUnlessPresent("http://a.example/"));
    EXPECT_TRUE(list.contains("http://a.example/"));
    EXPECT_FALSE(list.contains("http://A.example/"));
    // Even the slash at the end counts.
    EXPECT_FALSE(list.contains("http://a.example"));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.contains("http://a.example/"));
}

} // namespace
} // namespace zoobrix
