# Libraries by others. scripts/lib/setup.sh has put them into build/deps/.
set(deps ${PROJECT_SOURCE_DIR}/build/deps)

# The cross-compiler sees these two folders only, never the host's whole include folder.
add_library(boost_regex INTERFACE)
target_include_directories(boost_regex SYSTEM INTERFACE ${deps}/include)
target_compile_definitions(boost_regex INTERFACE BOOST_REGEX_STANDALONE)

add_library(fmt INTERFACE)
target_include_directories(fmt SYSTEM INTERFACE ${deps}/include)
target_compile_definitions(fmt INTERFACE FMT_HEADER_ONLY)

file(GLOB jsoncpp_sources ${deps}/jsoncpp/src/lib_json/*.cpp)
add_library(jsoncpp STATIC EXCLUDE_FROM_ALL ${jsoncpp_sources})
target_include_directories(jsoncpp SYSTEM PUBLIC ${deps}/jsoncpp/include)

set(googletest /usr/src/googletest)
add_library(googletest STATIC EXCLUDE_FROM_ALL
    ${googletest}/googletest/src/gtest-all.cc ${googletest}/googlemock/src/gmock-all.cc)
target_include_directories(googletest SYSTEM
    PUBLIC ${googletest}/googletest/include ${googletest}/googlemock/include
    PRIVATE ${googletest}/googletest ${googletest}/googlemock)
