// Fuzz target for the parents' password file: whatever the file holds (a hashed line, a damaged one, a
// password of an earlier version in plain text, a line of another method), checking a typed password
// answers in bounded time and never crashes; a password stored afterwards is the one that is right.
//
// The input is the file, then a line "\n--\n", then the typed password.

#include "fuzzfolder.h"
#include "supervision/parentpassword.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zoobrix;
    const auto& folder = fuzz::FuzzFolder::instance();
    folder.clear();
    const std::vector<std::string_view> parts = fuzz::splitParts(data, size, 2);
    folder.write(ParentPassword::fileName, parts[0]);
    const std::string typed(parts[1]);

    const ParentPassword password(folder.path(), 1);
    const ParentPassword::Check check = password.checkParentPassword(typed);
    fuzz::check(check == ParentPassword::Check::right || check == ParentPassword::Check::wrong ||
                check == ParentPassword::Check::unreadable);

    fuzz::check(password.storeParentPassword(password.hashParentPassword(typed)));
    fuzz::check(password.checkParentPassword(typed) == ParentPassword::Check::right);
    fuzz::check(password.checkParentPassword(typed + "x") == ParentPassword::Check::wrong);
    return 0;
}
