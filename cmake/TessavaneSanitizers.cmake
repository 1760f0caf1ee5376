# Sanitizer and fuzzer instrumentation for the test build.
if(TESSAVANE_SANITIZE)
    set(_tv_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${_tv_san_flags})
    add_link_options(-fsanitize=address,undefined)
endif()

if(TESSAVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TESSAVANE_FUZZ needs clang")
    endif()
    # Coverage instrumentation for the libraries; the fuzz programs add the driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Programs of a sanitizer build started by hand (the client, the simulator, the demo
# generator) carry the suppressions of tests/lsan.supp as LeakSanitizer's defaults, so
# the few bytes Qt's own plugins leak at exit do not turn their exit status into 1.
# The list stays in one file; LSAN_OPTIONS can still add to it.
function(tv_add_default_leak_suppressions)
    if(NOT TESSAVANE_SANITIZE)
        return()
    endif()
    set(_supp "${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_supp}")
    file(STRINGS "${_supp}" _lines REGEX "^leak:")
    set(_text "")
    foreach(line IN LISTS _lines)
        string(STRIP "${line}" line)
        string(APPEND _text "    \"${line}\\n\"\n")
    endforeach()
    set(_source "${PROJECT_BINARY_DIR}/lsan_default_suppressions.cpp")
    file(CONFIGURE OUTPUT "${_source}" CONTENT
"// Written by CMake from tests/lsan.supp.
extern \"C\" const char *__lsan_default_suppressions()
{
    return
${_text}        \"\";
}

// The list of suppressions used would follow every run otherwise.
extern \"C\" const char *__lsan_default_options()
{
    return \"print_suppressions=0\";
}
")
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_sources(${target} PRIVATE "${_source}")
        endif()
    endforeach()
endfunction()
