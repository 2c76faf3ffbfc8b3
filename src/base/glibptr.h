#pragma once

#include "base/ownedptr.h"

#include <glib-object.h>
#include <glib.h>

namespace zoobrix {

// Owning pointers of GLib's own types, each given back with its own release function.
using GCharPtr = OwnedPtr<gchar, g_free>;
template <class T> using GMemoryPtr = OwnedPtr<T, g_free>;
using GStrvPtr = OwnedPtr<gchar*, g_strfreev>;
using GErrorPtr = OwnedPtr<GError, g_error_free>;
using GBytesPtr = OwnedPtr<GBytes, g_bytes_unref>;
using GUriPtr = OwnedPtr<GUri, g_uri_unref>;
using GMappedFilePtr = OwnedPtr<GMappedFile, g_mapped_file_unref>;
using GMainLoopPtr = OwnedPtr<GMainLoop, g_main_loop_unref>;
using GSourcePtr = OwnedPtr<GSource, g_source_unref>;
// A GObject held by one owner alone; GObjectRef shares one.
template <class T> using GObjectPtr = OwnedPtr<T, g_object_unref>;

// The message of an error, or `fallback` when there is none.
inline const char* messageOf(const GErrorPtr& error, const char* fallback = "no reason given") noexcept
{
    return error && error->message != nullptr ? error->message : fallback;
}

} // namespace zoobrix
