# Customer journeys: the real app in a real window, each on a display, home,
# session bus and keyring of its own (so they run side by side), against the
# panel stand-in and the engine stand-in, driven by the keyboard and judged
# from outside (tests/application/journeys/journey-lib.sh). Their screenshots
# land in <build>/screenshots/journey-*.png.
#
# The screen reader's walk (journeys/screen_reader_walk.sh, the app read
# through the session's accessibility bus) is not registered yet: about one
# run in two loses the app on the bus in one of its language groups. Run it
# by hand: bash tests/support/with-xvfb.sh --tray --keyring
#   bash tests/application/journeys/screen_reader_walk.sh build/bin
foreach(_tw_journey come_back first_session panel_faults)
  add_test(NAME tw_journey_${_tw_journey}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/with-xvfb.sh --tray --keyring
            bash ${CMAKE_CURRENT_LIST_DIR}/journeys/${_tw_journey}.sh ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(tw_journey_${_tw_journey} PROPERTIES TIMEOUT 240 LABELS journey)
endforeach()
