// A dialog's final state drawn as a picture, for people who would rather look.
#pragma once

#include "effect.h"
#include "picture.h"

namespace avxhost {

Picture DrawDialog(const DialogReport& dialog);

}  // namespace avxhost
