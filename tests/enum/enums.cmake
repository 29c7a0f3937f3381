tw_add_test(tw_enum_test SOURCES enums_test.cpp DEPS tw_enum)
