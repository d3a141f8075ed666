#include "PointerDevice.h"

#include <algorithm>
#include <stdexcept>

namespace e2e {

namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(10);

}  // namespace

PointerDevice::PointerDevice(const Environment& environment, core::Size screen)
    // Half-pixel units, so that the pointer rests on a pixel's centre as a real one lands
    // somewhere inside a pixel; on an edge the compositor may find no window under it.
    : tool_(std::vector<std::string>{PIXELMOTH_VIRTUAL_POINTER, std::to_string(2 * screen.width),
                                     std::to_string(2 * screen.height)},
            environment, Process::Output::Pipes) {
    if (tool_.ReadLine(kAnswerTimeout) != "ready") throw std::runtime_error("the virtual pointer did not start");
}

PointerDevice::PointerDevice(const Environment& environment, std::vector<std::string> toolCommand, int lastStep)
    : tool_(toolCommand, environment, Process::Output::Pipes), halfPixels_(false), lastStep_(lastStep) {
    if (tool_.ReadLine(kAnswerTimeout) != "ready") throw std::runtime_error(toolCommand.front() + " did not start");
}

PointerDevice::~PointerDevice() {
    // The tool ends at the end of its input.
    tool_.CloseInput();
    tool_.WaitFor(std::chrono::seconds(1));
}

void PointerDevice::Send(const std::string& line) {
    tool_.WriteLine(line);
    const auto answer = tool_.ReadLine(kAnswerTimeout);
    if (!answer) throw std::runtime_error("the virtual pointer does not answer " + line);
    if (*answer != "ok") throw std::runtime_error("the virtual pointer answered " + *answer + " to " + line);
}

// The pointer stays on the output, as a real one does.
void PointerDevice::MoveTo(core::Point screen) {
    const core::Point to{std::max(screen.x, 0), std::max(screen.y, 0)};
    if (lastStep_ > 0 && last_) {
        auto back = [this](std::int32_t from, std::int32_t at) {
            return at + (from < at ? -lastStep_ : from > at ? lastStep_ : 0);
        };
        const core::Point approach{back(last_->x, to.x), back(last_->y, to.y)};
        if (approach != *last_ && approach != to) SendMove(approach);
    }
    SendMove(to);
    last_ = to;
}

void PointerDevice::SendMove(core::Point screen) {
    if (halfPixels_) Send("move " + std::to_string(2 * screen.x + 1) + " " + std::to_string(2 * screen.y + 1));
    else Send("move " + std::to_string(screen.x) + " " + std::to_string(screen.y));
}
void PointerDevice::Keys(const std::vector<int>& codes) {
    std::string line = "key";
    for (const int code : codes) {
        line += ' ';
        line += std::to_string(code);
    }
    Send(line);
}
void PointerDevice::Press(int button) { Send("press " + std::to_string(button)); }
void PointerDevice::Release(int button) { Send("release " + std::to_string(button)); }

}  // namespace e2e
