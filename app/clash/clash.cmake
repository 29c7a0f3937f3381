# The engine link: loopback transport, request layer, engine interface and
# event fan-out.
tw_add_library(tw_clash
  SOURCES clash_handler_interface.cpp clash_service.cpp clash_message.cpp clash_core.cpp connections_reader.cpp
          action_wire.cpp deadline_timer.cpp engine_peer_verifier.cpp line_splitter.cpp event_wire.cpp open_requests.cpp
          ordered_json_reader.cpp reply_reading.cpp request_id_table.cpp
  DEPS tw_json_line tw_models tw_system tw_common tw_platform tw_enum tw_l10n
       Qt6::Core Qt6::Network Qt6::Concurrent QCoro6::Core)

# The one-pass reading and writing of JSON lines: Qt-free, so that the engine
# stand-in (tools/engine_standin) reads the app's requests with it too.
tw_add_library(tw_json_line SOURCES json_line.cpp DEPS nlohmann_json::nlohmann_json)
tw_precompile(tw_clash ${TW_PCH_CORE})
# The link reads and answers thousands of lines a second through small
# functions of its own (a character's class, a member's name, an id's slot).
# Built position-independent, calls to them could be taken over by another
# library, so the compiler would call each one instead of inlining it; nothing
# takes them over, and they are inlined.
target_compile_options(tw_clash PRIVATE -fno-semantic-interposition)
target_compile_options(tw_json_line PRIVATE -fno-semantic-interposition)
