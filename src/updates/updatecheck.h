#pragma once

#include "platform/network/transfer.h"
#include "updates/versionfile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zoobrix {

// The check for a newer version of the program, once the update timer has fired: the version file is
// fetched into its temporary copy beside the window (which stays responsive), read, and compared with the
// program's own version; a newer version is offered. A file that cannot be fetched or read, or lists no
// newer version, ends the check silently (the reason is logged).
//
// No offer is made, and nothing is fetched, when an update could not be installed anyway: when there is no
// product site, no valid publisher key to check an installer against, or when the program folder is not
// writable by this user (a program installed by the system's package manager is updated by it).
class UpdateCheck
{
public:
    struct Setup
    {
        std::string versionFileAddress;      // empty: there is no product site
        std::filesystem::path temporaryFile; // the fetched copy of the version file
        std::filesystem::path programFolder;
        std::string publisherKey; // base64, as the configuration file holds it
        std::string title;        // the program's title, the version file's key
        std::string ownVersion;   // the program's version, dotted digits
        Transfer::Options transferOptions;
        // Whether the program folder may be written by this user; none: programFolderWritable.
        std::function<bool(const std::filesystem::path&)> folderWritable;
    };
    using Offer = std::function<void(const UpdateOffer&)>;

    UpdateCheck(Setup setup, Offer offer);
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts the check; the offer follows later, if at all. Nothing while a check runs.
    void start();
    bool running() const { return m_transfer && m_transfer->running(); }

    // Whether the running user may create and replace files in folder.
    static bool programFolderWritable(const std::filesystem::path& folder);

private:
    bool mayOffer() const;
    void versionFileFetched(const TransferResult& result);

    Setup m_setup;
    Offer m_offer;
    std::unique_ptr<Transfer> m_transfer;
};

} // namespace zoobrix
