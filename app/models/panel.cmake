# Panel records: account, subscription, catalogue, orders, tickets,
# invitations, traffic log, shop records and the remote configuration.
tw_add_library(tw_models_panel
  SOURCES panel_convert.cpp panel_records.cpp panel_shop.cpp panel_remote_config.cpp panel_texts.cpp
  DEPS tw_record)
if(TARGET tw_l10n)
  target_link_libraries(tw_models_panel PRIVATE tw_l10n)
  target_compile_definitions(tw_models_panel PRIVATE TW_HAVE_L10N=1)
endif()
