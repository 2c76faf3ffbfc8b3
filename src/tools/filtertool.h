#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zoobrix {

// The command-line tool zoobrix-filter: judges addresses by the rules of the browser's filter for a user
// (the user's settings and start theme) or for a theme (both list rules on), reading the same data folder.
//
//   zoobrix-filter [--user NAME | --theme NAME] [ADDRESS...]
//
// Without addresses on the command line, the addresses are read from standard input, one a line. For
// each address one line is written: "blocked" or "allowed", a tab, the address, a tab, and what decided.
class FilterTool
{
public:
    static constexpr int judged = 0;
    static constexpr int failed = 2;

    // Runs the tool with the arguments after the program name. Returns the exit status.
    static int run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                   std::ostream& err);

    static const char* usage();
};

} // namespace zoobrix
