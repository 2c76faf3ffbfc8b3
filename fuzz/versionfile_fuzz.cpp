// Fuzz target for the update check's reading of the version file fetched from the product's web site:
// whatever it holds, the offer is either nothing or a version newer than the program's own with an
// installer address; an installer's file name taken from that address is a bare, usable file name; and
// the version comparison is a consistent order.
//
// The input is the version file (Windows-1252, as fetched).

#include "common/inifile.h"
#include "common/windows1252.h"
#include "fuzzfolder.h"
#include "updates/dottedversion.h"
#include "updates/installername.h"
#include "updates/versionfile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zoobrix;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniFile file = IniFile::fromText(windows1252ToUtf8(bytes));
    static const DottedVersion own = *DottedVersion::parse("3.0.0.4");
    const std::optional<UpdateOffer> offer = VersionFile::offerFor(file, "Zoobrix - De Glimmerwick", own);
    if (offer) {
        const std::optional<DottedVersion> offered = DottedVersion::parse(offer->version);
        fuzz::check(offered.has_value() && *offered > own);
        fuzz::check(!offer->installerAddress.empty());
        if (const std::optional<std::string> name = InstallerName::fromAddress(offer->installerAddress)) {
            fuzz::check(!name->empty() && name->find('/') == std::string::npos && *name != "." &&
                        *name != "..");
            for (const char c : *name) {
                fuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
            }
        }
    }
    // The comparison orders any two texts that read as versions consistently.
    const std::size_t half = bytes.size() / 2;
    const auto a = DottedVersion::parse(bytes.substr(0, half));
    const auto b = DottedVersion::parse(bytes.substr(half));
    if (a && b) {
        fuzz::check((*a <=> *b) == 0 ? (*b <=> *a) == 0 : ((*a < *b) == (*b > *a)));
    }
    return 0;
}
