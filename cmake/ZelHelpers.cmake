# Small helpers shared by the subsystem folders.

# Where the wavebank fixture writes the one wave cache that every test process of a run shares.
# The fixture runs with XDG_CONFIG_HOME=${ZEL_SHARED_WAVEBANK_DIR}. Build folders that name the
# same folder share one cache (the fixture of each loads it through the engine's own checks and
# builds it anew only when it is missing or invalid); scripts/test.sh points all its builds at the
# Release build's.
set(ZEL_SHARED_WAVEBANK_DIR "${CMAKE_BINARY_DIR}/test-home/shared-wavebank" CACHE PATH
    "The folder of the wave cache that the test processes share")
set(ZEL_SHARED_CACHE "${ZEL_SHARED_WAVEBANK_DIR}/ZEL/wavecache.dat")

# zel_library(NAME [HEADLESS] DEPS ...): a static library of every .cpp in the calling folder
# (and its sub-folders). HEADLESS libraries are also built in sanitizer/fuzz configurations.
function(zel_library name)
  cmake_parse_arguments(ZL "HEADLESS" "" "DEPS;EXCLUDE" ${ARGN})
  if(ZEL_HEADLESS_ONLY AND NOT ZL_HEADLESS)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(ex IN LISTS ZL_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ZL_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  target_compile_options(${name} PRIVATE ${ZEL_WARNINGS})
endfunction()

# zel_test_wanted(<var> LABEL...): <var> is TRUE when the ctest cases of these labels are built in
# this configuration (see ZEL_TEST_LABELS at the top level: a run of some labels builds only those).
# The labels are joined into the one label word that the cases carry.
function(zel_test_wanted var)
  string(JOIN "-" word ${ARGN})
  if(NOT ZEL_TEST_LABELS OR (word AND word MATCHES "${ZEL_TEST_LABELS}"))
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# zel_started_by_tests(TARGET...): programs that ctest cases start. In a label-only configuration
# (ZEL_TEST_LABELS) these, the plug-ins and what they need are the default build; see
# zel_leave_out_unused_targets.
function(zel_started_by_tests)
  set_target_properties(${ARGN} PROPERTIES ZEL_STARTED_BY_TESTS ON)
endfunction()

# zel_leave_out_unused_targets(DIR): in a label-only configuration, every library and program of
# DIR and its sub-folders that no kept test starts leaves the default build (a library or a
# build-time generator that a kept target needs is still built, as its dependency).
function(zel_leave_out_unused_targets dir)
  if(NOT ZEL_TEST_LABELS)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(started ${t} ZEL_STARTED_BY_TESTS)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" AND NOT started)
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    zel_leave_out_unused_targets("${d}")
  endforeach()
endfunction()

# zel_test(NAME SOURCES ... LIBS ... [WAVEBANK] [XVFB] [HEADLESS] [TIMEOUT s])
# One GoogleTest binary with our main (a JUCE GUI initialiser, the test thread is the message
# thread); every case becomes a ctest test. Each test process runs in a private home with TZ=UTC.
# WAVEBANK: the cases need the shared wave cache written by the wavebank fixture.
# XVFB: the cases need an X display (the test command starts Xvfb and exports DISPLAY).
# HEADLESS: also built in the sanitizer configurations (needs juce_base-level libraries only).
# LABELS: extra ctest labels, e.g. "tsan" for cases the ThreadSanitizer build runs, "asan" for
#         cases the AddressSanitizer build runs.
function(zel_test name)
  cmake_parse_arguments(ZT "WAVEBANK;XVFB;HEADLESS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ZEL_HEADLESS_ONLY AND NOT ZT_HEADLESS)
    return()
  endif()
  if(NOT ZT_TIMEOUT)
    set(ZT_TIMEOUT 300)
  endif()
  set(labels ${ZT_LABELS})
  if(ZT_XVFB)
    list(APPEND labels xvfb)
  endif()
  zel_test_wanted(wanted ${labels})
  if(NOT wanted)
    return()
  endif()
  add_executable(${name} ${ZT_SOURCES})
  zel_started_by_tests(${name})
  target_link_libraries(${name} PRIVATE zel_test_support ${ZT_LIBS})
  target_compile_options(${name} PRIVATE ${ZEL_WARNINGS})
  # The test main gives every process a fresh home below ZEL_TEST_HOME_ROOT (see TestMain.cpp).
  set(env "ZEL_TEST_HOME_ROOT=${CMAKE_BINARY_DIR}/test-home" "TZ=UTC"
          "ZEL_SNAPSHOT_DIR=${CMAKE_BINARY_DIR}/ui-snapshots"
          "ZEL_SHARED_CACHE=${ZEL_SHARED_CACHE}")
  set(props TIMEOUT ${ZT_TIMEOUT})
  if(ZT_WAVEBANK)
    list(APPEND props FIXTURES_REQUIRED wavebank)
  endif()
  if(ZT_XVFB)
    # All windows share one X server without a window manager, where windows of parallel tests
    # would take the keyboard focus from each other: the display cases run one at a time.
    list(APPEND props RESOURCE_LOCK zel_x_display)
  endif()
  if(labels)
    # One label word: a list would be split apart on its way through test discovery, and
    # ctest -L takes a regular expression, so "asan-tsan" is found by -L asan and by -L tsan.
    string(JOIN "-" label_word ${labels})
    list(APPEND props LABELS ${label_word})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${props})
  # gtest_discover_tests hands PROPERTIES on as one flat list, which would split the list-valued
  # ENVIRONMENT apart (and shift every property after it): set it on the discovered tests
  # (the list ${name}_TESTS that the discovery defines) from an include file of our own.
  set(env_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${env_file}"
       "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${env_file}")
endfunction()

# zel_fuzz(NAME SOURCES ... LIBS ... CORPUS dir [SECONDS s] [MAX_LEN bytes] [LONG_SEEDS dir]): a
# libFuzzer target, built only in the fuzz configuration (clang, ZEL_FUZZ=ON), run briefly by ctest
# from a copy of its seed corpus. MAX_LEN lets that run's inputs grow that long (libFuzzer's own
# default is the largest seed). LONG_SEEDS adds a second run, NAME_long, of inputs up to 1.2 MB from
# both folders.
function(zel_fuzz name)
  cmake_parse_arguments(ZF "" "CORPUS;SECONDS;MAX_LEN;LONG_SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ZEL_FUZZ)
    return()
  endif()
  if(NOT ZF_SECONDS)
    set(ZF_SECONDS 20)
  endif()
  set(max_len "")
  if(ZF_MAX_LEN)
    set(max_len "-max_len=${ZF_MAX_LEN}")
  endif()
  add_executable(${name} ${ZF_SOURCES})
  zel_started_by_tests(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ZF_LIBS})
  _zel_fuzz_run(${name} ${name} ${ZF_SECONDS} "${max_len}" "${ZF_CORPUS}")
  if(ZF_LONG_SEEDS)
    _zel_fuzz_run(${name}_long ${name} ${ZF_SECONDS} -max_len=1200000 "${ZF_CORPUS};${ZF_LONG_SEEDS}")
  endif()
endfunction()

# _zel_fuzz_run(TEST TARGET SECONDS OPTION SEED_DIRS): the ctest case TEST that fuzzes TARGET for
# SECONDS (with the extra libFuzzer OPTION, or none when it is empty) in a private home, from a fresh
# copy of the seeds of every folder in SEED_DIRS; on failure it shows the log and what was found.
function(_zel_fuzz_run test target seconds option seed_dirs)
  set(work "${CMAKE_BINARY_DIR}/fuzz-work/${test}")
  set(seeds "")
  foreach(dir IN LISTS seed_dirs)
    string(APPEND seeds "'${dir}'/. ")
  endforeach()
  add_test(NAME ${test}
           COMMAND sh -c "rm -rf '${work}' && mkdir -p '${work}/corpus' '${work}/home/.config' && cp -r ${seeds}'${work}/corpus/' && HOME='${work}/home' XDG_CONFIG_HOME='${work}/home/.config' '$<TARGET_FILE:${target}>' -max_total_time=${seconds} -timeout=10 -artifact_prefix='${work}/' -rss_limit_mb=4096 ${option} -print_final_stats=1 '${work}/corpus' > '${work}/log.txt' 2>&1 || { grep -v '^#' '${work}/log.txt' | tail -n 60; ls '${work}'/crash-* '${work}'/timeout-* '${work}'/leak-* 2>/dev/null; exit 1; }")
  set_tests_properties(${test} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# zel_deep_json_seeds(DIR): writes into DIR seeds of 65,536-deep JSON (arrays and objects, left open
# and closed, and deep inside a valid-looking reply), for the long runs of the JSON fuzz targets.
function(zel_deep_json_seeds dir)
  string(REPEAT "[" 65536 open)
  string(REPEAT "]" 65536 close)
  string(REPEAT "{\"a\":" 65536 objects)
  string(REPEAT "}" 65536 objectsClose)
  file(WRITE "${dir}/deep-open-arrays.json" "${open}")
  file(WRITE "${dir}/deep-closed-arrays.json" "${open}${close}")
  file(WRITE "${dir}/deep-open-objects.json" "${objects}")
  file(WRITE "${dir}/deep-closed-objects.json" "${objects}1${objectsClose}")
  file(WRITE "${dir}/deep-in-a-reply.json" "[{\"programName\": \"A\", \"latest\": ${open}${close}}]")
endfunction()
