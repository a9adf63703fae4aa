# Runs tarnwick-cli's content load on copies of the sample content: the
# whole content loads and every file it or the playback names is there;
# files named and missing get a line each and exit code 1; each damaged or
# missing game-data file gives the
# loader's line, "Game Data Corrupt" and exit code 1, never a crash; a
# broken puzzle file only drops that puzzle.
#
# cmake -DCLI=... -DSOURCE_DIR=... -DWORK_DIR=... -P CliContentCheck.cmake

function(fresh_copy)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(COPY ${SOURCE_DIR}/data ${SOURCE_DIR}/vellix DESTINATION ${WORK_DIR})
endfunction()

# Runs the content command; fails the check unless the exit code is
# expected_code and the output holds every expected text.
function(expect_run case expected_code)
  execute_process(COMMAND ${CLI} --root ${WORK_DIR} content
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code STREQUAL expected_code)
    message(FATAL_ERROR "${case}: exit ${code}, expected ${expected_code}\n${out}${err}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${out}${err}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${case}: no \"${text}\" in\n${out}${err}")
    endif()
  endforeach()
endfunction()

fresh_copy()
expect_run("sample content" 0 "Settings manager complete." "3 boards, 4 civs"
  "AVATAR_COUNCIL_FREE \"Council Faces\": 4 avatars" "TAUNTS_SMALL \"A Few Taunts\": 5 taunts"
  "TutorialBasics \"First Blood\"" "ChallengeHoldTheLine \"Hold the Line\"")

foreach(file database settings gameboards civs PlayerColors AvatarPacks TauntPacks)
  fresh_copy()
  file(APPEND ${WORK_DIR}/data/${file}.xml "<!-- changed -->\n")
  if(file STREQUAL "database")
    set(line "failed to init database")
  elseif(file STREQUAL "AvatarPacks")
    set(line "failed to init avatar manager")
  elseif(file STREQUAL "TauntPacks")
    set(line "failed to init taunt packs")
  else()
    set(line "failed to init settings")
  endif()
  expect_run("damaged ${file}.xml" 1 "${line}" "Game Data Corrupt")

  fresh_copy()
  file(REMOVE ${WORK_DIR}/data/${file}.xml)
  expect_run("missing ${file}.xml" 1 "${line}" "Game Data Corrupt")
endforeach()

# Files the content or the playback names, missing: a line for each, and
# exit code 1.
fresh_copy()
file(REMOVE ${WORK_DIR}/data/Civ/Humans/Archer.Puppet ${WORK_DIR}/data/Effects/GearUpgrade01.Puppet
  ${WORK_DIR}/data/Effects/Inspiration.EffectGroup ${WORK_DIR}/data/Boards/Canyon.png)
expect_run("missing named files" 1 "Settings manager complete."
  "missing file data/Civ/Humans/Archer.Puppet (the puppet of archer)"
  "missing file data/Effects/Inspiration.EffectGroup (the deploy effect of inspiration)"
  "missing file data/Boards/Canyon.png (a board's art)"
  "missing file data/Effects/GearUpgrade01.Puppet (an effect the playback plays)"
  "4 files the content names are missing")

# The shared puppet attachments are loaded first, but the game data do not
# depend on them.
fresh_copy()
file(WRITE ${WORK_DIR}/data/Attachments.xml "<Attachments><Attachment")
expect_run("broken Attachments.xml" 0 "Settings manager complete.")

# Same size, one byte changed: the CRC-32 still tells.
fresh_copy()
file(READ ${WORK_DIR}/data/civs.xml civs)
string(REPLACE "ID=\"3\"" "ID=\"4\"" civs "${civs}")
file(WRITE ${WORK_DIR}/data/civs.xml "${civs}")
expect_run("edited civs.xml" 1 "failed to init settings" "Game Data Corrupt")

# Puzzle files are not checked: a broken one drops its puzzle with a line
# naming it, a broken category file its categories.
fresh_copy()
file(WRITE ${WORK_DIR}/data/Puzzles/TutorialBasics.xml "<puzzle><board>")
file(WRITE ${WORK_DIR}/data/Puzzles/challengesCategories.xml "<category name=\"Challenges\"")
file(WRITE ${WORK_DIR}/data/Puzzles/MeetTheTribe.xml "<puzzle><script><onstart/></script></puzzle>")
expect_run("broken puzzle files" 0 "5 puzzle categories" "4 \"Tutorials\""
  "Puzzle file Puzzles/TutorialBasics.xml left out: it is not well-formed XML"
  "Puzzle file Puzzles/MeetTheTribe.xml left out: its script has an unknown trigger")

file(REMOVE_RECURSE ${WORK_DIR})
