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

set(TESSAVANE_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/lsan.supp")
set(TESSAVANE_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${TESSAVANE_LSAN_SUPPRESSIONS}:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "QT_LOGGING_RULES=qt.qpa.*=false"
    "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/xdg-runtime")
