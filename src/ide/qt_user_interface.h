#pragma once
// TEMPORARY STUB
#include "engine/debug/headless_ui.h"
class TQtUserInterface : public THeadlessUserInterface {};
