# Translations, the built-in component archive and the install layout of the client.
#
# The program looks beside its own executable for "lang/tessavane_<code>.qm" and for
# "components.compro"; the build puts both there, and the install keeps the same
# layout under lib/tessavane with a link in bin.

include(GNUInstallDirs)
set(TV_CLIENT_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/tessavane")
set(TV_TRANSLATIONS "${PROJECT_SOURCE_DIR}/Tessavane/lang/tessavane_en.ts"
                    "${PROJECT_SOURCE_DIR}/Tessavane/lang/tessavane_tr.ts")

if(TARGET tessavane)
    find_package(Qt5LinguistTools 5.15 REQUIRED)
    set(_qm_dir "${CMAKE_BINARY_DIR}/lang")
    set(_qm_files "")
    foreach(ts IN LISTS TV_TRANSLATIONS)
        get_filename_component(_name "${ts}" NAME_WE)
        set(_qm "${_qm_dir}/${_name}.qm")
        add_custom_command(OUTPUT "${_qm}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${_qm_dir}"
            COMMAND Qt5::lrelease -silent "${ts}" -qm "${_qm}"
            DEPENDS "${ts}"
            COMMENT "Compiling translation ${_name}"
            VERBATIM)
        list(APPEND _qm_files "${_qm}")
    endforeach()
    # Beside the executable, where the program loads them from.
    add_custom_target(tessavane_translations ALL
        COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:tessavane>/lang"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qm_files} "$<TARGET_FILE_DIR:tessavane>/lang"
        DEPENDS ${_qm_files}
        VERBATIM)
    set(TV_QM_FILES ${_qm_files} CACHE INTERNAL "compiled translations")

    if(TARGET demo_project)
        # The demo generator draws the built-in component library.
        add_custom_target(tessavane_components ALL
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TV_DEMO_DIR}/components.compro"
                    "$<TARGET_FILE_DIR:tessavane>/components.compro"
            DEPENDS demo_project
            VERBATIM)
        install(FILES "${TV_DEMO_DIR}/components.compro" DESTINATION "${TV_CLIENT_INSTALL_DIR}")
    endif()

    install(TARGETS tessavane tessavane-expressions RUNTIME DESTINATION "${TV_CLIENT_INSTALL_DIR}")
    install(FILES ${_qm_files} DESTINATION "${TV_CLIENT_INSTALL_DIR}/lang")
    # The program finds its folder through the resolved link, so one link in bin suffices.
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(CREATE_LINK \"../${TV_CLIENT_INSTALL_DIR}/tessavane\"
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tessavane\" SYMBOLIC)
    ")
    install(FILES "${PROJECT_SOURCE_DIR}/Tessavane/deploy/tessavane.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${PROJECT_SOURCE_DIR}/Tessavane/deploy/tessavane.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()

# The simulator and the demo generator install as tools beside the client.
foreach(tool simserver demoproject)
    if(TARGET ${tool})
        install(PROGRAMS "$<TARGET_FILE:${tool}>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
            RENAME tessavane-${tool})
    endif()
endforeach()
