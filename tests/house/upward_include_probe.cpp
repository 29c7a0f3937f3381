// Built by the test tw_house_upward_include against the models layer, which
// does not use the controller above it: the build must refuse this include.
#include "base/process_wide.h"
#include "controller/app_controller.h"
