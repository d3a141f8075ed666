/*
 * Applies a parsed description to a live component tree. Run() checks the class, names the root
 * and reads its body; ReadBody sets an object's properties before ReadChild creates, names and
 * fills its children, recursing through ReadBody. Components are listed in loading_ as they are
 * reached, and that list drives both the end of the loading state and the Loaded() calls. A
 * LoadRun serves a single load, because the list is not cleared.
 */
#include "platform/streaming/FormLoader.h"

#include <new>
#include <vector>

#include "platform/streaming/DescriptionParser.h"
#include "platform/streaming/DescriptionRoot.h"

using namespace std::string_literals;

namespace {

[[noreturn]] void Fail(int line, const std::string& message) { throw EReadError("line "s + std::to_string(line) + ": " + message); }

// Runs a step that calls into components, reporting whatever it throws as a read error of `line`.
template <class Step>
void AtLine(int line, const std::string& context, Step&& step) {
    // The order of the handlers matters. An EReadError already names its line and must not get a
    // second prefix, and running out of memory is no fault of the text. Other standard exceptions
    // become read errors with the context in front.
    try {
        step();
    } catch (const EReadError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        Fail(line, context + e.what());
    }
}

class LoadRun {
public:
    // owner_ is null when the root does not implement DescriptionRoot. Such a root can still have
    // plain properties read, but nested objects fail.
    LoadRun(const ClassRegistry& registry, DescribedComponent& root)
        : registry_(registry), root_(root), owner_(dynamic_cast<DescriptionRoot*>(&root)) {}

    void Run(const DescriptionObject& description) {
        const std::string& rootClass = root_.GetClassInfo().name;
        // Checked before the root is touched, so a description of another class leaves it as it
        // was.
        if (description.className != rootClass)
            Fail(description.line, "the description is of class " + description.className + ", not " + rootClass);
        try {
            // Inside the try, so that a failure from here on also takes the components reached so
            // far out of the loading state.
            BeginLoading(root_);
            if (root_.DescribedName() != description.instanceName)
                AtLine(description.line, "", [&] { root_.SetDescribedName(description.instanceName); });
            ReadBody(root_, description);
        } catch (...) {
            EndLoading();
            throw;
        }
        EndLoading();
        // A parent enters the list before its children, so it is notified before them. These calls
        // are outside AtLine: an exception from one reaches the caller without a line, and the
        // remaining components are not notified.
        for (DescribedComponent* component : loading_) component->Loaded();
    }

private:
    void BeginLoading(DescribedComponent& component) {
        // Listed before SetLoading(true), so that EndLoading() also covers a component whose
        // SetLoading threw.
        loading_.push_back(&component);
        component.SetLoading(true);
    }
    void EndLoading() {
        for (DescribedComponent* component : loading_) component->SetLoading(false);
    }

    void ReadBody(DescribedComponent& component, const DescriptionObject& description) {
        for (const DescriptionProperty& property : description.properties) ApplyProperty(component, property);
        for (const DescriptionObject& child : description.children) ReadChild(component, child);
    }

    void ReadChild(DescribedComponent& parent, const DescriptionObject& description) {
        const ClassInfo* info = registry_.Find(description.className);
        if (info == nullptr) Fail(description.line, "unknown class '" + description.className + "'");
        if (owner_ == nullptr)
            Fail(description.line, root_.GetClassInfo().name + " cannot own the component '" + description.instanceName + "'");

        DescribedComponent* child = nullptr;
        AtLine(description.line, "cannot create " + description.className + ": ",
               [&] { child = &owner_->CreateOwnedComponent(*info, parent); });
        // The loading state begins before the name is set, so the name setter can already see it.
        BeginLoading(*child);
        AtLine(description.line, "component '" + description.instanceName + "': ", [&] {
            child->SetDescribedName(description.instanceName);
            // The result is ignored on purpose: false only means that the root has no field of
            // that name. A field of an unfitting class throws, and AtLine adds the line.
            owner_->AssignField(description.instanceName, *child);
        });
        ReadBody(*child, description);
    }

    void ApplyProperty(DescribedComponent& component, const DescriptionProperty& property) {
        const std::string& className = component.GetClassInfo().name;
        auto unknown = [&] { Fail(property.line, "unknown property '" + property.name + "' of " + className); };

        // "Font.Color": every part but the last names an object-valued property.
        TPersistent* target = &component;
        const PropertyInfo* info = nullptr;
        std::size_t start = 0;
        for (;;) {
            // For Font.Color the first pass has start 0 and dot 4 and finds Font; the second has
            // start 5 and no dot, and looks up Color on the inner object. Without a dot the length
            // passed to substr exceeds what is left, so it takes the rest.
            std::size_t dot = property.name.find('.', start);
            info = target->GetClassInfo().FindProperty(property.name.substr(start, dot - start));
            if (info == nullptr) unknown();
            if (dot == std::string::npos) break;
            if (!info->subobject) unknown();
            TPersistent* inner = nullptr;
            AtLine(property.line, "property '" + property.name + "' of " + className + ": ", [&] { inner = info->subobject(*target); });
            if (inner == nullptr) Fail(property.line, "property '" + info->name + "' of " + className + " holds no object");
            target = inner;
            start = dot + 1;
        }

        if (!info->write) {
            if (info->subobject)
                Fail(property.line, "property '" + property.name + "' of " + className + " is an object: set its own properties by dotted names");
            Fail(property.line, "property '" + property.name + "' of " + className + " cannot be set");
        }
        // Gives the property's write function access to the root, where an event property looks up
        // its method by name.
        LoadContext context{owner_};
        AtLine(property.line, "property '" + property.name + "' of " + className + ": ",
               [&] { info->write(*target, property.value, context); });
    }

    const ClassRegistry& registry_;
    DescribedComponent& root_;
    DescriptionRoot* owner_;
    std::vector<DescribedComponent*> loading_;
};

}  // namespace

// Parsing finishes before the root is touched, so malformed text leaves the root unchanged.
void FormLoader::Load(std::string_view text, DescribedComponent& root) const { Load(DescriptionParser::Parse(text), root); }

void FormLoader::Load(const DescriptionObject& description, DescribedComponent& root) const {
    LoadRun(registry_, root).Run(description);
}
