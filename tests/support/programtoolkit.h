#pragma once

#include "platform/desktop/toolkitsetup.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

namespace zoobrix::test {

// Starts the toolkit for a test program as the browser starts it (its windows drawn in software), with the
// settings in memory. False, after saying so, where there is no display.
inline bool startToolkitAsProgram()
{
    useSoftwareWindowDrawing();
    setenv("GSETTINGS_BACKEND", "memory", 1);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "no display: run the tests under xvfb-run\n");
        return false;
    }
    Gtk::init_gtkmm_internals();
    return true;
}

// The whole main of a test program whose cases need the toolkit as the browser starts it.
inline int runTestsWithProgramToolkit(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!startToolkitAsProgram()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}

} // namespace zoobrix::test
