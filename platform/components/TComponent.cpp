#include "platform/components/TComponent.h"

#include <algorithm>


TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->InsertComponent(this);
        if (owner_->state_.Contains(csDesigning)) state_.Include(csDesigning);
    }
}

TComponent::~TComponent() {
    state_.Include(csDestroying);
    DestroyComponents();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        Free(last);
    }
}

void TComponent::Free(TComponent* component) {
    if (component == nullptr) return;
    component->state_.Include(csDestroying);
    component->BeforeDestruction();
    // The owned components go while their owner is still whole, so their own teardown may
    // still use it (a form reports errors through the application that owns it).
    component->DestroyComponents();
    delete component;
}

void TComponent::SetDesigning(bool designing) {
    if (designing)
        state_.Include(csDesigning);
    else
        state_.Exclude(csDesigning);
    for (TComponent* c : components_) c->SetDesigning(designing);
}

std::vector<const DescribedComponent*> TComponent::DescribedChildren() const {
    // A root writes the components it owns, in the order they were created.
    return {components_.begin(), components_.end()};
}

void TComponent::InsertComponent(TComponent* child) { components_.push_back(child); }

void TComponent::RemoveComponent(TComponent* child) {
    components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}
