# Build helpers shared by every subsystem library, the tests and the benchmarks.

find_program(ZARVOLIN_CCACHE ccache)
if(ZARVOLIN_CCACHE)
    # Precompiled headers need these relaxations to stay cacheable.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        # Paths relative to the checkout, so that another clone or work tree
        # of the project hits the same cache entries.
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        ${ZARVOLIN_CCACHE})
endif()

set(ZARVOLIN_WARNINGS -Wall -Wextra)

# Headers every library precompiles: the Qt headers almost every source pulls in.
set(ZARVOLIN_PCH_HEADERS
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>)

# z_add_subsystem(<target> DIRS <dir>... [DEPS <target>...] [PCH])
# One static library per subsystem, made of every source under its folders.
# A folder without sources yet gives an interface library, so later work only
# has to drop files into it.
function(z_add_subsystem target)
    cmake_parse_arguments(ARG "PCH" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp
            ${CMAKE_SOURCE_DIR}/src/${dir}/*.h
            ${CMAKE_SOURCE_DIR}/src/${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${ex})
    endforeach()
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(cpp_sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        target_compile_options(${target} PRIVATE ${ZARVOLIN_WARNINGS})
        target_compile_definitions(${target} PUBLIC QT_DEPRECATED_WARNINGS QT_MESSAGELOGCONTEXT)
        target_precompile_headers(${target} PRIVATE ${ZARVOLIN_PCH_HEADERS})
        # moc only looks again at a target whose list of files it has seen
        # when its stamp is gone: drop the stamp when files come or go, so
        # new headers get their moc code in an existing build folder.
        set(list_file ${CMAKE_BINARY_DIR}/autogen-sources/${target}.txt)
        set(previous "")
        if(EXISTS ${list_file})
            file(READ ${list_file} previous)
        endif()
        if(NOT previous STREQUAL "${sources}")
            file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
            file(WRITE ${list_file} "${sources}")
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# Adds the compiled-in resources to an executable. They are linked as object
# files so that their static registration is never dropped by the linker.
function(z_link_resources target)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:zresources>)
    target_link_libraries(${target} PRIVATE Qt5::Core)
endfunction()
