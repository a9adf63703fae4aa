# Runs tarnwick-cli strings on the sample content in both shipped languages:
# the language folder is shown as it is on disk, with '/', and the texts are
# that language's.
#
# cmake -DCLI=... -DSOURCE_DIR=... -P CliStringsCheck.cmake

include(${CMAKE_CURRENT_LIST_DIR}/CliCheckSupport.cmake)

foreach(case "english|vellix/en.lproj" "german|vellix/de.lproj")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 language)
  list(GET case 1 folder)
  set(ENV{TARNWICK_LANGUAGE} ${language})
  run_cli(out code strings)
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "strings in ${language}: exit ${code}\n${out}")
  endif()
  expect_texts("strings in ${language}" "${out}" " texts in ${folder}\n")
  string(FIND "${out}" "\\" backslash)
  if(NOT backslash EQUAL -1)
    message(FATAL_ERROR "strings in ${language}: a backslash in\n${out}")
  endif()
endforeach()
