# Credential store: interface, in-memory store, the system keychain, and the
# backup server's password between the stored configuration and the store.
tw_add_library(tw_credentials
  SOURCES credential_store.cpp keychain_credential_store.cpp dav_password.cpp
  DEPS tw_models_config QCoro6::Core Qt6::Core
  PRIVATE_DEPS Qt6Keychain::Qt6Keychain)
