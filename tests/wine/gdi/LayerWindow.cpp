/*
 * Puts a real form on the desktop through the layer, with a picture painted from its corner and an
 * edit box on top, and lets callers read it through the layer or by its system handle. The
 * constructor only shows the form; the caller has to handle messages before it relies on the
 * picture being there.
 */
#include "LayerWindow.h"

#include "platform/backend/Backend.h"
#include "platform/components/TApplication.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/components/TEdit.h"
#include "platform/components/TForm.h"
#include "platform/win32/Win32Desktop.h"

namespace gdicheck {

// Members are destroyed in reverse order, so the desktop, declared first, outlives the picture.
struct LayerWindow::Parts {
    win32desktop::Win32Desktop desktop;
    TBitmap picture;
    TForm* form = nullptr;  // owned by the application object
};

std::uint32_t WindowPicturePixel(core::Point p) {
    const auto x = static_cast<std::uint32_t>(p.x);
    const auto y = static_cast<std::uint32_t>(p.y);
    // At (20, 60) red is 297 & 0xFF = 41, green 739 & 0xFF = 227 and blue 1000 & 0xFF = 232, which
    // gives the word 0x0029E3E8.
    return (((x * 5 + y * 3 + 17) & 0xFF) << 16) | (((x * 11 + y * 7 + 99) & 0xFF) << 8) | ((x * 2 + y * 13 + 180) & 0xFF);
}

LayerWindow::LayerWindow() : parts_(std::make_unique<Parts>()) {
    // The backend is made current before the platform starts and any form is created.
    platform::SetCurrentBackend(&parts_->desktop);
    InitPlatform();
    Parts& p = *parts_;
    p.form = new TForm(Application);
    p.form->SetBorderStyle(bsSingle);
    p.form->SetBounds(202, 152, 331, 217);

    // At 400 by 300 the picture is larger than the form's 331 by 217, so drawn at (0, 0) it
    // reaches past the client area's far edges.
    p.picture.SetWidth(400);
    p.picture.SetHeight(300);
    p.picture.SetPixelFormat(pf32bit);
    const core::ImageView view = p.picture.View();
    for (std::int32_t y = 0; y < view.Height(); ++y)
        for (std::int32_t x = 0; x < view.Width(); ++x) view.Set(x, y, {WindowPicturePixel({x, y})});
    // The handler keeps a reference to the parts, which sit on the heap and stay at one address
    // until the window is destroyed.
    p.form->OnPaint = [&p](TObject*) { p.form->Canvas()->Draw(0, 0, p.picture); };

    auto* edit = new TEdit(p.form);
    edit->SetParent(p.form);
    edit->SetBounds(kEditBounds.left, kEditBounds.top, kEditBounds.Width(), kEditBounds.Height());
    p.form->Show();
}

LayerWindow::~LayerWindow() {
    // The platform shuts down while its backend is still current, and the pointer is cleared
    // before parts_ destroys the desktop it refers to.
    DonePlatform();
    platform::SetCurrentBackend(nullptr);
}

std::uintptr_t LayerWindow::SystemHandle() const { return parts_->desktop.SystemHandle(parts_->form->WindowHandle()); }

core::Size LayerWindow::ClientSize() const { return {parts_->form->ClientWidth(), parts_->form->ClientHeight()}; }

std::uint32_t LayerWindow::Read(core::Point client) const { return parts_->form->Canvas()->Pixels(client.x, client.y); }

}  // namespace gdicheck
