#pragma once

// What each generation of the saved files holds. The writer program saves these with the program's own
// save functions; the tests compute the same to know what a whole file of a generation is.

#include "filter/urllists.h"
#include "profiles/userprofile.h"
#include "themes/bitmap.h"
#include "themes/linkrecord.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zoobrix::crashtest {

// The theme whose lists, favourites list and link data are saved, and the theme the package brings.
inline const std::string listTheme = "Lijst";
inline const std::string packageTheme = "Pakket";
inline const std::string userName = "Kind";
inline const std::string linkId = "20200101120000";
inline const std::string packageLinkId = "pakketlink";
constexpr int passwordIterations = 1000;

// A list of a generation, in sorted order, its length changing with the generation so that a file cut
// short or mixed cannot pass for a whole one.
inline std::vector<std::string> listEntries(const std::string& prefix, UrlListKind kind, long generation)
{
    static const char* const names[] = {"wit", "zwart", "popup"};
    std::vector<std::string> entries;
    const long count = 20 + (generation * 7 + static_cast<long>(kind) * 3) % 40;
    for (long i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%05ld", i);
        entries.push_back("http://" + prefix + names[static_cast<int>(kind)] + std::to_string(generation) +
                          ".example/pagina" + number);
    }
    return entries;
}

inline UserProfile profileOf(long generation)
{
    UserProfile p;
    p.Kindvriendelijk = generation % 2 == 0;
    p.Blokpdf = generation % 3 == 0;
    p.MinTijdKlok = std::to_string(10 + generation % 50);
    p.StartURL = "http://start" + std::to_string(generation) + ".example/";
    return p;
}

inline std::vector<std::string> allowedOf(long generation)
{
    return {"Thema" + std::to_string(generation), listTheme};
}

struct LinkValues
{
    std::string url;
    std::string hint;
    std::int32_t hoogte;
    std::int32_t breedte;
};

inline LinkValues linkValuesOf(long generation)
{
    return {"http://link" + std::to_string(generation) + ".example/", "Link " + std::to_string(generation),
            static_cast<std::int32_t>(300 + generation % 400),
            static_cast<std::int32_t>(500 + generation % 300)};
}

inline std::string passwordOf(long generation)
{
    return "geheim" + std::to_string(generation);
}

inline Bitmap pictureOf(long generation)
{
    return Bitmap(70, 70, 0xFF000000u | static_cast<std::uint32_t>(generation * 2654435761u & 0xFFFFFFu));
}

// The moment whose link ID the favourite of a generation gets: a second later for every generation.
inline std::chrono::system_clock::time_point favouriteTime(long generation)
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(1900000000 + generation));
}

// The files of the package of a generation, in package order: name and bytes.
std::vector<std::pair<std::string, std::string>> packageFiles(const std::string& theme, long generation);

} // namespace zoobrix::crashtest
