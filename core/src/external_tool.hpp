// The engine reaches the external tool path through its public header.
#pragma once

#include "core/external_tool.hpp"
