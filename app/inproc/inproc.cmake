# The in-process engine path: the engine library loaded on first use, message
# ports, the "vpn" channel and the engine-hosting second entry point. Linked
# by the app for that entry only; the desktop start-up never reaches it.
tw_add_library(tw_inproc
  SOURCES library_text.cpp message_port.cpp port_registry.cpp clash_ffi.cpp clash_lib_handler.cpp
          clash_lib_interface.cpp method_channel.cpp vpn.cpp service_entry.cpp
          engine_host_root.cpp
  DEPS tw_l10n tw_clash tw_models tw_system
       Qt6::Core QCoro6::Core)
