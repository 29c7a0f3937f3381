# The composition root: what it makes, that making it starts no work, and the
# join between the engine link and the helper service's client.
tw_add_test(tw_root_test GUI NO_KIT
  SOURCES app_root_test.cpp
  DEPS tw_root)
