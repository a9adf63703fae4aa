# Unity builds: each library's and program's sources are compiled in batches
# of TARNWICK_UNITY_BATCH, one object a batch, so that the headers they share
# (the rules' Boost.Serialization, GoogleTest, the web engine's) are parsed
# once a batch rather than once a file: most of a compile's time goes to
# parsing headers. A source whose file-local names (an anonymous namespace's,
# a static function's, a file-wide alias, a macro) clash with another's is
# listed in cmake/unity-alone.txt and compiled on its own.
# -DCMAKE_UNITY_BUILD=OFF builds every file alone (tests/tools/CheckLinksTest.py
# does, as it builds single objects).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
set(TARNWICK_UNITY_BATCH 32 CACHE STRING "Sources compiled together in one object of a unity build")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TARNWICK_UNITY_BATCH})

# tarnwick_unity_alone()
#
# Once every target is made: each source listed in cmake/unity-alone.txt
# (relative to the repository, one a line, # comments) is compiled on its
# own in every target that builds it.
function(tarnwick_unity_alone)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/unity-alone.txt lines)
  set(alone)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND alone ${PROJECT_SOURCE_DIR}/${line})
    endif()
  endforeach()
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(target_folder ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_folder})
        if(path IN_LIST alone)
          set_source_files_properties(${path} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()

# tarnwick_own_files(<variable> <folder> <extension>)
#
# The files with the extension in the folder and its subfolders, leaving out
# every subfolder that holds a CMakeLists.txt (another library's folder).
function(tarnwick_own_files variable folder extension)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.${extension})
  file(GLOB_RECURSE lists ${folder}/*/CMakeLists.txt)
  set(own)
  foreach(path IN LISTS found)
    set(keep TRUE)
    foreach(list_file IN LISTS lists)
      get_filename_component(other ${list_file} DIRECTORY)
      string(FIND "${path}" "${other}/" at)
      if(at EQUAL 0)
        set(keep FALSE)
        break()
      endif()
    endforeach()
    if(keep)
      list(APPEND own ${path})
    endif()
  endforeach()
  set(${variable} ${own} PARENT_SCOPE)
endfunction()

# tarnwick_library(<name> [GLUE])
#
# Builds the static library of the current source folder from every .cpp in it
# and in its subfolders, but not in a subfolder with a CMakeLists.txt of its
# own: that one is another library (rules/core is `rulescore`).
# GLUE marks a library whose own code the tests spend next to none of their
# time in (a layer over outside libraries, the bridge's handlers): it is not
# optimised in the checked trees (tarnwick_optimise_when_checked), where that
# would only add compile time.
# Each library gets an include root of its own holding a link to its folder,
# so that "<folder>/<File>.h" is on the include path of the targets that link
# it, themselves or through public links. That alone does not keep every
# other library out: a library nested in another's folder is reached through
# the outer one's root ("content/protos/Database.h" through content's), a
# quoted include finds the files beside its own, and ".." reaches anything.
# The configure step refuses links against the layer order
# (cmake/TarnwickLayers.cmake); tools/check-links.py, after the build, the
# includes that the links do not cover.
function(tarnwick_library name)
  cmake_parse_arguments(ARG "GLUE" "" "" ${ARGN})
  tarnwick_own_files(sources ${CMAKE_CURRENT_SOURCE_DIR} cpp)
  tarnwick_own_files(headers ${CMAKE_CURRENT_SOURCE_DIR} h)
  add_library(${name} STATIC ${sources} ${headers})
  set_property(TARGET ${name} PROPERTY TARNWICK_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})

  tarnwick_include_root(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_GLUE)
    tarnwick_optimise_when_checked(${name})
  endif()
endfunction()

# tarnwick_include_root(<target> <PUBLIC|PRIVATE> <folder>)
#
# Makes the folder reachable to the target, as "<folder relative to the
# repository>/<File>.h", through an include root of the target's own that
# holds a link to that one folder and nothing else.
function(tarnwick_include_root target scope source_folder)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_folder})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${source_folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# tarnwick_test(<name> SOURCES... LIBS...)
#
# One GoogleTest program per tested folder; fixtures are found through
# TARNWICK_FIXTURES_DIR, never through the current folder.
function(tarnwick_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TARNWICK_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TARNWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Listing the cases starts the program once; a sanitized program on a busy
  # machine can take longer than the default 5 s to answer, and a listing
  # that times out ends the whole ctest run before any test ran.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endfunction()

# tarnwick_optimise_when_checked(<target>)
#
# In a sanitizer or fuzz tree built for debugging, the target's own sources
# are optimised (-O1, which keeps every sanitizer check). Every library but
# the glue ones gets it (tarnwick_library): the tests spend most of their
# time in the libraries' code (the rules in every self-play, replay and
# server test, the content's loading at every program and server start, the
# scene's and the renderer's drawing in every screen test), and that saves
# far more test time than the optimiser costs in compile time; the glue
# libraries' code (the shell, the service client, the browser and platform
# client layers: under 2% of their own tests' processor time, the rest in
# the sanitizers' runtime, the kernel and outside libraries) and the tests'
# and programs' own sources, which run little, stay at -O0. Other trees keep
# their build type's flags.
function(tarnwick_optimise_when_checked target)
  if((TARNWICK_SANITIZE OR TARNWICK_FUZZ) AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# tarnwick_optimise_sources_when_checked(<source>...)
#
# The same for a few sources of a glue library that do work per pixel (the
# page's conversion into its texture, over the whole page at each full
# paint): each is compiled on its own, out of the unity batches, at -O1.
function(tarnwick_optimise_sources_when_checked)
  if((TARNWICK_SANITIZE OR TARNWICK_FUZZ) AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1
                                SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
