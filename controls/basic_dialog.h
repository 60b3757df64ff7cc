// A dialog drawn entirely by itself from its layout description: it paints its client area
// double-buffered, takes its look, title and size from the description and places the children
// of its template as the description says. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "controls/drawn_window.h"
#include "layout/layout_frame.h"
#include "platform/controls/dialog.h"

class CBasicDialog : public CDrawnWindow<CDialog>, public CBasicLayoutFrame {
public:
    // A dialog of template 201 without a parent.
    CBasicDialog();

    // Paints the whole client area into pDC, a memory DC of client size; here it only fills it
    // with the description's background colour.
    virtual void DrawBackground(CDC* pDC);
    // Rounded corners of 5 x 5 pixels.
    virtual void ApplyRoundRegion();

    BOOL OnInitDialog() override;
    // The layout frame's load, then the layout counts as loaded.
    void LoadLayout(std::string strRelativePath, int nDialogID, std::string strSection) override;
    // Image, colours, paint mode, font, text and title of the description, and its size.
    void ApplyDialogDescription() override;
    // Releases what an earlier run made, then moves, shows, titles and gives a font to every
    // template child that the description names.
    void ApplyControlDescriptions() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Answers messages that none of the dialog's classes handles, before the window class's
    // procedure sees them; nothing leaves the message to that procedure. It cannot change how the
    // dialog answers the messages it handles. An empty one removes it.
    using MessageExtension = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;
    void SetMessageExtension(MessageExtension extension) { m_extension = std::move(extension); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawClient(CDC* pDC) override { DrawBackground(pDC); }

private:
    LRESULT OnCtlColor(UINT message, WPARAM wParam, LPARAM lParam);

    // The brush answered for the dialog's own background; one per dialog.
    CBrush m_brushBackground;
    MessageExtension m_extension;
};
