# Warnings on for our own targets; treated as errors when CI is set.
add_library(kelmor_warnings INTERFACE)
target_compile_options(kelmor_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wformat=2>)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
    target_compile_options(kelmor_warnings INTERFACE -Werror)
endif()
