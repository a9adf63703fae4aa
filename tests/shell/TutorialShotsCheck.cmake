# tarnwick-demo --tutorial DIR under Xvfb: the first tutorial played from
# the real menu page's Tutorials menu to its win, exit code 0 and a PNG
# for each dialog step. Lock and user files go to WORK_DIR; the shots stay
# in WORK_DIR/shots.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{DBUS_SESSION_BUS_ADDRESS} unix:path=/nonexistent)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR})
set(ENV{XDG_DATA_HOME} ${WORK_DIR})
execute_process(COMMAND ${DEMO} --root ${SOURCE_DIR} --tutorial ${WORK_DIR}/shots
                        --desktop 1600x1200x32
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tarnwick-demo --tutorial ended with ${result}:\n${output}\n${errors}")
endif()
foreach(shot tutorials tutorial-1-welcome tutorial-2-deploy tutorial-3-attack tutorial-4-heal
             tutorial-5-cleric tutorial-6-submit tutorial-7-won)
  file(READ ${WORK_DIR}/shots/${shot}.png head LIMIT 8 HEX)
  if(NOT head STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "no ${shot}.png written:\n${output}\n${errors}")
  endif()
endforeach()
