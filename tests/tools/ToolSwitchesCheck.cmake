# The programs of tools/ on a switch they do not know: each prints its usage
# on stderr and exits with code 2; on --help each prints it on stdout and
# exits 0. Either way nothing is written: each runs in an empty folder that
# is also its home, data, config, cache and temporary folder, with no
# display, and the folder must stay empty. make-sample-art's and
# data-crc-table's switches after their folder and file arguments, and
# tarnwick-cli's after its command, are refused (or answered) alike.
#
# cmake "-DTOOLS=path;path..." -DSAMPLE_ART=... -DCRC_TABLE=... -DCLI=... -DWORK_DIR=...
#   -P ToolSwitchesCheck.cmake

# Runs the command in an empty WORK_DIR; fails unless it exits with the code,
# the usage is on the stream the code calls for and the folder stays empty.
function(expect_usage code)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
      HOME=${WORK_DIR} TMPDIR=${WORK_DIR} XDG_DATA_HOME=${WORK_DIR}/data
      XDG_CONFIG_HOME=${WORK_DIR}/config XDG_CACHE_HOME=${WORK_DIR}/cache
      XDG_STATE_HOME=${WORK_DIR}/state XDG_RUNTIME_DIR=${WORK_DIR}/runtime
      ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 0)
    set(usage "${out}")
  else()
    set(usage "${err}")
  endif()
  file(GLOB_RECURSE made LIST_DIRECTORIES true ${WORK_DIR}/*)
  if(NOT got STREQUAL "${code}" OR NOT usage MATCHES "usage:" OR made)
    message(SEND_ERROR "${ARGN}: exit ${got} (${code} expected)\n"
      "stdout: ${out}\nstderr: ${err}\nmade: ${made}")
  endif()
endfunction()

foreach(tool IN LISTS TOOLS)
  expect_usage(2 ${tool} --bogus)
  expect_usage(0 ${tool} --help)
endforeach()
expect_usage(2 ${SAMPLE_ART})
expect_usage(2 ${SAMPLE_ART} -x)
expect_usage(2 ${SAMPLE_ART} art --bogus)
expect_usage(2 ${SAMPLE_ART} art Civ/Humans --bogus)
expect_usage(0 ${SAMPLE_ART} art --help)
expect_usage(2 ${CRC_TABLE} out.cpp data --bogus)
expect_usage(0 ${CRC_TABLE} out.cpp data --help)
expect_usage(2 ${CLI} strings --bogus)
expect_usage(2 ${CLI} sound --bogus)
expect_usage(2 ${CLI} selfplay 1 --bogus)
expect_usage(0 ${CLI} selfplay 1 --help)
file(REMOVE_RECURSE ${WORK_DIR})
