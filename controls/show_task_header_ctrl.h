// CShowTaskHeaderCtrl: the task list's header, on a vertical gradient, with a divider picture
// at each item's right edge and the items' texts centred. Its scroll offset follows the list's
// horizontal scroll position.
#pragma once

#include "controls/header_decor.h"

class CShowTaskHeaderCtrl : public CDecoratedHeaderCtrl {
public:
    static constexpr ARGB kGradientTop = 0xFFA9BED3;
    static constexpr ARGB kGradientBottom = 0xFFD9EAF6;

    void DrawHeaderItems(CDC* pDC) override;
};
