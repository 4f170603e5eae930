#pragma once

#include "engine/Json.h"

// A message from the native side, sent as JSON text ({"IsOn":true}).
struct JavaMassage {
    bool IsOn = false;  // the switch value the message carries

    PL_RECORD(IsOn)
};
