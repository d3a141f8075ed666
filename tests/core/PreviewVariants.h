/*
 * Lists the preview implementations as named function pointers for parameterised tests, and tells
 * whether one can run on this machine. The list does not depend on the processor, so tests must
 * ask before calling a build function.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ImageView.h"
#include "core/Preview.h"
#include "core/PreviewKernels.h"

namespace core::test {

// Every implementation of the reduction, so that each behaviour test runs on all of them.
struct PreviewVariant {
    // Becomes part of GoogleTest's test names, so it must be unique and free of spaces and
    // punctuation.
    std::string name;
    void (*build)(ImageView source, ImageView destination);
    bool needsAvx2 = false;
};

inline std::vector<PreviewVariant> AllPreviewVariants() {
    std::vector<PreviewVariant> variants = {{"Scalar", BuildPreviewScalar}, {"Dispatched", BuildPreview}};
#if PIXELMOTH_X86_KERNELS
    variants.push_back({"Sse2", BuildPreviewSse2});
    variants.push_back({"Avx2", BuildPreviewAvx2, true});
#endif
    return variants;
}

inline bool VariantRunsHere(const PreviewVariant& variant) {
#if PIXELMOTH_X86_KERNELS
    return !variant.needsAvx2 || ProcessorHasAvx2();
#else
    return !variant.needsAvx2;
#endif
}

inline std::string VariantName(const testing::TestParamInfo<PreviewVariant>& info) {
    return info.param.name;
}

}  // namespace core::test
