# The application state: the store with its run-time, settings, derived and
# account states, start-up loading, the engine's parameter records, the
# one-second update loop and the settings persister. No Qt Widgets.
tw_add_library(tw_providers
  SOURCES runtime_notifiers.cpp delay_data_source.cpp settings_notifiers.cpp
          derived_rules.cpp derived_states.cpp state_families.cpp current_page_watch.cpp account_states.cpp
          app_store.cpp
  DEPS tw_reactive tw_models tw_panel tw_common tw_system Qt6::Core QCoro6::Core)

# What the store needs of the system around it: the preferences file, the
# engine link and the download client.
tw_add_library(tw_providers_services
  SOURCES startup_loader.cpp config_persister.cpp engine_params.cpp bypass_private_routes.cpp
          update_loop.cpp
  DEPS tw_providers tw_system tw_clash tw_l10n QCoro6::Core)
tw_precompile(tw_providers ${TW_PCH_CORE})
