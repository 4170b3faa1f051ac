// BuildInfo.h: the product build number, set by the build (WY_SWEEPKIT_BUILD_VERSION).
#pragma once

#include <windows.h>

#ifndef WY_SWEEPKIT_BUILD_VERSION
#define WY_SWEEPKIT_BUILD_VERSION 1
#endif

namespace WyProduct {
const DWORD kBuildVersion = WY_SWEEPKIT_BUILD_VERSION;
}
