# Customer journeys: the real app in a real window, each on a display, home,
# session bus and keyring of its own (so they run side by side), against the
# panel stand-in and the engine stand-in, driven by the keyboard and judged
# from outside (tests/application/journeys/journey-lib.sh). Their screenshots
# land in <build>/screenshots/journey-*.png. The screen reader's walk reads
# the app through the accessibility bus (AT-SPI) of that session.
foreach(_tw_journey come_back first_session panel_faults screen_reader_walk)
  add_test(NAME tw_journey_${_tw_journey}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
            bash ${CMAKE_CURRENT_LIST_DIR}/journeys/${_tw_journey}.sh ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(tw_journey_${_tw_journey} PROPERTIES TIMEOUT 240 LABELS journey)
endforeach()
# The walk runs four app starts side by side itself: beside the other
# journeys it would starve their keyboard-timed steps on a small machine.
set_tests_properties(tw_journey_screen_reader_walk PROPERTIES RUN_SERIAL TRUE)
