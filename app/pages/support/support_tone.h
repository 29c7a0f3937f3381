#pragma once

// How a support page shows the outcome of an action (support_widgets.h
// draws it: green for a success, red for a failure).

namespace tw::support {

enum class Tone { plain, success, failure };

} // namespace tw::support
