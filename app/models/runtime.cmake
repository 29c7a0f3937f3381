# Engine protocol records: the request, reply and event envelopes and the
# parameter records. Kept apart so the engine link needs nothing heavier.
tw_add_library(tw_models_core
  SOURCES core.cpp
  DEPS tw_record tw_enum)

# Run-time records: groups, proxies, delays, providers, connections, logs,
# traffic, page states, the app state and the view-state records.
tw_add_library(tw_models_runtime
  SOURCES clash_runtime.cpp external_provider.cpp log.cpp traffic.cpp page_states.cpp
          common_records.cpp color_schemes.cpp app_state.cpp view_state.cpp core_mobile.cpp
  DEPS tw_models_core tw_models_config tw_color_scheme tw_common_util Qt6::Gui)
