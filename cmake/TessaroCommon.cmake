# Compiler settings shared by every target of the system.
# UBSan's vptr check needs type information that Debian's SOCI does not export, so it is off.
add_library(tessaro_options INTERFACE)
target_compile_options(tessaro_options INTERFACE -Wall -Wextra -Wpedantic)


if(TESSARO_SANITIZE)
    target_compile_options(tessaro_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined -fno-sanitize=vptr)
    target_link_options(tessaro_options INTERFACE -fsanitize=address,undefined)
endif()

# tessaro_library(NAME SOURCES ...): one shared library of the system with the common settings.
function(tessaro_library name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON)
    target_link_libraries(${name} PUBLIC tessaro_options)
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
