tw_add_test(tw_record_test SOURCES record_test.cpp date_time_test.cpp DEPS tw_record)
