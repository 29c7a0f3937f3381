# The app's root object, its window for the controller (ShellUi), the route
# registry (every route page and home-frame tab), the exit sequence, the
# periodic tasks, the start-up order, and the executable.
tw_add_library(tw_application
  SOURCES app_session.cpp application.cpp engine_host_environment.cpp exit_sequence.cpp
          launch.cpp periodic_tasks.cpp route_registry.cpp screen_context_maker.cpp shell_ui.cpp
  DEPS tw_tabs tw_pages tw_manager tw_controller tw_shell tw_widgets tw_providers
       tw_providers_services tw_ui_window tw_ui_core tw_panel tw_clash tw_system tw_inproc
       tw_root tw_l10n_gui QCoro6::Core)

add_executable(tidewell_app main.cpp startup_warm_up.cpp)
set_target_properties(tidewell_app PROPERTIES OUTPUT_NAME Tidewell)
target_compile_definitions(tidewell_app PRIVATE TIDEWELL_VERSION="${PROJECT_VERSION}")
target_link_libraries(tidewell_app PRIVATE tw_application tw_l10n_gui)
# On Linux the toolkit finds its fonts through fontconfig, which the app
# loads ahead on a thread (startup_warm_up.h).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(Fontconfig REQUIRED)
  target_link_libraries(tidewell_app PRIVATE Fontconfig::Fontconfig)
  target_compile_definitions(tidewell_app PRIVATE TIDEWELL_FONTCONFIG)
endif()
tw_warnings(tidewell_app)
tw_gc_sections(tidewell_app)
# On Linux the program's imports are bound as it loads, not at each first
# call: its call table is then read-only for the run, and the loader's
# tables are done with once `main` begins (platform/loader_tables.h).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(tidewell_app PRIVATE -Wl,-z,now)
endif()
tw_code_order(tidewell_app ${CMAKE_CURRENT_LIST_DIR}/code_order.txt)

# The geo-data files ship beside the executable ("data") and are copied into
# the engine's home at the first start. The engine stand-in reads none of
# them, so this build ships empty ones; a release build puts the real files
# there.
set(_tw_geo_files geoip.metadb GeoIP.dat GeoSite.dat ASN.mmdb)
list(TRANSFORM _tw_geo_files PREPEND "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/")
add_custom_command(TARGET tidewell_app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data
  COMMAND ${CMAKE_COMMAND} -E touch ${_tw_geo_files})

# The chat pages load their web engine plugin from beside the executable.
add_dependencies(tidewell_app tw_chat_webengine)
