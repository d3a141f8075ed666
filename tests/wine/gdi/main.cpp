// The layer's drawing and pixel reads against the system's own GDI, case by case and pixel for
// pixel. The wine tests run it under Wine; it prints one line per case and exits non-zero when a
// case fails.
#include <cstdio>
#include <string>
#include <variant>

#include "DrawingCase.h"
#include "GdiDrawing.h"
#include "GdiWindow.h"
#include "LayerDrawing.h"
#include "LayerWindow.h"
#include "ScalingCheck.h"
#include "Verdict.h"

namespace gdicheck {
namespace {

// The word a failed read gives, the same as GetPixel's CLR_INVALID. A colour value has a zero
// fourth byte, so the two cannot be confused.
constexpr std::uint32_t kFailedRead = 0xFFFFFFFF;

const char* const kWineReadsChildren =
    "Wine's GetPixel checks only the bounds of the window's surface, not the clipping region, and "
    "reads the edit box's own pixels; Windows fails a read outside the clipping region, as the layer does";

// The source rectangle a scaling case stretches, or an empty one when it copies 1:1 or reads
// beyond the source, where only exact agreement counts.
core::Rect ScaledSource(const DrawingCase& drawing) {
    // Only the two operations below set a source, so the others yield an empty rectangle and are
    // held to exact agreement.
    core::Rect source;
    if (drawing.operation == Operation::StretchDraw) source = core::Rect::FromSize(drawing.source);
    if (drawing.operation == Operation::CopyRect) source = drawing.sourceRect;
    const bool inside = core::Rect::FromSize(drawing.source).Contains(source);
    // A 10 by 10 source stretched into 19 by 13 is returned; the same source into a 10 by 10 rect
    // is a plain copy and gives the empty rectangle.
    return inside && source.GetSize() != drawing.rect.GetSize() ? source : core::Rect{};
}

// Layer and GDI may pick different rows and columns to repeat or drop when they scale; both must
// still scale colour on colour, and agree everywhere else.
std::string CompareScaling(const DrawingCase& drawing, const std::vector<std::uint32_t>& layer,
                           const std::vector<std::uint32_t>& gdi, std::string& remark) {
    const core::Rect source = ScaledSource(drawing);
    // The tolerance covers only the case's rect, so a single differing pixel beyond it fails the
    // case before the scaling is looked at.
    if (std::string outside = PixelDifferences(layer, gdi, drawing.destination, drawing.rect); !outside.empty())
        return "outside the scaled area " + outside;
    const auto layerMaps = ReadScaling(layer, drawing.destination, drawing.rect, source);
    const auto gdiMaps = ReadScaling(gdi, drawing.destination, drawing.rect, source);
    // GDI is the reference, so its image is tested first: if it does not scale this way, the
    // layer's maps have nothing to be measured against.
    if (const auto* problem = std::get_if<std::string>(&gdiMaps)) return "GDI does not scale colour on colour: " + *problem;
    if (const auto* problem = std::get_if<std::string>(&layerMaps)) return "the layer does not scale colour on colour: " + *problem;
    const auto& l = std::get<ScalingMaps>(layerMaps);
    const auto& g = std::get<ScalingMaps>(gdiMaps);
    // The remark is set only once both images have passed, so a failing comparison leaves it
    // empty.
    remark = "both scale colour on colour; they take other source places for ";
    const std::string columns = MapDifferences(l.columns, g.columns, "columns");
    const std::string rows = MapDifferences(l.rows, g.rows, "rows");
    // The joining word appears only when both columns and rows differ.
    remark += columns + (columns.empty() || rows.empty() ? "" : " and ") + rows;
    return {};
}

int CompareDrawing() {
    int failures = 0;
    for (const DrawingCase& drawing : DrawingCases()) {
        const auto layer = DrawWithLayer(drawing);
        const auto gdi = DrawWithGdi(drawing);
        std::string problem = PixelDifferences(layer, gdi, drawing.destination);
        std::string remark;
        // Pixel equality comes first and settles most simply; the looser comparison is tried only
        // for a case that differs and really scales.
        if (!problem.empty() && !ScaledSource(drawing).IsEmpty()) {
            const std::string scaling = CompareScaling(drawing, layer, gdi, remark);
            // An empty result clears the problem, so the case passes with its remark, or fails if
            // a difference is noted for it, because the two now count as agreeing. A real scaling
            // problem replaces the pixel report, except where a difference is noted: there the
            // pixel report is kept for printing.
            if (scaling.empty() || drawing.knownDifference == nullptr) problem = scaling;
        }
        failures += Verdict(drawing.name, problem, drawing.knownDifference, remark);
    }
    return failures;
}

// Equal words give the empty string that Verdict takes as agreement. Two failed reads are equal as
// well, which is what the points outside a bitmap or window need.
std::string ReadDifference(std::uint32_t layer, std::uint32_t gdi) {
    return layer == gdi ? std::string() : "layer " + Hex(layer) + ", GDI " + Hex(gdi);
}

int CompareBitmapReads() {
    // With 19 by 13 pixels, (18, 12) is the last one inside, while x = 19 and y = 13 are the first
    // places outside.
    const core::Size size{19, 13};
    const struct {
        const char* name;
        core::Point p;
    } points[] = {
        {"top-left pixel", {0, 0}},      {"inner pixel", {7, 5}},       {"bottom-right pixel", {18, 12}},
        {"left of the bitmap", {-1, 4}}, {"above the bitmap", {4, -1}}, {"right of the bitmap", {19, 4}},
        {"below the bitmap", {4, 13}},   {"far outside", {-1000, 5000}},
    };
    int failures = 0;
    for (const auto& point : points)
        failures += Verdict(std::string("bitmap read, ") + point.name,
                            ReadDifference(ReadBitmapWithLayer(size, point.p), ReadBitmapWithGdi(size, point.p)), nullptr);
    return failures;
}

// Swaps the outer bytes, since a pixel word has blue in its low byte and a colour value has red
// there; the fourth byte is dropped. The word 0x0029E3E8 becomes 0x00E8E329.
std::uint32_t AsColorValue(std::uint32_t word) { return ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF); }

int CompareWindowReads() {
    const LayerWindow window;
    const std::uintptr_t handle = window.SystemHandle();
    // The window shows the form's picture once the system has asked for its first paint.
    const core::Point probe{20, 60};
    const std::uint32_t shown = AsColorValue(WindowPicturePixel(probe));
    // GDI does the reading here, so the wait ends on what the system shows and not on what the
    // layer believes. The probe lies below the edit box, which ends at y = 29. After 500 rounds
    // the loop gives up, and the checks that follow report what they find.
    for (int attempt = 0; attempt < 500 && ReadWindowWithGdi(handle, probe) != shown; ++attempt) HandleMessages();

    int failures = 0;
    const core::Size layerSize = window.ClientSize();
    const core::Size systemSize = SystemClientSize(handle);
    failures += Verdict("client size", layerSize == systemSize ? "" : "the layer and the system disagree", nullptr);
    // This read is held against the known picture and not against GDI, since two reads of an
    // unpainted window could agree with each other.
    failures += Verdict("window read shows the form's picture", ReadDifference(window.Read(probe), shown), nullptr);

    // The edge points follow the size the system reports: w - 1 and h - 1 are the last places
    // inside, w and h the first outside.
    const std::int32_t w = systemSize.width;
    const std::int32_t h = systemSize.height;
    const core::Rect edit = LayerWindow::kEditBounds;
    // The note applies under Wine alone. On Windows the reads over the edit box must agree, and a
    // note left on them would itself fail once they did.
    const char* const overChild = RunsUnderWine() ? kWineReadsChildren : nullptr;
    const struct {
        const char* name;
        core::Point p;
        const char* knownDifference;
    } points[] = {
        {"top-left pixel", {0, 0}, nullptr},
        {"inner pixel", probe, nullptr},
        {"bottom-right pixel", {w - 1, h - 1}, nullptr},
        {"left of the client area", {-1, 50}, nullptr},
        {"above the client area", {50, -1}, nullptr},
        {"right of the client area", {w, 50}, nullptr},
        {"below the client area", {50, h}, nullptr},
        {"over the edit box", {edit.left + 30, edit.top + 10}, overChild},
        {"on the edit box's top-left pixel", edit.TopLeft(), overChild},
        {"on the edit box's bottom-right pixel", {edit.right - 1, edit.bottom - 1}, overChild},
        {"just left of the edit box", {edit.left - 1, edit.top + 5}, nullptr},
        {"just below the edit box", {edit.left + 5, edit.bottom}, nullptr},
    };
    for (const auto& point : points) {
        const std::uint32_t layer = window.Read(point.p);
        std::string problem = ReadDifference(layer, ReadWindowWithGdi(handle, point.p));
        // If both reads fail they are equal and would pass, so a failed layer read at a place that
        // must be readable is made a problem of its own. Points outside the client area or over
        // the edit box are left out, because a failed read is expected there.
        if (point.knownDifference == nullptr && layer == kFailedRead && !edit.Contains(point.p) &&
            core::Rect::FromSize(systemSize).Contains(point.p))
            problem = "the read failed inside the client area";
        failures += Verdict(std::string("window read, ") + point.name, problem, point.knownDifference);
    }
    return failures;
}

}  // namespace
}  // namespace gdicheck

int main() {
    const int failures = gdicheck::CompareDrawing() + gdicheck::CompareBitmapReads() + gdicheck::CompareWindowReads();
    std::printf("%d case(s) failed\n", failures);
    // The count is reduced to 0 or 1, since a system that keeps only eight bits of an exit status
    // would turn 256 failures into success.
    return failures == 0 ? 0 : 1;
}
