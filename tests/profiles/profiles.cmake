# Profile download and save against a loopback server, with a scripted engine
# check and with the engine stand-in through the real engine link.
tw_add_test(tw_profiles_test
  SOURCES profile_download_test.cpp
  DEPS tw_profiles PkgConfig::HTTPLIB)
add_dependencies(tw_profiles_test tw_engine_standin)
