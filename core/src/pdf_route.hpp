// The engine reaches PDF rendering and assembly through the public header.
#pragma once

#include "core/pdf_route.hpp"
