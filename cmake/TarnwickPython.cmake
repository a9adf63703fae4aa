# The Python interpreter of the tests and the benchmarks' runs, found once.
# A version manager's shim on PATH (pyenv's python3 is a shell script that
# looks up the version before it starts the interpreter) costs a second or
# more a start on a busy machine, and FindPython starts it several times
# while configuring and every Python test once more: the interpreter the
# shim starts is taken instead.
if(NOT DEFINED Python3_EXECUTABLE)
  find_program(TARNWICK_PYTHON3_ON_PATH python3)
  mark_as_advanced(TARNWICK_PYTHON3_ON_PATH)
  if(TARNWICK_PYTHON3_ON_PATH)
    execute_process(COMMAND ${TARNWICK_PYTHON3_ON_PATH} -c "import sys; print(sys.executable)"
      OUTPUT_VARIABLE interpreter OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code
      ERROR_QUIET)
    if(code EQUAL 0 AND IS_ABSOLUTE "${interpreter}" AND EXISTS "${interpreter}")
      set(Python3_EXECUTABLE "${interpreter}" CACHE FILEPATH "The Python 3 interpreter")
    endif()
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
