#pragma once

// The card codes are the shared protocol's (protocol/Card.h); the analysis reads them as
// mj::server::Card through the enclosing namespace.
#include "protocol/Card.h"
