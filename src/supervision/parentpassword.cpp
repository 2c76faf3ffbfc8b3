/*
 * Keeps the password line in a file below the data folder. Checking reads the file afresh on each
 * call and storing takes a line hashed beforehand, so the object itself holds only the path and
 * the iteration count. An empty path stands for no data folder, and the methods that touch the
 * file test for it first.
 */
#include "supervision/parentpassword.h"

#include "base/log.h"
#include "common/atomicfile.h"
#include "common/textfile.h"

#include <glib.h>
#include <system_error>

namespace zoobrix {

// An empty folder joined with the file name would give a path relative to the working directory,
// so that case keeps the path empty.
ParentPassword::ParentPassword(const std::filesystem::path& dataFolder, int iterations)
    : m_file(dataFolder.empty() ? std::filesystem::path() : dataFolder / fileName), m_iterations(iterations)
{}

bool ParentPassword::exists() const
{
    // With an error_code a failed lookup gives false instead of an exception.
    std::error_code ec;
    return !m_file.empty() && std::filesystem::exists(m_file, ec);
}

ParentPassword::Check ParentPassword::checkParentPassword(std::string_view typed) const
{
    if (m_file.empty()) {
        return Check::unreadable;
    }
    const auto lines = readTextLines(m_file);
    if (!lines || lines->empty()) {
        logWarning("the password file %s cannot be read or holds no line", m_file.c_str());
        return Check::unreadable;
    }
    switch (PasswordHash::matches(lines->front(), typed)) {
    case PasswordHash::Match::right:
        return Check::right;
    case PasswordHash::Match::wrong:
        return Check::wrong;
    case PasswordHash::Match::unknownMethod:
        logWarning("the password file holds a hashing method this program does not know");
        return Check::wrong;
    case PasswordHash::Match::malformed:
        logWarning("the password file's hashed line is damaged");
        return Check::wrong;
    }
    // For a value outside the enumeration, which the switch would let through.
    return Check::wrong;
}

HashedPassword ParentPassword::hashParentPassword(std::string_view newPassword) const
{
    return HashedPassword(PasswordHash::makeLine(newPassword, m_iterations));
}

bool ParentPassword::storeParentPassword(const HashedPassword& password) const
{
    if (m_file.empty()) {
        return false;
    }
    std::error_code ec;
    const bool stored =
        writeFileAtomically(m_file, password.line() + "\r\n", &ec,
                            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (!stored) {
        logWarning("the password file %s cannot be written: %s", m_file.c_str(), ec.message().c_str());
    }
    return stored;
}

} // namespace zoobrix
