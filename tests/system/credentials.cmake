tw_add_test(tw_credentials_test
  SOURCES credential_store_test.cpp credential_dav_test.cpp system_environment.cpp
  DEPS tw_system)

# The system keychain for real, in a private session with a throw-away keyring.
add_test(NAME tw_credentials_keychain_integration
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_with_keyring.sh $<TARGET_FILE:tw_credentials_test>
          --gtest_filter=KeychainCredentialStore.*)
set_tests_properties(tw_credentials_keychain_integration PROPERTIES
  LABELS integration TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
