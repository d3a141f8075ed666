#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/streaming/DescribedComponent.h"

enum class TComponentStateFlag : std::uint8_t { csLoading = 1, csDesigning = 2, csDestroying = 4 };
using enum TComponentStateFlag;

struct TComponentState {
    std::uint8_t bits = 0;
    constexpr bool Contains(TComponentStateFlag f) const { return (bits & static_cast<std::uint8_t>(f)) != 0; }
    constexpr void Include(TComponentStateFlag f) { bits |= static_cast<std::uint8_t>(f); }
    constexpr void Exclude(TComponentStateFlag f) { bits &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(f)); }
};

// A named object that may own others; owned components are destroyed with their owner, the
// last inserted first.
class TComponent : public DescribedComponent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    static const ClassInfo& StaticClassInfo();
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }

    TComponentState ComponentState() const { return state_; }
    // A form designer marks the components it edits; tests use it to build design-time objects.
    void SetDesigning(bool designing);

    // DescribedComponent
    std::string DescribedName() const override { return name_; }
    void SetDescribedName(const std::string& name) override { SetName(name); }
    std::vector<const DescribedComponent*> DescribedChildren() const override;
    void SetLoading(bool loading) override {
        if (loading) state_.Include(csLoading); else state_.Exclude(csLoading);
    }
    void Loaded() override { state_.Exclude(csLoading); }

    // Destroys this component: BeforeDestruction runs while the whole object is still alive,
    // then the owned components go, the last inserted first. Nothing for a null pointer.
    static void Free(TComponent* component);

    // Runs before any destructor, so an override may still reach every member of the object.
    virtual void BeforeDestruction() {}

private:
    void DestroyComponents();
    void InsertComponent(TComponent* child);
    void RemoveComponent(TComponent* child);

    TComponent* owner_ = nullptr;
    std::string name_;
    std::int32_t tag_ = 0;
    TComponentState state_;
    std::vector<TComponent*> components_;
};
