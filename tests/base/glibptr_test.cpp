/*
 * Checks the owners of GLib handles. GObjectRef is judged by the object's reference count after
 * each copy, share, move and assignment, and outPtr by letting a GLib call fill two owners. The
 * last test uses the same two owners for a failing call and then a succeeding one.
 */
#include "base/glibptr.h"
#include "base/gobjectref.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace zoobrix {
namespace {

guint referencesOf(gpointer object)
{
    return G_OBJECT(object)->ref_count;
}

TEST(GObjectRef, HoldsOneReferenceForEachHolderAndGivesTheLastBack)
{
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    gpointer watch = object;
    // GObject sets watch to null on finalization, so the end of the object can be seen without
    // touching its freed memory.
    g_object_add_weak_pointer(object, &watch);
    {
        // Adopting takes over the reference g_object_new gave, so the count stays at 1; copy and
        // shared below each add one, which makes 3.
        GObjectRef<GObject> first = GObjectRef<GObject>::adopt(object);
        EXPECT_EQ(referencesOf(object), 1u);
        {
            const GObjectRef<GObject> copy = first;
            const GObjectRef<GObject> shared = GObjectRef<GObject>::share(object);
            EXPECT_EQ(referencesOf(object), 3u);
            EXPECT_EQ(copy.get(), object);
        }
        EXPECT_EQ(referencesOf(object), 1u);
        GObjectRef<GObject> moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(referencesOf(object), 1u);
        GObjectRef<GObject> other =
            GObjectRef<GObject>::adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
        other = moved; // the other object goes, this one gains a holder
        EXPECT_EQ(referencesOf(object), 2u);
        ASSERT_NE(watch, nullptr);
    }
    EXPECT_EQ(watch, nullptr); // finalized with its last holder
}

TEST(GObjectRef, ReleaseHandsTheReferenceOver)
{
    GObjectRef<GObject> held = GObjectRef<GObject>::adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    GObject* object = held.release();
    EXPECT_FALSE(held);
    EXPECT_EQ(referencesOf(object), 1u);
    // After release() the one reference belongs to the test, which has to give it back itself.
    g_object_unref(object);
}

TEST(OutPtr, TheHandleLandsInItsOwnerBeforeTheNextStatement)
{
    GErrorPtr error;
    GCharPtr contents;
    // The result is kept first because the owners may be looked at only from the next statement
    // on.
    const bool read = g_file_get_contents("/nonexistent/zoobrix", outPtr(contents), nullptr, outPtr(error));
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    EXPECT_STRNE(messageOf(error), "no reason given");
    // A later call that hands nothing over leaves the owner empty again.
    EXPECT_TRUE(g_file_get_contents("/proc/self/stat", outPtr(contents), nullptr, outPtr(error)));
    EXPECT_FALSE(error);
    EXPECT_TRUE(contents);
    EXPECT_STREQ(messageOf(error, "none"), "none");
}

} // namespace
} // namespace zoobrix
