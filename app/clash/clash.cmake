# The engine link: loopback transport, request layer, engine interface and
# event fan-out.
tw_add_library(tw_clash
  SOURCES clash_handler_interface.cpp clash_service.cpp clash_message.cpp clash_core.cpp
          action_wire.cpp deadline_timer.cpp engine_peer_verifier.cpp line_splitter.cpp open_requests.cpp
          ordered_json_reader.cpp
  DEPS tw_app_includes tw_models tw_system tw_common tw_platform tw_enum
       Qt6::Core Qt6::Network Qt6::Concurrent QCoro6::Core)
