# The few kinds of target that the project is made of.

# What all our own code is compiled with.
add_library(hexpane_common INTERFACE)
target_include_directories(hexpane_common INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
target_compile_options(hexpane_common INTERFACE
    "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wconversion;-Wno-sign-conversion;-Wshadow;-Wimplicit-fallthrough;-Werror>"
    # Scores must not depend on whether the processor can fuse a multiplication with an addition.
    $<$<COMPILE_LANGUAGE:CXX>:-ffp-contract=off>)

# hexpane_library(FOLDER [DEPENDS target...] [SYSTEM library...])
#
# Makes the static library of a folder and its subfolders, named after it: phishing/url gives phishing_url.
# On Linux the files named ...Win.cpp and the Windows libraries under SYSTEM are left out.
function(hexpane_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;SYSTEM")
    string(REPLACE "/" "_" name ${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT WIN32)
        list(FILTER sources EXCLUDE REGEX "Win\\.cpp$")
        set(arg_SYSTEM "")
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC hexpane_common ${arg_DEPENDS} ${arg_SYSTEM})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE hexpane_common ${arg_DEPENDS} ${arg_SYSTEM})
    endif()
endfunction()

# Everything that scripts/build leaves in build/stage/.
add_custom_target(staged)

# hexpane_dll(NAME SOURCES file... [DEPENDS target...]): NAME.dll, which exports what its .def file lists.
function(hexpane_dll name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
    add_library(${name} SHARED ${arg_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" DEFINE_SYMBOL "")
    target_link_libraries(${name} PRIVATE hexpane_common ${arg_DEPENDS})
    install(TARGETS ${name} RUNTIME DESTINATION .)
    add_dependencies(staged ${name})
endfunction()

# hexpane_program(NAME SOURCES file... [DEPENDS target...]): NAME.exe, which starts at wmain.
function(hexpane_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE hexpane_common ${arg_DEPENDS})
    target_link_options(${name} PRIVATE -municode)
    install(TARGETS ${name} RUNTIME DESTINATION .)
    add_dependencies(staged ${name})
endfunction()

# hexpane_data(FILE...): data files that lie beside the binaries.
function(hexpane_data)
    foreach(file IN LISTS ARGV)
        cmake_path(GET file FILENAME name)
        configure_file(${file} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name} COPYONLY)
        install(FILES ${file} DESTINATION .)
    endforeach()
endfunction()
