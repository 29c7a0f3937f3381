# Profile download and save against a loopback server and an engine check.
tw_add_test(tw_profiles_test
  SOURCES profile_download_test.cpp
  DEPS tw_profiles PkgConfig::HTTPLIB)
