#pragma once

#include <cstddef>
#include <string_view>

// Runs the reader on one body and aborts (naming the bytes) on a fault.
void checkStartBody(std::string_view body);

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size);
