/*
 * Takes the program from its first form to shutdown: the first form built becomes the main form,
 * and the backend's event loop runs until termination. After input the forms call the idle step,
 * which turns pointer movement into enter and leave messages and then paints what was invalidated.
 * Exceptions from guarded calls end in a message box.
 */
#include "platform/components/TApplication.h"

#include <new>

#include "platform/backend/Backend.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/components/TButton.h"
#include "platform/components/TEdit.h"
#include "platform/components/TControl.h"
#include "platform/components/TForm.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

void InitPlatform() {
    ClassRegistry::Global().Register(TEdit::StaticClassInfo());
    ClassRegistry::Global().Register(TButton::StaticClassInfo());
    if (Application == nullptr) Application = new TApplication(nullptr);
    if (Screen == nullptr) Screen = new TScreen(nullptr);
}

void DonePlatform() {
    // Application must stay set while its forms are freed, because their BeforeDestruction and
    // ~TControl still call through it.
    TComponent::Free(Application);
    Application = nullptr;
    TComponent::Free(Screen);
    Screen = nullptr;
}

void TApplication::FormConstructed(TCustomForm& form) {
    // OnCreate runs before the first form is recorded, so during it MainForm() is still null and
    // Idle returns at once.
    form.AfterConstruction();
    if (mainForm_ == nullptr) {
        mainForm_ = &form;
        Protect([&] { form.CreateWindowHandle(); });
    }
}

void TApplication::ShowMainForm() {
    if (mainForm_ != nullptr) Protect([&] { mainForm_->Show(); });
    Idle();
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    ShowMainForm();
    // A Terminate during OnCreate or Show has already set the flag, and then the loop is not
    // entered.
    if (!terminated_) platform::CurrentBackend().RunEventLoop();
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    platform::CurrentBackend().QuitEventLoop();
}

void TApplication::HandleException(std::exception_ptr error) {
    // Rethrowing sorts the error by type; bad_alloc is itself a std::exception, so its handler has
    // to come first.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        ShowException("Out of memory");
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(const std::string& message) {
    platform::WindowId owner = mainForm_ != nullptr ? mainForm_->WindowHandle() : 0;
    // A modal box takes the mouse away from whoever held it.
    TCustomForm::CancelCapture();
    platform::CurrentBackend().ShowMessage(owner, message, title_, platform::MessageIcon::Error);
}

void TApplication::Idle() {
    if (mainForm_ == nullptr) return;
    TControl* now = mainForm_->ControlUnderPointer();
    TControl* capture = mainForm_->CaptureControl();
    if (now != mouseControl_) {
        // While a control holds the mouse, only that control hears of it.
        TControl* before = mouseControl_;
        // Recorded before the messages go out, so a handler that causes another Idle does not send
        // the same pair again.
        mouseControl_ = now;
        if (before != nullptr && (capture == nullptr || before == capture))
            Protect([&] { before->Perform(CM_MOUSELEAVE); });
        if (now != nullptr && (capture == nullptr || now == capture)) Protect([&] { now->Perform(CM_MOUSEENTER); });
    }
    mainForm_->ProcessPendingPaint();
}

// Drops the pointers that Idle and ShowException would otherwise follow into a destroyed control.
void TApplication::ControlDestroyed(TControl* control) {
    if (mouseControl_ == control) mouseControl_ = nullptr;
    if (mainForm_ == control) mainForm_ = nullptr;
}

std::int32_t TScreen::Width() const { return platform::CurrentBackend().PrimaryScreenSize().width; }
std::int32_t TScreen::Height() const { return platform::CurrentBackend().PrimaryScreenSize().height; }
