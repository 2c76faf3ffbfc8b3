/*
 * Runs FilterTool on the command line and the standard streams.
 */
#include "tools/filtertool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // With argc 0 there is no program name to skip.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zoobrix::FilterTool::run(arguments, std::cin, std::cout, std::cerr);
}
