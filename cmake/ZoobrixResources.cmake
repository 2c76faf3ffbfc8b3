# zoobrix_add_resources(TARGET name C_NAME prefix XML file.gresource.xml [SOURCE_DIRS dir ...])
#
# A static library of the files a .gresource.xml names (the windows' layouts, their style, their pictures),
# compiled into C by glib-compile-resources and registered by hand (<prefix>_register_resource()). XML and
# SOURCE_DIRS are relative to the calling folder; SOURCE_DIRS defaults to "ui". The files the XML names are
# listed by glib-compile-resources itself when CMake runs, and a change to the XML runs CMake again: a change
# to any of them rebuilds the library without a list kept here.
pkg_get_variable(ZOOBRIX_GLIB_COMPILE_RESOURCES gio-2.0 glib_compile_resources)
if(NOT ZOOBRIX_GLIB_COMPILE_RESOURCES)
    message(FATAL_ERROR "glib-compile-resources is not named by gio-2.0's pkg-config file")
endif()

function(zoobrix_add_resources)
    cmake_parse_arguments(R "" "TARGET;C_NAME;XML" "SOURCE_DIRS" ${ARGN})
    if(NOT R_TARGET OR NOT R_C_NAME OR NOT R_XML OR R_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zoobrix_add_resources(TARGET name C_NAME prefix XML file [SOURCE_DIRS dir ...])")
    endif()
    if(NOT R_SOURCE_DIRS)
        set(R_SOURCE_DIRS ui)
    endif()
    cmake_path(ABSOLUTE_PATH R_XML BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE xml)
    set(source_dirs "")
    foreach(dir IN LISTS R_SOURCE_DIRS)
        cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
        list(APPEND source_dirs --sourcedir=${absolute})
    endforeach()

    # The tool's own dependency file names the XML as its target, not the generated source, which would
    # make the build generate it every time: the list is asked for here instead.
    execute_process(
        COMMAND ${ZOOBRIX_GLIB_COMPILE_RESOURCES} --generate-dependencies ${source_dirs} ${xml}
        OUTPUT_VARIABLE files
        ERROR_VARIABLE why
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${R_XML}: ${why}")
    endif()
    string(REPLACE "\n" ";" files "${files}")
    list(FILTER files EXCLUDE REGEX "^$")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})

    set(source ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.c)
    add_custom_command(
        OUTPUT ${source}
        COMMAND ${ZOOBRIX_GLIB_COMPILE_RESOURCES} --generate-source --manual-register --c-name ${R_C_NAME}
                ${source_dirs} --target=${source} ${xml}
        DEPENDS ${xml} ${files}
        COMMENT "Compiling the resources of ${R_XML}"
        VERBATIM)
    # Generated C, not ours: built without our (C++) warning flags.
    add_library(${R_TARGET} STATIC ${source})
    target_link_libraries(${R_TARGET} PRIVATE PkgConfig::GLIB)
endfunction()
