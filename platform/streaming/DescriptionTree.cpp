/*
 * Compares two description trees by walking both in step, object by object.
 */
#include "platform/streaming/DescriptionTree.h"

#include <algorithm>

bool SameContent(const DescriptionObject& a, const DescriptionObject& b) {
    auto sameProperty = [](const DescriptionProperty& p, const DescriptionProperty& q) { return p.name == q.name && p.value == q.value; };
    // Given both ends, std::equal is false for lists of different length. Order counts: the same
    // properties in another order differ.
    return a.instanceName == b.instanceName && a.className == b.className &&
           std::equal(a.properties.begin(), a.properties.end(), b.properties.begin(), b.properties.end(), sameProperty) &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), b.children.end(),
                      [](const DescriptionObject& x, const DescriptionObject& y) { return SameContent(x, y); });
}
