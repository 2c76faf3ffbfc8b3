// Fuzz target for the profile reader: whatever a user's profile file holds, reading it gives a profile,
// and writing that profile and reading it again gives the same profile.
//
// The input is the profile file (Windows-1252, as on disk).

#include "fuzzfolder.h"
#include "profiles/profilefile.h"
#include "profiles/userprofile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zoobrix;
    const auto& folder = fuzz::FuzzFolder::instance();
    folder.clear();
    const std::filesystem::path users = folder.path() / "users";
    folder.write("users/Fuzz.usr", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> themes = {"Dieren", "Auto's", "Ruimte"};

    UserProfile profile;
    std::string active = "Dieren";
    fuzz::check(readProfile(users, "Fuzz", profile, themes, active));

    fuzz::check(writeProfile(users / "Again.usr", profile, profile.gebruikfav));
    UserProfile again;
    std::string activeAgain = active;
    fuzz::check(readProfile(users, "Again", again, themes, activeAgain));
    fuzz::check(again == profile);
    fuzz::check(activeAgain == active);
    return 0;
}
