# The fixed environment every test and fuzz target runs in, whether started by
# scripts/test.sh or by a plain ctest: nothing of the desktop that runs them
# (its fonts, screen scaling, language, time zone, settings) can change a result.
#
#   QT_QPA_PLATFORM=offscreen   no display needed, one virtual screen at 96 dpi
#   FONTCONFIG_FILE             build/test-env/fonts.conf: only the fonts scripts/setup-deps.sh
#                               installs (fonts-dejavu-core, fonts-liberation2), linked into
#                               build/test-env/fonts, with fixed aliases and rendering
#   LC_ALL=C.UTF-8, LANGUAGE=   the C locale (with UTF-8 file names), English texts
#   TZ=UTC                      one time zone
#   XDG_RUNTIME_DIR             build/test-env/runtime, mode 0700 as Qt demands
#   XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME
#                               folders under build/test-env, so the user's settings and caches
#                               are neither read nor written
# and the sanitizer options with the LeakSanitizer suppressions of tests/lsan.supp.
# Qt variables of the desktop that scale the screen or change the style are removed.

set(TESSAVANE_LSAN_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/tests/lsan.supp")
set(_tv_env_dir "${PROJECT_BINARY_DIR}/test-env")

# The fonts of the set-up script's packages, file by file: other packages add faces to
# the same folders (fonts-dejavu-extra), and a face that is there on one machine only
# would change what the tests lay out.
set(_tv_test_font_files
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf
    /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf
    /usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf
    /usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf)
file(REMOVE_RECURSE "${_tv_env_dir}/fonts")
file(MAKE_DIRECTORY "${_tv_env_dir}/fonts")
set(_tv_missing_fonts "")
foreach(font IN LISTS _tv_test_font_files)
    if(EXISTS "${font}")
        get_filename_component(_name "${font}" NAME)
        file(CREATE_LINK "${font}" "${_tv_env_dir}/fonts/${_name}" SYMBOLIC)
    else()
        list(APPEND _tv_missing_fonts "${font}")
    endif()
endforeach()
if(_tv_missing_fonts)
    message(WARNING "Test fonts missing (run scripts/setup-deps.sh, which installs "
                    "fonts-dejavu-core and fonts-liberation2): ${_tv_missing_fonts}")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/test-fonts.conf.in" "${_tv_env_dir}/fonts.conf" @ONLY)

foreach(dir runtime config data cache)
    file(MAKE_DIRECTORY "${_tv_env_dir}/${dir}")
endforeach()
# Qt refuses a runtime folder that others may read.
execute_process(COMMAND chmod 0700 "${_tv_env_dir}/runtime")

set(TESSAVANE_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "FONTCONFIG_FILE=${_tv_env_dir}/fonts.conf"
    "LC_ALL=C.UTF-8"
    "LANGUAGE="
    "TZ=UTC"
    "XDG_RUNTIME_DIR=${_tv_env_dir}/runtime"
    "XDG_CONFIG_HOME=${_tv_env_dir}/config"
    "XDG_DATA_HOME=${_tv_env_dir}/data"
    "XDG_CACHE_HOME=${_tv_env_dir}/cache"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${TESSAVANE_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "QT_LOGGING_RULES=qt.qpa.*=false")
set(TESSAVANE_TEST_ENV_UNSET
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
    QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
    QT_QPA_FONTDIR QT_DEBUG_PLUGINS QT_QUICK_CONTROLS_STYLE QTWEBENGINE_CHROMIUM_FLAGS)

# tv_set_test_environment(<test>...): gives the tests the environment above.
function(tv_set_test_environment)
    set(_unset "")
    foreach(var IN LISTS TESSAVANE_TEST_ENV_UNSET)
        list(APPEND _unset "${var}=unset:")
    endforeach()
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${TESSAVANE_TEST_ENV}")
    if(NOT CMAKE_VERSION VERSION_LESS 3.22)
        set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT_MODIFICATION "${_unset}")
    endif()
endfunction()
