# tarnwick-demo --tutorial DIR --puzzle NAME under Xvfb: the puzzle played
# from the real menu page's puzzle menu to its win, exit code 0 and a PNG
# for each dialog step (SHOTS, the steps' file names). LANGUAGE, when set,
# is the platform's language ("german"). Lock and user files go to
# WORK_DIR; the shots stay in WORK_DIR/shots.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{DBUS_SESSION_BUS_ADDRESS} unix:path=/nonexistent)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR})
set(ENV{XDG_DATA_HOME} ${WORK_DIR})
if(LANGUAGE)
  set(ENV{TARNWICK_LANGUAGE} ${LANGUAGE})
endif()
execute_process(COMMAND ${DEMO} --root ${SOURCE_DIR} --tutorial ${WORK_DIR}/shots
                        --puzzle ${PUZZLE} --desktop 1600x1200x32
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tarnwick-demo --tutorial ended with ${result}:\n${output}\n${errors}")
endif()
string(REPLACE "," ";" SHOTS "${SHOTS}")
foreach(shot ${SHOTS})
  file(READ ${WORK_DIR}/shots/${PUZZLE}-${shot}.png head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "no ${PUZZLE}-${shot}.png written:\n${output}\n${errors}")
  endif()
endforeach()
