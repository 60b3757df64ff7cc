// The control factory: turns a layout frame's control descriptions into drawn controls, one
// pass per control class. Each pass walks the descriptions in ascending id order, creates the
// controls of its class as children of the parent window, fills their property frames, places
// and shows them and hands them to the layout frame's tables. GUI thread only.
#pragma once

#include "layout/layout_frame.h"
#include "platform/window/window.h"

// Every pass, in a fixed order: the buttons (standard, radio, check box, drift), the text and
// image controls, then the two kinds of list.
void RunControlPasses(CBasicLayoutFrame& layoutFrame, CWnd* pParent);
