// CheckImages.h: the check boxes the item tree and the trace list draw beside each row, made at
// the window's DPI: unticked, ticked, partly ticked (an item some of whose traces are unticked)
// and kept (a trace the keep list holds: unticked, and greyed because a tick would not count).
#pragma once

#include "DpiScale.h"
#include "GuiHandles.h"

namespace WyCheckImages {

// State image numbers, as the controls count them (0 is "no image").
enum State : int { kNone = 0, kUnticked = 1, kTicked = 2, kPartly = 3, kKept = 4 };

// An image list with one image per state. A tree view shows state image n as image n, a list
// view as image n - 1: forTree puts a blank image first.
UniqueImageList Create(const CDpiScale& scale, bool forTree);

}  // namespace WyCheckImages
