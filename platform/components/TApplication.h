#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/components/TComponent.h"

class TCustomForm;
class TControl;

// The program's application object: creates the forms, runs the message loop and catches every
// error an event handler lets out, showing it in a message box captioned with the title.
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner) : TComponent(owner) {}

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    void Initialize() {}
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    TCustomForm* MainForm() const { return mainForm_; }

    // Builds a form of class T owned by the application, stores it in `reference` and runs its
    // OnCreate; the first form created becomes the main form and gets its (hidden) window.
    template <class T>
    void CreateForm(T*& reference) {
        reference = nullptr;
        T* form = nullptr;
        Protect([&] { form = new T(this); });
        reference = form;
        if (form != nullptr) FormConstructed(*form);
    }

    // Shows the main form and handles events until Terminate.
    void Run();
    void ShowMainForm();
    void Terminate();

    // Runs `action`; an error it raises is shown and swallowed.
    template <class F>
    void Protect(F&& action) {
        try {
            std::forward<F>(action)();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    void HandleException(std::exception_ptr error);
    void ShowException(const std::string& message);

    // The idle processing after each event: pointer enter and leave notifications, then the
    // repaint of invalidated areas.
    void Idle();
    void ControlDestroyed(TControl* control);

private:
    void FormConstructed(TCustomForm& form);

    std::string title_;
    TCustomForm* mainForm_ = nullptr;
    TControl* mouseControl_ = nullptr;
    bool terminated_ = false;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // The primary display's size in pixels, asked of the desktop at every call.
    std::int32_t Width() const;
    std::int32_t Height() const;
};

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen; the program's entry calls it first and DonePlatform last,
// which destroys the application and with it every form it owns.
void InitPlatform();
void DonePlatform();
