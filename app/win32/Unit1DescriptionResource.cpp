// The Windows program reads Form1's description from its own resources, where the resource
// script puts the same ui/Unit1.dfm the other builds compile in.
#include <string>

#include "platform/win32/ResourceText.h"
#include "ui/Unit1.h"

const std::string& Unit1Description() {
    static const std::string text = win32desktop::ResourceText("TFORM1");
    return text;
}
