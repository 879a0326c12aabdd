# One static library per source folder, built from every .c/.cpp below it except tests/ and
# folders owned by a library of their own; its tests/ folder becomes one GoogleTest executable.
# With TW_FUZZ each fuzz/<name>_fuzz.cpp below it becomes a libFuzzer executable in <build>/fuzz.
#
#   tw_library(NAME tw_core DEPS tw_platform ZLIB::ZLIB [EXCLUDE regex ...] [TEST_DEPS ...]
#              [SEPARATE_TESTS file ...] [TEST_SHARD_FACTOR n])
#
# With TW_UNITY_TESTS a test executable's sources are compiled TW_UNITY_TEST_BATCH at a time (0:
# all) as one source, so GoogleTest and the engine's headers are read once for several files. Test files
# whose file-local names clash with another's, that see the interpreter's own TString beside the
# engine's, or that define a stand-in of an engine class the other files must not see (the
# asset map's TTexture would change what shared_ptr does with another file's texture) are named
# in SEPARATE_TESTS, relative to tests/ (or, for a fixture of another folder that the tests also
# compile, by its full path), and compiled on their own.
# With TW_UNITY_LIBS the libraries are compiled the same way: gcc spends two thirds of a game
# file's compile reading headers. File-local names therefore differ between a library's files
# (a clash is a compile error, never a silent change), in every file, not only in those that share
# a batch today: a new file shifts the batches. tools/file_locals checks it over every batch; the
# interpreter's files, with their short macros, are compiled one by one. The fuzzing build
# compiles every library file on its own, which shows a file that does not include what it uses.
#
# With clang every C++ target precompiles the standard headers most sources include (the
# engine's headers are mostly those), and every test executable GoogleTest too: they are most of
# each file's compile time (tw_precompile_headers). A library compiled as one reads them once
# anyway and goes without. gcc 12 builds its libraries without: through
# its precompiled headers it reports false array-bounds faults inside <string> at -O2 that it does
# not report without them, which -Werror turns into failures. Its test programs, built -O0, where
# that warning is not made, take theirs. Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to
# check that each file still includes what it uses.
set(TW_PCH_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <list> <map> <memory> <mutex> <string> <vector>)
set(TW_TEST_PCH_HEADERS ${TW_PCH_HEADERS} <chrono> <filesystem> <fstream> <sstream> <thread> <gtest/gtest.h>)

