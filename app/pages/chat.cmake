# The customer-service chat pages. Their rules and controllers (the chat
# choice from the current configuration, addresses, what the web view lets
# through, the scripts, the start limits and retries, the engine check) are a
# library without Qt Widgets or the web engine, tested with a fake web view.
# The web engine itself is a plugin (tw_chat_webengine) that the first chat
# page loads from beside the executable: nothing the app links pulls it in.
tw_add_library(tw_chat_logic
  SOURCES chat/chat_choice.cpp chat/chat_web_rules.cpp chat/chat_scripts.cpp
          chat/chat_settings.cpp chat/chat_controller.cpp chat/crisp_chat_controller.cpp
          chat/chatwoot_chat_controller.cpp chat/salesmartly_chat_controller.cpp
          chat/chat_runtime.cpp chat/chat_page_controller.cpp chat/current_config.cpp
          chat/customer_service_controller.cpp chat/chat_entry.cpp
  DEPS tw_log tw_models tw_common tw_l10n tw_panel Qt6::Core Qt6::Concurrent Qt6::Network
       QCoro6::Core)
foreach(_tw_chat_setting TIDEWELL_CRISP_EMBED_ORIGIN TIDEWELL_CRISP_CLIENT_ORIGIN
                         TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL)
  if(DEFINED ${_tw_chat_setting})
    target_compile_definitions(tw_chat_logic PRIVATE
      ${_tw_chat_setting}="${${_tw_chat_setting}}")
  endif()
endforeach()

list(APPEND TW_PAGES_SOURCES
  chat/chat_layers.cpp chat/web_runtime_prompt.cpp chat/chat_page.cpp
  chat/customer_service_page.cpp chat/chatwoot_customer_service_page.cpp
  chat/salesmartly_customer_service_page.cpp chat/open_customer_service.cpp)
list(APPEND TW_PAGES_DEPS tw_chat_logic)

# The plugin: the web engine, the web channel and Qt Widgets, and the two
# rule files it shares with the logic (compiled in, not linked).
add_library(tw_chat_webengine MODULE
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/chat_webengine_plugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/chat_web_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/chat_web_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/chat_request_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/gl_share_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/later_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/window_activation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/webengine/chat_bridge.h
  ${CMAKE_CURRENT_LIST_DIR}/chat/chat_web_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chat/chat_choice.cpp)
tw_layer_include_dir(pages _tw_chat_pages_include)
target_include_directories(tw_chat_webengine PRIVATE ${_tw_chat_pages_include})
target_link_libraries(tw_chat_webengine PRIVATE
  Qt6::WebEngineWidgets Qt6::WebChannel Qt6::Widgets Qt6::Gui Qt6::Network)
set_target_properties(tw_chat_webengine PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin PREFIX "lib")
tw_warnings(tw_chat_webengine)
