#pragma once

namespace zoobrix::webextension {

// What the browser and its web-process extension say to each other.
//
// Initialisation data (webkit_web_context_set_web_process_extensions_initialization_user_data): a byte
// string ("ay", no terminating NUL needed) holding the path of the blacklist snapshot file.
//
// A message without parameters, sent to every web process after the snapshot was rewritten: read it again.
inline constexpr const char* snapshotChangedMessage = "zoobrix-blacklist-snapshot-changed";

} // namespace zoobrix::webextension
