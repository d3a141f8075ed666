/*
 * Starts the platform, runs the picker's window until its loop ends, then shuts the platform down.
 */
#include "ui/pixelmoth.h"

#include "platform/components/TApplication.h"
#include "ui/Unit1.h"

int RunPixelmoth() {
    InitPlatform();
    Application->Initialize();
    Application->SetTitle("Pixelmoth");
    Application->CreateForm(Form1);
    Application->Run();
    DonePlatform();
    // The global outlives this call, so it must not keep the finished run's pointer.
    Form1 = nullptr;
    return 0;
}
