# The icons are kept as SVG drawings and rendered to PNG resources at build
# time by a small host tool; the generated resource file joins zresources.
# Included from resources/CMakeLists.txt, so it runs in that folder's scope.

set(ZICONS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(ZICONS_OUT ${CMAKE_CURRENT_BINARY_DIR}/icons)

add_executable(zsvgrender ${ZICONS_SOURCE}/zsvgrender.cpp)
target_link_libraries(zsvgrender PRIVATE Qt5::Core Qt5::Gui Qt5::Svg)
target_compile_options(zsvgrender PRIVATE ${ZARVOLIN_WARNINGS})

file(GLOB ZICONS_SVGS CONFIGURE_DEPENDS
    ${ZICONS_SOURCE}/general_icons/*.svg
    ${ZICONS_SOURCE}/internal_icons/*.svg
    ${ZICONS_SOURCE}/images/*.svg)

# Recoloured drawings are rendered at four times their 24-unit design size;
# the style-sheet pictures and the coloured pictures carry their own sizes.
add_custom_command(
    OUTPUT ${ZICONS_OUT}/icons.qrc
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zsvgrender>
        ${ZICONS_OUT} ${ZICONS_OUT}/icons.qrc
        ${ZICONS_SOURCE}/general_icons=color_scheme/general_icons:4
        ${ZICONS_SOURCE}/internal_icons=color_scheme/internal_icons:1
        ${ZICONS_SOURCE}/images=images:1
    DEPENDS zsvgrender ${ZICONS_SVGS}
    COMMENT "Rendering the icon drawings"
    VERBATIM)

add_custom_command(
    OUTPUT ${ZICONS_OUT}/qrc_icons.cpp
    COMMAND Qt5::rcc --name zicons --output ${ZICONS_OUT}/qrc_icons.cpp ${ZICONS_OUT}/icons.qrc
    DEPENDS ${ZICONS_OUT}/icons.qrc
    COMMENT "Compiling the rendered icons"
    VERBATIM)

set_source_files_properties(${ZICONS_OUT}/qrc_icons.cpp PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
target_sources(zresources PRIVATE ${ZICONS_OUT}/qrc_icons.cpp)
