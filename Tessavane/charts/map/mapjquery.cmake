# jQuery for the map page comes from the distribution (Debian package
# libjs-jquery): it is copied into the build when the build runs and compiled
# into the map page's resources, never kept in the source tree.
set(TESSAVANE_JQUERY "/usr/share/javascript/jquery/jquery.min.js"
    CACHE FILEPATH "jQuery written beside the generated map page")
if(NOT EXISTS "${TESSAVANE_JQUERY}")
    message(FATAL_ERROR "jQuery not found at ${TESSAVANE_JQUERY}: install libjs-jquery")
endif()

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
