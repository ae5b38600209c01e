# kelmor_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>]
#                 [BUILD_ONLY])
# One Qt Test executable, registered with ctest (unless BUILD_ONLY: the caller registers
# its runs itself). Every suite runs on the offscreen platform, so GUI suites need no display.
function(kelmor_add_test name)
    cmake_parse_arguments(ARG "BUILD_ONLY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(${name} PRIVATE Qt6::Test kelmor_warnings ${ARG_LIBS})
    if(ARG_BUILD_ONLY)
        return()
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}")
endfunction()
