# The application controller: profile operations, the apply, run control,
# proxy selection and ordering, over the state core, the engine link and the
# download client. No Qt Widgets: the window is reached through AppUi.
tw_add_library(tw_controller
  SOURCES address_check.cpp app_controller.cpp app_ops.cpp apply_queue.cpp config_applier.cpp
          controller_parts.cpp controller_runtime.cpp delay_test.cpp engine_controller_guard.cpp
          engine_tools.cpp home_loading.cpp profile_ops.cpp profile_sources.cpp
          proxy_selection.cpp proxy_sorter.cpp run_control.cpp settings_save_notice.cpp
          settings_saver.cpp start_up.cpp subscription_address.cpp
  DEPS tw_providers_services tw_profiles tw_panel tw_yaml_merge yaml-cpp Qt6::Concurrent
       Qt6::Network QCoro6::Core)
tw_precompile(tw_controller ${TW_PCH_CORE})

# Merge keys resolved as the engine resolves them: Qt-free, so that the engine
# stand-in (tools/engine_standin) reads configurations with it too.
tw_add_library(tw_yaml_merge SOURCES yaml_merge_keys.cpp DEPS yaml-cpp)
# Compiled on its own: inside a batch, GCC 12 at -O2 inlines yaml-cpp's
# iterators differently and reports a dangling pointer in yaml-cpp's header
# that is not there.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine_controller_guard.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
