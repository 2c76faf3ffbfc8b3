#pragma once

#include "supervision/passwordhash.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zoobrix {

// A new password in the hashed form, ready to be stored. Only ParentPassword makes one, so a plain
// password can never be stored by mistake.
class HashedPassword
{
public:
    const std::string& line() const { return m_line; }

private:
    friend class ParentPassword;
    explicit HashedPassword(std::string line) : m_line(std::move(line)) {}
    std::string m_line;
};

// The parents' password file "temp0201.zwr" in the data folder: one line holding the password's hash
// (PasswordHash), or, from an earlier version, the password itself in plain text. No file means that no
// password has been made yet. The file is readable and writable by its owner only.
//
// Checking and hashing are slow by design; both only read the object, so they may run on a worker thread
// while the user-interface thread goes on.
class ParentPassword
{
public:
    static constexpr const char* fileName = "temp0201.zwr";

    // dataFolder empty: the program has no data folder; there is then no password file and none can be made.
    explicit ParentPassword(const std::filesystem::path& dataFolder,
                            int iterations = PasswordHash::defaultIterations);

    const std::filesystem::path& file() const { return m_file; }
    bool exists() const;

    enum class Check
    {
        right,
        wrong,
        unreadable // the file vanished, holds no line or cannot be read
    };
    // checkParentPassword: whether typed is the password of the file, exactly, letter case and blanks
    // included. A file of another hashing method, or a damaged hashed line, matches nothing.
    Check checkParentPassword(std::string_view typed) const;

    // The hashed form of a new password, with a fresh salt. Throws std::runtime_error when it cannot be made.
    HashedPassword hashParentPassword(std::string_view newPassword) const;
    // storeParentPassword: replaces the file by one holding the hashed line, in one step, readable by the
    // owner only. False when it could not be written (the old file is then as it was).
    bool storeParentPassword(const HashedPassword& password) const;

private:
    std::filesystem::path m_file;
    int m_iterations;
};

} // namespace zoobrix
