# The programs of docs/tools.md on a switch they do not know: each prints its
# usage and exits with code 2, and writes nothing. make-sample-art's --help
# prints the usage and exits 0, and a switch after its data folder is
# refused before the folder is made.
#
# cmake "-DTOOLS=path;path..." -DSAMPLE_ART=... -DWORK_DIR=... -P ToolSwitchesCheck.cmake

# Runs the command in an empty WORK_DIR; fails unless it exits with the code,
# its output holds "usage:" and the folder stays empty.
function(expect_usage code)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB_RECURSE made LIST_DIRECTORIES true ${WORK_DIR}/*)
  if(NOT got STREQUAL "${code}" OR NOT "${out}${err}" MATCHES "usage:" OR made)
    message(FATAL_ERROR "${ARGN}: exit ${got} (${code} expected)\n${out}${err}\nmade: ${made}")
  endif()
endfunction()

foreach(tool IN LISTS TOOLS)
  expect_usage(2 ${tool} --bogus)
endforeach()
expect_usage(2 ${SAMPLE_ART})
expect_usage(2 ${SAMPLE_ART} -x)
expect_usage(2 ${SAMPLE_ART} art --bogus)
expect_usage(2 ${SAMPLE_ART} art Civ/Humans --bogus)
expect_usage(0 ${SAMPLE_ART} --help)
expect_usage(0 ${SAMPLE_ART} art --help)
file(REMOVE_RECURSE ${WORK_DIR})
