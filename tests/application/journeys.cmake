# Customer journeys: the real app in a real window, each on a display, home,
# session bus and keyring of its own (so they run side by side), against the
# panel stand-in and the engine stand-in, driven by the keyboard and judged
# from outside (tests/application/journeys/journey-lib.sh). Their screenshots
# land in <build>/screenshots/journey-*.png.
#
# The screen reader's walk (journeys/screen_reader_walk.sh, the app read
# through the session's accessibility bus, four app starts side by side)
# runs alone: beside it the other journeys' keyboard-timed steps missed on a
# loaded machine.
foreach(_tw_journey come_back files first_session panel_faults)
  add_test(NAME tw_journey_${_tw_journey}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
            bash ${CMAKE_CURRENT_LIST_DIR}/journeys/${_tw_journey}.sh ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(tw_journey_${_tw_journey} PROPERTIES TIMEOUT 240 LABELS journey)
endforeach()
# The first session again with the stored theme dark and with the stored
# language Persian (right to left): the same keys, the same evidence, and
# screenshots of every step in that look (journey-first-session-dark-*.png,
# journey-first-session-fa-*.png). The three take turns: side by side on two
# loaded cores each ran five times slower than alone.
foreach(_tw_look dark fa)
  add_test(NAME tw_journey_first_session_${_tw_look}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
            bash ${CMAKE_CURRENT_LIST_DIR}/journeys/first_session.sh ${CMAKE_BINARY_DIR}/bin ${_tw_look})
  set_tests_properties(tw_journey_first_session_${_tw_look} PROPERTIES TIMEOUT 240 LABELS journey)
endforeach()
# On two cores shared with other loaded work one took up to 165 s.
set_tests_properties(tw_journey_first_session tw_journey_first_session_dark
                     tw_journey_first_session_fa PROPERTIES RESOURCE_LOCK tw_first_session
                     TIMEOUT 360)

add_test(NAME tw_journey_screen_reader_walk
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
          bash ${CMAKE_CURRENT_LIST_DIR}/journeys/screen_reader_walk.sh ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(tw_journey_screen_reader_walk PROPERTIES TIMEOUT 900 LABELS journey RUN_SERIAL TRUE)
