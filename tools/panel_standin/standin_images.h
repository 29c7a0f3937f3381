#pragma once

#include "standin_hooks.h"

#include <httplib.h>

#include <string>

namespace standin {

// A small PNG picture of `width` by `height` whose colours follow `name`
// (the same name always gives the same picture): a diagonal gradient.
std::string generatedPng(const std::string &name, int width, int height);

// GET /static/<name>.png: a generated 320x180 picture for any name made of
// letters, digits, "-" and "_" (notice images, banners, payment icons).
void installStaticImages(httplib::Server &server, Hooks &hooks);

} // namespace standin
