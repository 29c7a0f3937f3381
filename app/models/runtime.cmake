# Engine protocol records: the request, reply and event envelopes and the
# parameter records. Kept apart so the engine link needs nothing heavier.
tw_add_library(tw_models_core
  SOURCES core.cpp
  DEPS tw_record tw_enum)
