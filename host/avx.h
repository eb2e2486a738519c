// Everything a plug-in compiles against.
#pragma once

#include "avx_entry.h"
#include "avx_global.h"
#include "avx_image.h"
#include "avx_instance.h"
#include "avx_model.h"
#include "avx_overlay.h"
#include "avx_param.h"
#include "avx_types.h"
