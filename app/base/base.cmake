# What every Qt layer builds on: the registry of the process-wide objects
# (header only), below the catalogue so that its lookup can be one of them.
tw_add_library(tw_base INTERFACE DEPS Qt6::Core)
