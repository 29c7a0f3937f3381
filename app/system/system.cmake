# System integration: paths, preferences, the credential store, the
# single-instance lock, the helper service's client and downloads, system
# queries and Windows operations, the process-wide HTTP settings, the
# system-proxy plug-in, the machine's network interfaces and the pinyin
# converter.
tw_add_library(tw_system
  SOURCES app_path.cpp preferences.cpp single_instance_lock.cpp proxy_marker.cpp
          credential_store.cpp keychain_credential_store.cpp dav_password.cpp
          request.cpp limited_reader.cpp http_settings.cpp windows.cpp system.cpp proxy_plugin.cpp
          network_ext.cpp pinyin.cpp serial_file_writer.cpp
  DEPS tw_log tw_platform tw_enum tw_l10n tw_common tw_models
       Qt6::Core Qt6::Network Qt6::Concurrent QCoro6::Core QCoro6::Network
  PRIVATE_DEPS Qt6Keychain::Qt6Keychain ICU::uc ICU::i18n)
tw_precompile(tw_system ${TW_PCH_CORE})
