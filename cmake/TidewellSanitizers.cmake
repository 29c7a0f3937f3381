# The sanitizer build (scripts/test-sanitizers.sh): a second, small build in
# build-asan/ of the tests below with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report ends the test: ASan halts on its
# first error and UBSan does not recover.
#
# To put another area's tests under the sanitizers, add their test targets
# (the names given to tw_add_test) to the list.
option(TIDEWELL_SANITIZE "Build the sanitized test targets only, with ASan and UBSan" OFF)
set(TIDEWELL_SANITIZED_TESTS
    # engine link
    tw_clash_test tw_clash_link_test
    # helper service, its start-body fuzz run, and the peer lookup both share
    service_unit_test service_engine_test service_http_test tw_start_params_fuzz
    tw_platform_test
    # application state: the mechanism, the store, its services and both stand-ins
    tw_reactive_test tw_providers_test tw_providers_services_test tw_providers_standin_test
    # the application controller over the engine and panel stand-ins
    tw_controller_test tw_controller_standin_test
    CACHE STRING "Test targets that the sanitizer build builds and runs")

if(TIDEWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Builds the sanitized tests and what they start (stand-ins, fakes).
  add_custom_target(tw_sanitized_tests)
endif()

# True (in `out`) when `target` is a test of this build: always, unless the
# sanitizer build leaves it out. Targets left out are not built by default.
function(tw_is_sanitized_or_plain target out)
  if(NOT TIDEWELL_SANITIZE)
    set(${out} TRUE PARENT_SCOPE)
  elseif(target IN_LIST TIDEWELL_SANITIZED_TESTS)
    add_dependencies(tw_sanitized_tests ${target})
    set(${out} TRUE PARENT_SCOPE)
  else()
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
