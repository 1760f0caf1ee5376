# Build helpers shared by every folder of the project.

# tv_add_module(<target> DIRS <dir>... [RECURSE] [DEPS <target>...] [QT <Qt module>...])
# A static library from every .cpp/.h/.ui/.qrc file of the given folders
# (relative to the current source dir). Public include path: the project root,
# so code includes "QorvexApi/buffer/abstractdatabuffer.h" and the like.
function(tv_add_module target)
    cmake_parse_arguments(ARG "RECURSE" "" "DIRS;DEPS;QT;EXCLUDE" ${ARGN})
    set(_sources "")
    foreach(dir IN LISTS ARG_DIRS)
        foreach(ext cpp h ui qrc)
            if(ARG_RECURSE)
                file(GLOB_RECURSE _found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.${ext}")
            else()
                file(GLOB _found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.${ext}")
            endif()
            list(APPEND _sources ${_found})
        endforeach()
    endforeach()
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER _sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(NOT _sources)
        # Folder not written yet: keep the target so dependants still configure.
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp" "// no sources yet\n")
        set(_sources "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    endif()
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/Tessavane")
    set(_qt "")
    foreach(mod IN LISTS ARG_QT)
        find_package(Qt5 5.15 REQUIRED COMPONENTS ${mod})
        list(APPEND _qt Qt5::${mod})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${_qt})
    set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# tv_add_qtest(<name> SOURCES <file>... LIBS <target>... [TIMEOUT <s>] [LABELS <label>...] [TREE_PATHS])
# A Qt Test program registered with CTest; runs in the fixed test environment
# (cmake/TessavaneTestEnvironment.cmake). TREE_PATHS gives the program TV_SOURCE_DIR and
# TV_BINARY_DIR; only the tests that read files by path ask for them, so the other test
# objects stay the same in every checkout and the compiler cache can share them.
function(tv_add_qtest name)
    cmake_parse_arguments(ARG "TREE_PATHS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    # Every wait for what must happen is bounded alike, Qt's QTRY_* defaults included.
    target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/testwait.h")
    if(ARG_TREE_PATHS)
        target_compile_definitions(${name} PRIVATE
            TV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    endif()
    add_test(NAME ${name} COMMAND ${name})
    # A bound for a hang, not for a slow machine: on two busy cores a sanitizer build takes
    # many times what it takes on a desk, and every wait inside a test is bounded by itself.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 900)
    endif()
    tv_set_test_environment(${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "unit;${ARG_LABELS}")
endfunction()

# tv_add_fuzzer(<name> SOURCES <file>... LIBS <target>... CORPUS <seed dir> [SECONDS <n>] [DICT <file>])
# A libFuzzer program; CTest runs it for a bounded time on a copy of its seed corpus,
# from a fixed seed and an empty work corpus, so that a run tries the same inputs in
# the same order on every machine (a slower one stops earlier in that sequence). Fresh
# seeds hunt with scripts/fuzz-hunt.sh.
function(tv_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS;SECONDS;DICT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 20)
    endif()
    set(_dict "")
    if(ARG_DICT)
        set(_dict "-dict=${ARG_DICT}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    set(_work "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
    add_test(NAME ${name}
        COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\"" sh "${_work}"
                $<TARGET_FILE:${name}> -seed=1 -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=4096
                -print_final_stats=0 ${_dict} "${_work}" "${ARG_CORPUS}")
    tv_set_test_environment(${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 180
        LABELS "fuzz")
endfunction()

# tv_add_benchmark(<name> SOURCES <file>... LIBS <target>...)
# A Google Benchmark program; not a test.
function(tv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# tv_add_all_subdirectories(<root> [EXCLUDE <folder below root>...])
# Adds every folder below <root> that holds a CMakeLists.txt, so each test,
# fuzz or benchmark folder registers itself without touching a shared file.
# Such folders never add subdirectories of their own.
function(tv_add_all_subdirectories root)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${root}/*/CMakeLists.txt")
    list(SORT _lists)
    foreach(lst IN LISTS _lists)
        get_filename_component(_dir "${lst}" DIRECTORY)
        file(RELATIVE_PATH _rel "${CMAKE_CURRENT_SOURCE_DIR}" "${_dir}")
        file(RELATIVE_PATH _below "${CMAKE_CURRENT_SOURCE_DIR}/${root}" "${_dir}")
        if(_below IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        string(REPLACE "/" "_" _bin "${_rel}")
        add_subdirectory("${_dir}" "${CMAKE_CURRENT_BINARY_DIR}/${_bin}")
    endforeach()
endfunction()
