# Profile operations that need both the system layer and the engine link:
# downloading a subscription, the engine's check, saving the file.
tw_add_library(tw_profiles
  SOURCES profile_download.cpp
  DEPS tw_models tw_system tw_clash QCoro6::Core)
