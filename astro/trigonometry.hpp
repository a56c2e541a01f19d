// The trigonometry's old place, for compute/trigonometry.cpp's include until
// that line names compute/trigonometry.hpp (a change in flight elsewhere
// edits the file): remove this folder then.
#pragma once

#include "compute/trigonometry.hpp"