# Precompiles the standard headers (TESTS: and GoogleTest) for the C++ sources of a target. Every
# library shares one precompiled header and every test program another (built -O0, as the tests'
# own code is): building one for each of thirty targets cost a tenth of the sanitizer build. The
# compiler takes a shared one only where the flags that shape it match (optimisation, sanitizers,
# macros it was built with), which the flavour's flags and these targets' make so.
#   tw_precompile_headers(TARGET name [TESTS])
function(tw_precompile_headers)
    cmake_parse_arguments(A "TESTS" "TARGET" "" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT (A_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
        return()
    endif()
    if(NOT A_TESTS AND TW_UNITY_LIBS)
        return()
    endif()
    if(A_TESTS)
        set(shared tw_test_pch)
    else()
        set(shared tw_library_pch)
    endif()
    if(NOT TARGET ${shared})
        if(A_TESTS)
            set(headers ${TW_TEST_PCH_HEADERS})
        else()
            set(headers ${TW_PCH_HEADERS})
        endif()
        # C sources get none; ">" inside a generator expression is written $<ANGLE-R>.
        set(cxx "")
        foreach(header ${headers})
            string(REPLACE ">" "$<ANGLE-R>" header "${header}")
            list(APPEND cxx "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
        endforeach()
        add_library(${shared} OBJECT ${TW_PCH_SOURCE})
        target_precompile_headers(${shared} PRIVATE ${cxx})
        # Built with the macros every library and test is (SDL's -D_REENTRANT among them).
        target_link_libraries(${shared} PRIVATE tw_sdl_headers)
        if(A_TESTS)
            target_link_libraries(${shared} PRIVATE GTest::gtest GTest::gmock)
            target_compile_options(${shared} PRIVATE -O0)
            tw_no_fuzz_coverage(${shared})
        endif()
    endif()
    target_precompile_headers(${A_TARGET} REUSE_FROM ${shared})
    # The shared headers are C++'s: a target's C sources go without.
    get_target_property(sources ${A_TARGET} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(sources)
        set_source_files_properties(${sources} TARGET_DIRECTORY ${A_TARGET} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()
set(TW_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)

# Registers a GoogleTest executable's cases with CTest, run headless in its build folder.
# Normally each case is a CTest test of its own (one process each, so a case never depends on
# another having run). With TW_TEST_SHARDS=N the executable runs as N processes, each taking every
# Nth case (GoogleTest's sharding): under the sanitizers a process costs a tenth of a second of
# start-up and leak scan, which over 1,400 cases was a third of CI's processor time. An executable
# of end-to-end runs of the game takes SHARD_FACTOR times as many: a shard of those runs for
# minutes, and on a loaded machine eight of them outlast their time limit.
#   tw_add_gtests(target [TIMEOUT seconds] [SHARD_FACTOR n])
function(tw_add_gtests target)
    cmake_parse_arguments(A "" "TIMEOUT;SHARD_FACTOR" "" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    if(NOT A_SHARD_FACTOR)
        set(A_SHARD_FACTOR 1)
    endif()
    if(TW_TEST_SHARDS GREATER 0)
        math(EXPR shards "${TW_TEST_SHARDS} * ${A_SHARD_FACTOR}")
        math(EXPR last "${shards} - 1")
        foreach(shard RANGE ${last})
            set(name ${target}/shard${shard})
            add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            # A shard runs many cases: twice one case's budget, far above the slowest shard.
            math(EXPR budget "${A_TIMEOUT} * 2")
            set_tests_properties(${name} PROPERTIES TIMEOUT ${budget} ENVIRONMENT
                "TW_PLATFORM=headless;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        endforeach()
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
            PROPERTIES ENVIRONMENT "TW_PLATFORM=headless" TIMEOUT ${A_TIMEOUT})
    endif()
endfunction()

# Code no fuzz target links (tests, tools) goes without libFuzzer's coverage counters, which only
# a fuzzer reads and which were a third of such a file's compile.
#   tw_no_fuzz_coverage(target)
function(tw_no_fuzz_coverage target)
    if(TW_FUZZ AND TW_FUZZ_COVERAGE)
        target_compile_options(${target} PRIVATE
            -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
    endif()
endfunction()

# A developer or asset tool that no test runs: left out of the default build with TW_TOOLS=OFF.
#   tw_tool(name)
function(tw_tool name)
    if(NOT TW_TOOLS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

function(tw_library)
    cmake_parse_arguments(A "" "NAME;TEST_SHARD_FACTOR" "DEPS;EXCLUDE;TEST_DEPS;SEPARATE_TESTS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/tests/")
    list(FILTER srcs EXCLUDE REGEX "/fuzz/[^/]*$")
    foreach(rx ${A_EXCLUDE})
        list(FILTER srcs EXCLUDE REGEX "${rx}")
    endforeach()
    if(srcs)
        add_library(${A_NAME} STATIC ${srcs})
        target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
        tw_precompile_headers(TARGET ${A_NAME})
        set_target_properties(${A_NAME} PROPERTIES UNITY_BUILD ${TW_UNITY_LIBS} UNITY_BUILD_BATCH_SIZE ${TW_UNITY_BATCH})
    else()
        add_library(${A_NAME} INTERFACE)
        target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
    endif()

    file(GLOB_RECURSE tests CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.c)
    if(tests)
        add_executable(${A_NAME}_tests ${tests})
        target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
        tw_precompile_headers(TARGET ${A_NAME}_tests TESTS)
        # The tests' own code is built unoptimised: it compiles in half the time, while the code under
        # test keeps the flavour's optimisation (and the sanitizers).
        target_compile_options(${A_NAME}_tests PRIVATE -O0)
        tw_no_fuzz_coverage(${A_NAME}_tests)
        set_target_properties(${A_NAME}_tests PROPERTIES UNITY_BUILD ${TW_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${TW_UNITY_TEST_BATCH})
        foreach(file ${A_SEPARATE_TESTS})
            get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
            set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endforeach()
        if(TW_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # gcc takes a type of an included file's anonymous namespace, used in a class of that
            # file, for one leaking into other files: true only of headers, not of these sources.
            target_compile_options(${A_NAME}_tests PRIVATE -Wno-subobject-linkage)
        endif()
        target_compile_definitions(${A_NAME}_tests PRIVATE
            TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
            TW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        tw_add_gtests(${A_NAME}_tests SHARD_FACTOR ${A_TEST_SHARD_FACTOR})
    endif()

    if(TW_FUZZ)
        file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
        list(FILTER fuzzers INCLUDE REGEX "/fuzz/[^/]*_fuzz\\.cpp$")
        foreach(rx ${A_EXCLUDE})
            list(FILTER fuzzers EXCLUDE REGEX "${rx}")
        endforeach()
        foreach(fuzzer ${fuzzers})
            get_filename_component(target ${fuzzer} NAME_WE)
            add_executable(${target} ${fuzzer})
            target_link_libraries(${target} PRIVATE ${A_NAME})
            target_link_options(${target} PRIVATE -fsanitize=fuzzer)
            set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
            # Targets that run the game read its committed assets.
            target_compile_definitions(${target} PRIVATE TW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
            add_dependencies(tw_fuzz_targets ${target})
        endforeach()
    endif()
endfunction()

# The custom commands here are VERBATIM: CMake then quotes each argument for the shell, so a folder
# name holding an apostrophe or a space reaches the command whole.

# Links a file's bytes into the target as
#   extern const unsigned char SYMBOL[]; extern const std::size_t SYMBOLSize;
#
#   tw_embed_file(TARGET tw_ui SOURCE ${CMAKE_SOURCE_DIR}/assets/fonts/default.mvec SYMBOL kBuiltInFont)
function(tw_embed_file)
    cmake_parse_arguments(A "" "TARGET;SOURCE;SYMBOL" "" ${ARGN})
    get_filename_component(source ${A_SOURCE} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${A_SYMBOL}_bytes.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} -DSYMBOL=${A_SYMBOL}
                               -P ${TW_EMBED_BYTES_SCRIPT}
                       DEPENDS ${source} ${TW_EMBED_BYTES_SCRIPT}
                       COMMENT "Embedding ${A_SOURCE} as ${A_SYMBOL}"
                       VERBATIM)
    target_sources(${A_TARGET} PRIVATE ${output})
endfunction()

# Compiles a Lua script with twluac at build time and links its chunk into the target as
#   extern const unsigned char SYMBOL[]; extern const std::size_t SYMBOLSize;
# CHUNK_NAME is the source name the chunk carries into messages.
#
#   tw_embed_lua_chunk(TARGET tw_graphics SOURCE particles.lua SYMBOL kParticleLibraryChunk
#                      CHUNK_NAME "@particles.lua")
function(tw_embed_lua_chunk)
    cmake_parse_arguments(A "" "TARGET;SOURCE;SYMBOL;CHUNK_NAME" "" ${ARGN})
    get_filename_component(source ${A_SOURCE} ABSOLUTE)
    get_filename_component(stem ${A_SOURCE} NAME_WE)
    set(chunk ${CMAKE_CURRENT_BINARY_DIR}/${stem}.luac)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${stem}_chunk.cpp)
    add_custom_command(OUTPUT ${output}
                       COMMAND $<TARGET_FILE:twluac> -s "${A_CHUNK_NAME}" -o ${chunk} ${source}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${chunk} -DOUTPUT=${output} -DSYMBOL=${A_SYMBOL}
                               -P ${TW_EMBED_BYTES_SCRIPT}
                       DEPENDS twluac ${source} ${TW_EMBED_BYTES_SCRIPT}
                       COMMENT "Compiling ${A_SOURCE} into ${A_SYMBOL}"
                       VERBATIM)
    target_sources(${A_TARGET} PRIVATE ${output})
endfunction()
set(TW_EMBED_BYTES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_bytes.cmake)

# Makes every C and C++ compile rewrite its dependency list so that the files under the build
# folder's parents are named relative to the build folder, where Ninja runs the compiles: one sed
# over the list, its script written here. The compilers escape a space as "\ ", a hash as "\#" and
# a dollar as "$$"; the deepest folder comes first, so a name takes the shortest relative path.
# "../" climbs the real folder's parents: a build configured through a link (build/release, say)
# or a source folder reached through one is named first as it was given, then as it really lies.
function(tw_relative_dependencies)
    file(REAL_PATH "${CMAKE_BINARY_DIR}" build)
    set(script "")
    foreach(given "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
        file(REAL_PATH "${given}" real)
        if(NOT given STREQUAL real)
            file(RELATIVE_PATH relative "${build}" "${real}")
            if(NOT relative STREQUAL "")
                string(APPEND relative "/")
            endif()
            tw_dependency_rule(script "${given}" "${relative}")
        endif()
    endforeach()
    set(folder "${build}")
    set(up "")
    while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
        tw_dependency_rule(script "${folder}" "${up}")
        get_filename_component(folder "${folder}" DIRECTORY)
        string(APPEND up "../")
    endwhile()
    # Relative to the build folder, where the compile runs: the command quotes no path.
    set(sed CMakeFiles/tw_relative_dependencies.sed)
    file(WRITE "${CMAKE_BINARY_DIR}/${sed}" "${script}")
    foreach(lang C CXX)
        set(CMAKE_${lang}_COMPILE_OBJECT "${CMAKE_${lang}_COMPILE_OBJECT} && sed -i -f ${sed} <DEP_FILE>" PARENT_SCOPE)
    endforeach()
endfunction()

# Appends to the variable LINES the sed line that names what lies under FOLDER by RELATIVE.
function(tw_dependency_rule twLines folder relative)
    string(REPLACE "$" "$$" escaped "${folder}")
    string(REPLACE "#" "\\#" escaped "${escaped}")
    string(REPLACE " " "\\ " escaped "${escaped}")
    string(REGEX REPLACE "([][\\\\.*^$|])" "\\\\\\1" escaped "${escaped}")
    set(${twLines} "${${twLines}}s| ${escaped}/| ${relative}|g\n" PARENT_SCOPE)
endfunction()
