# System integration: paths, preferences, single-instance lock, the helper
# service's client and downloads, system queries and Windows operations, the
# process-wide HTTP settings, the system-proxy plug-in and profile downloads.
tw_add_library(tw_system
  SOURCES app_path.cpp preferences.cpp single_instance_lock.cpp request.cpp
          http_settings.cpp windows.cpp system.cpp proxy_plugin.cpp
          profile_download.cpp
  DEPS tw_app_includes tw_platform tw_common_print tw_enum tw_models_config
       tw_credentials tw_common_util tw_clash Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
