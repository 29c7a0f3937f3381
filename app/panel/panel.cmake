# The panel client: remote configuration and host discovery, the REST
# operations, the update manifest check.
set(TIDEWELL_REMOTE_CONFIG_URL "" CACHE STRING "https address of the raw remote configuration")
set(TIDEWELL_REMOTE_CONFIG_DNS_NAME "" CACHE STRING "DNS name whose TXT record holds the remote configuration")
set(TIDEWELL_DOH_ALIDNS_URL "https://dns.alidns.com" CACHE STRING "First DNS-over-HTTPS resolver (JSON, /resolve)")
set(TIDEWELL_DOH_CLOUDFLARE_URL "https://cloudflare-dns.com" CACHE STRING "Second DNS-over-HTTPS resolver (JSON, /dns-query)")
set(TIDEWELL_UPDATE_MANIFEST_URL "" CACHE STRING "Update manifest address used when no remote configuration is had")

tw_add_library(tw_panel
  SOURCES panel_http.cpp panel_transport.cpp api_service.cpp config_decode.cpp config_service.cpp init_service.cpp
          app_update.cpp panel_settings.cpp subscribe_url.cpp
  DEPS tw_models tw_system tw_common tw_l10n Qt6::Network QCoro6::Core QCoro6::Network)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/panel_settings.cpp PROPERTIES COMPILE_DEFINITIONS
  "TIDEWELL_REMOTE_CONFIG_URL=\"${TIDEWELL_REMOTE_CONFIG_URL}\";TIDEWELL_REMOTE_CONFIG_DNS_NAME=\"${TIDEWELL_REMOTE_CONFIG_DNS_NAME}\";TIDEWELL_DOH_ALIDNS_URL=\"${TIDEWELL_DOH_ALIDNS_URL}\";TIDEWELL_DOH_CLOUDFLARE_URL=\"${TIDEWELL_DOH_CLOUDFLARE_URL}\";TIDEWELL_UPDATE_MANIFEST_URL=\"${TIDEWELL_UPDATE_MANIFEST_URL}\"")
tw_precompile(tw_panel ${TW_PCH_CORE})
