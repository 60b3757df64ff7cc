// CStandardHeaderCtrl: the device list's header. Its background is the top-left part of the
// property frame's picture stretched over the whole header; each item has a divider picture at
// its right edge and its text centred in the frame's font and text colour.
#pragma once

#include "controls/header_decor.h"

class CStandardHeaderCtrl : public CDecoratedHeaderCtrl {
public:
    void DrawHeaderItems(CDC* pDC) override;
};
