# Translations. lrelease compiles the .ts files beside this file into .qm
# files that are compiled in under :/translations (":/translations/language_zh.qm").
# The target update_translations runs lupdate over src/ to bring the .ts files
# up to date with the texts of the code; the English file only carries the
# plural forms, every other English text is the source text itself. lupdate
# must see the headers (-I) to name the contexts of classes in namespaces as
# tr() does at run time ("Pellaron::WidgetSetting", not "WidgetSetting").
set(ZARVOLIN_TS_EN ${CMAKE_CURRENT_LIST_DIR}/language_en.ts)
set(ZARVOLIN_TS_ZH ${CMAKE_CURRENT_LIST_DIR}/language_zh.ts)
qt5_add_translation(ZARVOLIN_QM_FILES ${ZARVOLIN_TS_EN} ${ZARVOLIN_TS_ZH})

set(ZARVOLIN_TRANSLATIONS_QRC_CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/translations\">\n")
foreach(qm IN LISTS ZARVOLIN_QM_FILES)
    get_filename_component(qm_name ${qm} NAME)
    string(APPEND ZARVOLIN_TRANSLATIONS_QRC_CONTENT "        <file alias=\"${qm_name}\">${qm}</file>\n")
endforeach()
string(APPEND ZARVOLIN_TRANSLATIONS_QRC_CONTENT "    </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc
     CONTENT "${ZARVOLIN_TRANSLATIONS_QRC_CONTENT}" @ONLY)
qt5_add_resources(ZARVOLIN_TRANSLATIONS_RCC ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc)
set_source_files_properties(${ZARVOLIN_TRANSLATIONS_RCC} PROPERTIES SKIP_AUTOGEN ON)
target_sources(zresources PRIVATE ${ZARVOLIN_TRANSLATIONS_RCC})

add_custom_target(update_translations
    COMMAND Qt5::lupdate -no-obsolete -locations none -silent ${CMAKE_SOURCE_DIR}/src
            -I ${CMAKE_SOURCE_DIR}/src
            -source-language en -target-language en -pluralonly -ts ${ZARVOLIN_TS_EN}
    COMMAND Qt5::lupdate -no-obsolete -locations none -silent ${CMAKE_SOURCE_DIR}/src
            -I ${CMAKE_SOURCE_DIR}/src
            -source-language en -target-language zh_CN -ts ${ZARVOLIN_TS_ZH}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Updating the translation sources from src/"
    VERBATIM)
