# jQuery for the map page comes from the distribution (Debian package
# libjs-jquery): it is copied into the build when the build runs and compiled
# into the map page's resources, never kept in the source tree.
# Looked for where the distributions' packages put it; -DTESSAVANE_JQUERY=<file> names
# another copy. A remembered path that has gone (package moved or removed) is looked up anew.
if(DEFINED CACHE{TESSAVANE_JQUERY} AND NOT EXISTS "${TESSAVANE_JQUERY}")
    unset(TESSAVANE_JQUERY CACHE)
endif()
find_file(TESSAVANE_JQUERY NAMES jquery.min.js jquery.js
    PATHS /usr/share/javascript/jquery        # Debian, Ubuntu: libjs-jquery
          /usr/share/nodejs/jquery/dist       # Debian: node-jquery
          /usr/share/javascript/jquery/latest
          /usr/lib/node_modules/jquery/dist
          /usr/share/jquery
    NO_DEFAULT_PATH
    DOC "jQuery written beside the generated map page")
if(NOT TESSAVANE_JQUERY)
    message(FATAL_ERROR
        "jQuery for the map page not found (looked for jquery.min.js in /usr/share/javascript/jquery "
        "and the other usual places). Install it with scripts/setup-deps.sh (Debian package "
        "libjs-jquery: sudo apt-get install libjs-jquery), or point the build at a copy with "
        "-DTESSAVANE_JQUERY=/path/to/jquery.min.js.")
endif()
message(STATUS "jQuery for the map page: ${TESSAVANE_JQUERY}")

set(_tv_mapweb "${CMAKE_CURRENT_BINARY_DIR}/mapweb")
file(CONFIGURE OUTPUT "${_tv_mapweb}/mapjquery.qrc" CONTENT
    "<RCC>\n    <qresource prefix=\"/web\">\n        <file>jquery.min.js</file>\n    </qresource>\n</RCC>\n")
add_custom_command(OUTPUT "${_tv_mapweb}/jquery.min.js"
    COMMAND "${CMAKE_COMMAND}" -E copy "${TESSAVANE_JQUERY}" "${_tv_mapweb}/jquery.min.js"
    DEPENDS "${TESSAVANE_JQUERY}"
    COMMENT "Copying jQuery for the map page")
add_custom_command(OUTPUT "${_tv_mapweb}/qrc_mapjquery.cpp"
    COMMAND Qt5::rcc --name mapjquery --output "${_tv_mapweb}/qrc_mapjquery.cpp" "${_tv_mapweb}/mapjquery.qrc"
    DEPENDS "${_tv_mapweb}/mapjquery.qrc" "${_tv_mapweb}/jquery.min.js"
    WORKING_DIRECTORY "${_tv_mapweb}")
set_source_files_properties("${_tv_mapweb}/qrc_mapjquery.cpp" PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
target_sources(TsCharts PRIVATE "${_tv_mapweb}/qrc_mapjquery.cpp")
