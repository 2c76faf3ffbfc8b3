#pragma once

#include "support/tempdir.h"
#include "themes/bitmap.h"
#include "themes/themestorage.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zoobrix::test {

// The time point of a local date and time, so that link IDs come out as written.
inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                       int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// A data folder with "themas" and "downloads", a storage on them and a clock that stands still at
// 19 June 2007 22:22:17 unless a test moves it.
class StorageTest : public testing::Test
{
protected:
    StorageTest()
    {
        std::filesystem::create_directories(themes());
        std::filesystem::create_directories(downloads());
    }

    std::filesystem::path themes() const { return m_data / "themas"; }
    std::filesystem::path downloads() const { return m_data / "downloads"; }
    std::filesystem::path theme(std::string_view file) const { return themes() / std::string(file); }

    // A link whose data and picture are in place.
    void putLink(const std::string& id, const std::string& url, const std::string& extra = "") const
    {
        writeBytes(theme(id + ".zld"), "[LinkProp]\r\nURL=" + url + "\r\nID=" + id + "\r\n" + extra);
        writeBytes(theme(id + ".bmp"), encodeBmp(picture()));
    }

    static Bitmap picture() { return Bitmap(70, 70, 0xFF336699u); }

    // Every file under the data folder's parent, so tests can show that nothing was written elsewhere.
    std::set<std::string> allFiles() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_data)) {
            files.insert(std::filesystem::relative(entry.path(), m_data).string());
        }
        return files;
    }

    std::vector<std::string> ids(const LinkList& list) const
    {
        std::vector<std::string> result;
        for (const Favourite& favourite : list.favourites) {
            result.push_back(favourite.record.ID);
        }
        return result;
    }

    TempDir m_root;
    std::filesystem::path m_data = m_root.path() / "zoobrix2";
    std::chrono::system_clock::time_point m_now = localTime(2007, 6, 19, 22, 22, 17);
    ThemeStorage m_storage{themes(), downloads(), [this] { return m_now; }};
};

} // namespace zoobrix::test
